#include "app/intro/film_loader.h"

#include <dlfcn.h>

#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "model/text_fields.h"

namespace vumo {
namespace {

// How the messages name the module: the player knows where the program is.
std::string ModuleName() {
    return std::string(kFilmModuleFile) + " beside the program";
}

// The module's factory, or why there is none. Loaded once; the module is never unloaded, as
// FFmpeg's libraries are not made to be, and no film may outlive its code.
struct FilmModule {
    OpenFilmFunction open = nullptr;
    std::string problem;
};

FilmModule LoadFilmModule() {
    FilmModule module;
    const std::filesystem::path file = ProgramFolder() / kFilmModuleFile;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // The loader's message starts with the file's whole name: the reason is what follows.
        std::string_view why = dlerror();
        if (why.starts_with(file.string() + ": ")) why.remove_prefix(file.string().size() + 2);
        module.problem = ModuleName() + " cannot be loaded (" + Excerpt(why) + ")";
        return module;
    }
    module.open = reinterpret_cast<OpenFilmFunction>(dlsym(handle, kOpenFilmSymbol));
    if (module.open == nullptr) {
        module.problem = ModuleName() + " has no " + kOpenFilmSymbol;
    }
    return module;
}

// Says once why the intro plays no film although one may be there.
void SayNoFilm(const std::string& problem) {
    static bool said = false;
    if (said) return;
    said = true;
    std::cerr << "vumo: the intro cannot play its film: " << problem << std::endl;
}

}  // namespace

std::filesystem::path ProgramFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path();
}

std::unique_ptr<Film> OpenFilm(const std::filesystem::path& path,
                               std::optional<AudioFormat> sound) {
    static const FilmModule module = LoadFilmModule();
    if (module.open == nullptr) {
        SayNoFilm(module.problem);
        return nullptr;
    }
    std::unique_ptr<Film> film;
    const FilmOpened opened =
        module.open(kFilmModuleVersion, path.c_str(), sound ? &*sound : nullptr, &film);
    if (opened == FilmOpened::kOtherVersion) {
        SayNoFilm(ModuleName() + " is of another version than the program");
    }
    return opened == FilmOpened::kOpened ? std::move(film) : nullptr;
}

}  // namespace vumo
