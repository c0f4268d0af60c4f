// A video module of another version than the program's: its factory opens nothing for it.

#include "app/intro/film.h"

extern "C" __attribute__((visibility("default"))) vumo::FilmOpened vumo_open_film(
    int /*version*/, const char* /*path*/, const vumo::AudioFormat* /*sound*/,
    std::unique_ptr<vumo::Film>* /*film*/) noexcept {
    return vumo::FilmOpened::kOtherVersion;
}
