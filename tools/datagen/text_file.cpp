#include "text_file.h"

#include <fstream>

#include "geometry/errors.h"

namespace vumo::datagen {

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw VumoError("cannot write " + path);
}

}  // namespace vumo::datagen
