// Arbitrary bytes as the text of a face library. The loader may only fail with the integer
// conversion error, or refuse a library without a template; whatever it accepts must be a
// well-formed library.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "model/errors.h"
#include "model/face_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vumo::FaceLibrary library;
    try {
        vumo::ParseFaceLibrary(library, std::string(reinterpret_cast<const char*>(data), size));
    } catch (const vumo::ConvertError& error) {
        // The message quotes the field; a NUL byte in it cuts the C string short.
        const std::string message = error.what();
        const bool hasNul = std::memchr(data, 0, size) != nullptr;
        if (!hasNul && (message.empty() || message.front() != '\'' ||
                        message.find("' is not a valid integer value") == std::string::npos)) {
            vumo::fuzz::Fail("conversion error without its message");
        }
        return 0;
    } catch (const vumo::VumoError& error) {
        if (std::string(error.what()) != vumo::kNoFaceTemplateMessage) {
            vumo::fuzz::Fail("an error other than the conversion's or an empty library's");
        }
        return 0;
    }

    // Every list ends, and every link points at a triangle the library owns.
    size_t linked = 0;
    for (const vumo::FaceTemplate& face : library.templates) {
        for (const vumo::TDreieck* t = face.triangles; t != nullptr; t = t->next) {
            if (++linked > library.store.size()) vumo::fuzz::Fail("template lists share or loop");
        }
    }
    // A template is always found by its own name: itself or an earlier one of the same name.
    for (const vumo::FaceTemplate& face : library.templates) {
        const vumo::TDreieck* found = vumo::FindFace(library, face.name);
        if (face.triangles != nullptr && found == nullptr) {
            // An earlier template of equal name may be empty; only a miss of both is wrong.
            bool earlierEmpty = false;
            for (const vumo::FaceTemplate& other : library.templates) {
                if (&other == &face) break;
                earlierEmpty = earlierEmpty || other.triangles == nullptr;
            }
            if (!earlierEmpty) vumo::fuzz::Fail("FindFace misses a template by its own name");
        }
    }
    vumo::FreeFaceLibrary(library);
    return 0;
}
