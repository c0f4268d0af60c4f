/*
 * Turns library text into named triangle templates and finds them again by name. ParseFaceLibrary
 * reads a header line with name and count, then that many triangle lines, putting the triangles
 * into the store and linking them from their template. Once the whole text is read, a sorted index
 * is built, which FindTemplate searches by halves. The templates' pointers lead into the store, so
 * they end with FreeFaceLibrary. Errors gain their line in the parser and their path in the loader
 * on the way out.
 */
#include "model/face_library.h"

#include <algorithm>

#include "model/errors.h"
#include "model/numeric.h"
#include "model/text_fields.h"

namespace vumo {

namespace {

TVektor ReadPercentVertex(std::string& line) {
    TVektor v;
    v.x = PercentToUnits(NextInt(line));
    v.y = PercentToUnits(NextInt(line));
    v.z = PercentToUnits(NextInt(line));
    return v;
}

TVektor ReadVector(std::string& line) {
    TVektor v;
    v.x = NextInt(line);
    v.y = NextInt(line);
    v.z = NextInt(line);
    return v;
}

// (p2 - p1) x (p3 - p1). Percent values near the int32 limits push this past 32 bits; it then
// wraps instead of being undefined.
TVektor FaceNormal(const TVektor& p1, const TVektor& p2, const TVektor& p3) {
    // The result is not scaled to unit length: corners (0, 0, 0), (35, 0, 0) and (0, 35, 0) give
    // (0, 0, 1225).
    const int32_t ax = WrapSub(p2.x, p1.x), ay = WrapSub(p2.y, p1.y), az = WrapSub(p2.z, p1.z);
    const int32_t bx = WrapSub(p3.x, p1.x), by = WrapSub(p3.y, p1.y), bz = WrapSub(p3.z, p1.z);
    return {WrapSub(WrapMul(ay, bz), WrapMul(az, by)), WrapSub(WrapMul(az, bx), WrapMul(ax, bz)),
            WrapSub(WrapMul(ax, by), WrapMul(ay, bx))};
}

void ParseTriangle(std::string line, TDreieck& t) {
    t.p1 = ReadPercentVertex(line);
    t.p2 = ReadPercentVertex(line);
    t.p3 = ReadPercentVertex(line);
    // Only the low 8 bits are kept, so 257 is stored as 1.
    t.slot = static_cast<uint8_t>(NextInt(line) & 0xFF);
    t.faceNormal = FaceNormal(t.p1, t.p2, t.p3);
    // The corner normals are optional. Without them all three corners share the face normal; with
    // them the numbers are taken as written, not converted from percent like the vertices.
    if (line.empty()) {
        t.normal1 = t.normal2 = t.normal3 = t.faceNormal;
    } else {
        t.normal1 = ReadVector(line);
        t.normal2 = ReadVector(line);
        t.normal3 = ReadVector(line);
    }
}

char FoldCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Letter case is folded for ASCII letters only; names in the files are plain ASCII.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldCase(x) == FoldCase(y);
           });
}

// a before b in the order of byName, the letter case ignored.
bool NameBefore(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return FoldCase(x) < FoldCase(y); });
}

void IndexByName(FaceLibrary& library) {
    library.byName.resize(library.templates.size());
    for (size_t n = 0; n < library.byName.size(); ++n) library.byName[n] = static_cast<uint32_t>(n);
    // The sort must be stable: with equal names at indices 2 and 7, 2 stays in front, and the
    // lower_bound in FindTemplate then lands on the template that comes first in the file.
    std::stable_sort(library.byName.begin(), library.byName.end(), [&](uint32_t a, uint32_t b) {
        return NameBefore(library.templates[a].name, library.templates[b].name);
    });
}

}  // namespace

int32_t PercentToUnits(int32_t percent) {
    // 50 percent gives 1750 / 100 = 17 and -50 gives -17. The product needs 64 bits, but the
    // result is smaller than percent and fits again.
    return static_cast<int32_t>(static_cast<int64_t>(percent) * kCubeEdge / 100);
}

void ParseFaceLibrary(FaceLibrary& library, std::string text) {
    FreeFaceLibrary(library);
    TextReader reader(std::move(text));
    try {
        while (!reader.AtEnd()) {
            std::string line = reader.ReadLine();
            // Comments are recognised only between blocks; inside a block every line counts as a
            // triangle.
            if (!line.empty() && line[0] == '/') continue;  // comment before a block
            if (library.templates.size() >= kMaxFaceTemplates) {
                throw OutOfMemoryError("Out of memory: the face library holds more than " +
                                       std::to_string(kMaxFaceTemplates) +
                                       " templates, the most it may have");
            }
            FaceTemplate entry;
            // Taken before the triangle lines are read, since those move the reader on.
            entry.line = reader.LineNumber();
            NextField(line, entry.name);
            const int32_t count = StrToInt(line);
            // A count of zero or less reads no triangle lines and leaves a template whose list is
            // null.
            for (int32_t n = 0; n < count; ++n) {
                TDreieck& t = library.store.emplace_back();
                ParseTriangle(reader.ReadLine(), t);
                t.next = entry.triangles;
                entry.triangles = &t;
            }
            library.templates.push_back(std::move(entry));
        }
        // Every cube side names a template: a scene could never be read.
        if (library.templates.empty()) throw VumoError(kNoFaceTemplateMessage);
        // Until this point byName is empty, so after an error partway FindTemplate walks the
        // templates already read instead of using an index.
        IndexByName(library);
    } catch (VumoError& e) {
        // The file is left empty here for LoadFaceLibrary to fill in. The bare throw passes on the
        // same object, so its derived type survives.
        e.Locate({}, reader.LineNumber());
        throw;
    }
}

void LoadFaceLibrary(FaceLibrary& library, const std::string& path) {
    // Emptied before the file is read, so that a failed read does not leave the previous library
    // in place.
    FreeFaceLibrary(library);
    try {
        Result<std::string> text = ReadFileText(path);
        if (!text) throw InOutError(text.Error().message);
        ParseFaceLibrary(library, std::move(*text));
    } catch (VumoError& e) {
        e.Locate(path, 0);
        throw;
    }
}

const FaceTemplate* FindTemplate(const FaceLibrary& library, const std::string& name) {
    if (library.byName.size() != library.templates.size()) {
        // A library put together by hand, without its index.
        for (const FaceTemplate& entry : library.templates) {
            if (SameNameIgnoringCase(entry.name, name)) return &entry;
        }
        return nullptr;
    }
    const auto at = std::lower_bound(library.byName.begin(), library.byName.end(), name,
                                     [&](uint32_t index, const std::string& key) {
                                         return NameBefore(library.templates[index].name, key);
                                     });
    // lower_bound yields the first name not before the wanted one, which may be another: looking
    // for "B" among "A" and "C" stops at "C".
    if (at == library.byName.end() || !SameNameIgnoringCase(library.templates[*at].name, name))
        return nullptr;
    return &library.templates[*at];
}

TDreieck* FindFace(const FaceLibrary& library, const std::string& name) {
    // A null result means a template without triangles; an unknown name throws instead.
    if (const FaceTemplate* entry = FindTemplate(library, name)) return entry->triangles;
    throw ListIndexError("List index out of bounds (-1)");
}

void FreeFaceLibrary(FaceLibrary& library) {
    library.templates.clear();
    library.store.clear();
    library.byName.clear();
}

}  // namespace vumo
