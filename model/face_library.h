#pragma once
// The face library: named templates of coloured-slot triangles, read from "seiten.dat".

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "model/model.h"

namespace vumo {

struct FaceTemplate {
    std::string name;               // exactly as written, blanks included
    TDreieck* triangles = nullptr;  // head; the list runs in reverse line order
    int32_t line = 0;               // line of its header in the file, for authors' tools
};

struct FaceLibrary {
    std::vector<FaceTemplate> templates;  // file order
    std::deque<TDreieck> store;           // owns every template triangle
    // The templates' indices sorted by name, letter case ignored, file order among equal names:
    // every cube side looks its template up, and a library may hold millions of them.
    std::vector<uint32_t> byName;
};

inline constexpr const char* kFaceLibraryFile = "seiten.dat";

// The most templates a library holds: far above any real one (the sample has 10), and each
// costs its record and its place in the index even without a triangle.
inline constexpr size_t kMaxFaceTemplates = 65536;
// A library without a single template could dress no cube: refused when it is read.
inline constexpr const char* kNoFaceTemplateMessage = "the face library holds no face template";

// Reads the library from path. A file that cannot be opened or read throws InOutError whose
// message is the reason alone (missing, no regular file, too large), located at path; a
// malformed file throws ConvertError.
void LoadFaceLibrary(FaceLibrary& library, const std::string& path = kFaceLibraryFile);

// Parses library text (the file's whole content), replacing what the library held. Errors carry
// the line they arose on (VumoError::Line); more than kMaxFaceTemplates templates throw
// OutOfMemoryError, none at all (an empty file, one of comments only) VumoError.
void ParseFaceLibrary(FaceLibrary& library, std::string text);

// The first template whose name equals name, ignoring letter case; none when there is none.
const FaceTemplate* FindTemplate(const FaceLibrary& library, const std::string& name);

// The triangle list of the first template whose name equals name, ignoring letter case.
// Throws ListIndexError "List index out of bounds (-1)" when there is none.
TDreieck* FindFace(const FaceLibrary& library, const std::string& name);

void FreeFaceLibrary(FaceLibrary& library);

// Percent of the cube edge to model units: v·35/100 truncated toward zero, without overflow.
int32_t PercentToUnits(int32_t percent);

}  // namespace vumo
