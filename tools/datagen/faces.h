#pragma once
// The sample face library: the templates every sample cube is dressed from.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vumo::datagen {

// A point or a vertex normal in template coordinates (percent of the cube edge for points).
struct Vec3 {
    int x = 0;
    int y = 0;
    int z = 0;
};

struct TemplateTriangle {
    std::array<Vec3, 3> p;
    int slot = 1;
    std::optional<std::array<Vec3, 3>> normals;  // none: the loader uses the face normal
};

struct FaceTemplateDef {
    std::string name;
    std::vector<std::string> comment;  // the lines of the comment that precedes the block
    std::vector<TemplateTriangle> triangles;
};

// Every template of the library, in file order. Each triangle is wound so that its face normal
// points along the template's -z, the direction every side maps to the outside of its cube.
std::vector<FaceTemplateDef> FaceTemplates();

// The library as "seiten.dat" text (CR LF line ends, "/" comment lines).
std::string FaceLibraryText(const std::vector<FaceTemplateDef>& templates);

// The z component of (p2 - p1) x (p3 - p1), after the loader's percent-to-units conversion.
long long TemplateNormalZ(const TemplateTriangle& t);

}  // namespace vumo::datagen
