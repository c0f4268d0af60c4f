#pragma once
// The program's side of the video module (film.h): finds vumo-video.so beside the running
// executable, loads it when the first film is opened, and keeps it to the end of the process.

#include <filesystem>
#include <memory>
#include <optional>

#include "app/intro/film.h"

namespace vumo {

// The folder of the running executable, whatever the current folder is; "." when the system
// cannot tell it.
std::filesystem::path ProgramFolder();

// Opens the film at `path` through the module (sound as for OpenFilmFunction). Null when it
// cannot be played: the film is missing or unreadable, or the module cannot be loaded or is of
// another version, which is said once in one line on standard error.
std::unique_ptr<Film> OpenFilm(const std::filesystem::path& path, std::optional<AudioFormat> sound);

}  // namespace vumo
