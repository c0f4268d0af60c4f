#pragma once
// The face library: named templates of coloured-slot triangles, read from "seiten.dat".

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "model.h"

namespace vumo {

struct FaceTemplate {
    std::string name;               // exactly as written, blanks included
    TDreieck* triangles = nullptr;  // head; the list runs in reverse line order
    int32_t line = 0;               // line of its header in the file, for authors' tools
};

struct FaceLibrary {
    std::vector<FaceTemplate> templates;  // file order
    std::deque<TDreieck> store;           // owns every template triangle
};

inline constexpr const char* kFaceLibraryFile = "seiten.dat";

// Reads the library from path. False only when the file cannot be opened or read (with the
// reason in reason when given: missing, no regular file, too large); a malformed file throws
// ConvertError.
bool LoadFaceLibrary(FaceLibrary& library, const std::string& path = kFaceLibraryFile,
                     std::string* reason = nullptr);

// Parses library text (the file's whole content), replacing what the library held. Errors carry
// the line they arose on (VumoError::Line).
void ParseFaceLibrary(FaceLibrary& library, std::string text);

// The triangle list of the first template whose name equals name, ignoring letter case.
// Throws ListIndexError "List index out of bounds (-1)" when there is none.
TDreieck* FindFace(const FaceLibrary& library, const std::string& name);

void FreeFaceLibrary(FaceLibrary& library);

// Percent of the cube edge to model units: v·35/100 truncated toward zero, without overflow.
int32_t PercentToUnits(int32_t percent);

}  // namespace vumo
