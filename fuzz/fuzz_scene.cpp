// Arbitrary bytes as a scene file, loaded against a fixed face library, then what the game does
// next: each piece made current in turn and its fit tested, a bake about each axis, and one
// rendered frame. The authors' check (the solution block's validation and the solver included)
// reads the same text.
// The loader may refuse the text with its keyword box or with one of the system's errors; after a
// successful load nothing may fail, and no frame may write outside the render buffer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model/errors.h"
#include "model/face_library.h"
#include "model/matrix.h"
#include "model/rotation.h"
#include "model/scene_loader.h"
#include "model/text_fields.h"
#include "puzzle/fit.h"
#include "render/frame.h"
#include "scene_check.h"
#include "tests/support/guarded_buffer.h"

namespace {

// Templates the scenes name: a full square, an empty one, a case twin, explicit and zero vertex
// normals, a degenerate triangle, a third colour slot, and coordinates far beyond the cube.
const std::string kLibrary =
    "/ fuzz library\r\n"
    "voll,2\r\n"
    "-50,-50,0,50,-50,0,50,50,0,1\r\n"
    "-50,-50,0,50,50,0,-50,50,0,2\r\n"
    "leer,0\r\n"
    "Voll,1\r\n"
    "0,0,0,100,0,0,0,100,0,1\r\n"
    "normalen,1\r\n"
    "0,0,0,100,0,0,0,100,0,2,0,0,5,0,0,0,1,1,2\r\n"
    "flach,1\r\n"
    "10,10,10,10,10,10,10,10,10,1\r\n"
    "drei,1\r\n"
    "-50,-50,0,50,-50,0,50,50,0,3\r\n"
    "riesig,1\r\n"
    "2147483647,0,-2147483648,0,2147483647,0,-2147483648,-2147483648,0,1\r\n";

// Grids past this size only cost time here; the oversized-grid refusal has its own tests.
constexpr int32_t kMaxFuzzGrid = 24;

// The fixed templates, then those of the sample face library, so that the sample scenes in the
// seed corpus load as far as the game would load them.
const vumo::FaceLibrary& Library() {
    static const vumo::FaceLibrary library = [] {
        std::ifstream sample(VUMO_SAMPLE_FACES, std::ios::binary);
        const std::string sampleText{std::istreambuf_iterator<char>(sample),
                                     std::istreambuf_iterator<char>()};
        vumo::FaceLibrary lib;
        try {
            vumo::ParseFaceLibrary(lib, kLibrary + sampleText);
        } catch (const vumo::ConvertError&) {
            lib = vumo::FaceLibrary{};
            vumo::ParseFaceLibrary(lib, kLibrary);
        }
        return lib;
    }();
    return library;
}

// The same templates for the authors' check.
const vumo::FaceLibraryCheck& CheckFaces() {
    static const vumo::FaceLibraryCheck faces = [] {
        vumo::FaceLibraryCheck check;
        check.path = "fuzz.dat";
        vumo::ParseFaceLibrary(check.library, kLibrary);
        check.loaded = true;
        return check;
    }();
    return faces;
}

// The grid size the loader will read, or -1 when the first line does not give one.
int32_t GridSizeOf(const uint8_t* data, size_t size) {
    vumo::TextReader reader(std::string(reinterpret_cast<const char*>(data), size));
    std::string line = reader.ReadLine();
    std::string keyword;
    vumo::NextField(line, keyword);
    if (keyword != "spielraumgroesse") return -1;
    try {
        return static_cast<int32_t>(static_cast<uint16_t>(vumo::StrToInt(line)));
    } catch (const vumo::ConvertError&) {
        return -1;
    }
}

void CheckLists(const vumo::Scene& scene) {
    if (scene.gridFaceCount < 0 ||
        static_cast<size_t>(scene.gridFaceCount) > scene.gridFaceList.size()) {
        vumo::fuzz::Fail("gridFaceCount beyond its list");
    }
    if (scene.pieceFaceCount < 0 ||
        static_cast<size_t>(scene.pieceFaceCount) > scene.pieceFaceList.size()) {
        vumo::fuzz::Fail("pieceFaceCount beyond its list");
    }
    for (int32_t i = 0; i < scene.gridFaceCount; ++i) {
        if (scene.gridFaceList[i] == nullptr) vumo::fuzz::Fail("empty grid face entry");
    }
    for (int32_t i = 0; i < scene.pieceFaceCount; ++i) {
        if (scene.pieceFaceList[i] == nullptr) vumo::fuzz::Fail("empty piece face entry");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Library();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (GridSizeOf(data, size) > kMaxFuzzGrid) return -1;

    const std::string text(reinterpret_cast<const char*>(data), size);
    const vumo::TrigTables& trig = vumo::StandardTrigTables();

    // The check reads on past faulty lines, validates the solution block and solves a valid one.
    const vumo::SceneReport report = vumo::CheckSceneText(CheckFaces(), "fuzz.vum", text, true);
    // A solution sets each piece with one Space.
    if (report.solutionKeys &&
        static_cast<size_t>(std::count(report.solutionKeys->begin(), report.solutionKeys->end(),
                                       ' ')) != report.pieces.size()) {
        vumo::fuzz::Fail("a solution without one Space per piece");
    }

    vumo::Scene scene;
    try {
        vumo::LoadSceneText(scene, Library(), "fuzz.vum", text);
    } catch (const vumo::VumoError&) {
        // Each of these ends the game with its message. The scene checker reads on past the
        // errors of cube lines: that path must hold up on the same text.
        vumo::Scene checked;
        vumo::SceneLoadTrace trace;
        trace.keepGoing = true;
        try {
            vumo::LoadSceneText(checked, Library(), "fuzz.vum", text, &trace);
        } catch (const vumo::VumoError&) {
        }
        return 0;
    }

    // "n" through every piece, ending where the game starts: with the first of the list. Each
    // is tested for a fit as the game tests the current piece.
    vumo::BoardTurn turn = vumo::AfterBake(vumo::IdentityTurn(), 90, 0, 0);
    for (vumo::TStein* piece = scene.pieces; piece != nullptr; piece = piece->next) {
        scene.currentPiece = piece;
        vumo::SelectPieceAndCollectFaces(scene, trig);
        CheckLists(scene);
        vumo::PieceFits(scene, *piece, vumo::IdentityTurn(), {});
        vumo::PieceFits(scene, *piece, turn, {35, -70, 2147483645});
        turn = vumo::AfterBake(turn, 0, 0, -90);
    }
    scene.currentPiece = scene.pieces;
    vumo::SelectPieceAndCollectFaces(scene, trig);
    CheckLists(scene);
    const size_t visible = static_cast<size_t>(scene.gridFaceCount);
    try {
        vumo::RotateAndCollectFaces(scene, trig, 90, 0, 0, true);
        vumo::RotateAndCollectFaces(scene, trig, 0, -90, 0, true);
        vumo::RotateAndCollectFaces(scene, trig, 0, 0, 90, true);
    } catch (const vumo::ArithmeticError&) {
        return 0;  // a turned coordinate past int32 ends the game like any unhandled error
    }
    CheckLists(scene);
    if (static_cast<size_t>(scene.gridFaceCount) != visible) {
        vumo::fuzz::Fail("a bake changed the number of visible faces");
    }

    static vumo::test::GuardedBuffer buffer;
    static const std::vector<uint16_t> backdrop(600 * 600, 0x0841);
    static const std::vector<uint16_t> panel(200 * 600, 0xF800);
    vumo::Renderer renderer;  // fresh, so every finding replays from its input alone
    const vumo::FrameTargets targets{buffer.View(), vumo::ConstImageView(backdrop, 600, 600),
                                     vumo::ConstImageView(panel, 200, 600)};
    bool redraw = true;
    vumo::RenderFrame(renderer, scene, trig, vumo::ViewState{}, targets, redraw);
    if (!buffer.GuardsIntact()) vumo::fuzz::Fail("write before the render buffer");
    if (redraw) vumo::fuzz::Fail("RenderFrame left the redraw flag set");
    return 0;
}
