// vumo-datagen: writes the game's sample data into a folder.
//
//   vumo-datagen [--no-video] [--puzzles DIR] FOLDER
//   vumo-datagen --icons [--puzzles DIR] FOLDER
//   vumo-datagen --from DRAWING [FOLDER]
//
// seiten.dat comes from the tables in faces.cpp, the scene files from the drawings in DIR
// (default: puzzles, relative to the current folder; docs/puzzles.md describes them); sterne.dat
// and steuerung.dat are drawn from fixed seeds; Vumo.avi is rendered by the game's own renderer.
// The same build always writes the same bytes (the video: the same frames; its encoder may
// differ between FFmpeg versions). With --icons it writes the game's icons instead, PNG files
// vumo-<size>.png drawn by the renderer from a sample puzzle. With --from it writes the one
// scene file a drawing describes into FOLDER (default: the current folder).

#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "drawing.h"
#include "faces.h"
#include "icon.h"
#include "image.h"
#include "intro_video.h"
#include "panel.h"
#include "scenes.h"
#include "sky.h"
#include "text_file.h"

namespace {

int Usage() {
    std::cerr << "usage: vumo-datagen [--no-video] [--puzzles DIR] FOLDER\n"
                 "       vumo-datagen --icons [--puzzles DIR] FOLDER\n"
                 "       vumo-datagen --from DRAWING [FOLDER]\n";
    return 2;
}

// The sample data: face library, puzzles, both images and, unless video is false, the film.
void WriteData(const std::string& folder, const std::string& puzzleFolder, bool video) {
    using namespace vumo::datagen;
    const std::string base = folder + "/";
    const auto puzzles = ReadDrawings(puzzleFolder);
    WriteFile(base + "seiten.dat", FaceLibraryText(FaceTemplates()));
    for (const auto& puzzle : puzzles) WriteFile(base + puzzle.file, SceneText(puzzle));
    WriteFile(base + "sterne.dat", Rgb565Bytes(ToRgb565(MakeSky(kSkySize, kSkySize, kSkySeed))));
    WriteFile(base + "steuerung.dat", Rgb565Bytes(ToRgb565(MakePanel())));
    if (video) WriteIntroVideo(base + "Vumo.avi", puzzles);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vumo::datagen;
    bool video = true;
    bool icons = false;
    std::string puzzleFolder;
    std::string drawing;
    std::string folder;
    for (int a = 1; a < argc; ++a) {
        const bool hasValue = a + 1 < argc;
        if (std::strcmp(argv[a], "--no-video") == 0) {
            video = false;
        } else if (std::strcmp(argv[a], "--icons") == 0) {
            icons = true;
        } else if (std::strcmp(argv[a], "--puzzles") == 0 && hasValue && puzzleFolder.empty()) {
            puzzleFolder = argv[++a];
        } else if (std::strcmp(argv[a], "--from") == 0 && hasValue && drawing.empty()) {
            drawing = argv[++a];
        } else if (argv[a][0] == '-' || !folder.empty()) {
            return Usage();
        } else {
            folder = argv[a];
        }
    }
    if (!drawing.empty()) {
        if (icons || !video || !puzzleFolder.empty()) return Usage();
        if (folder.empty()) folder = ".";
    }
    if (folder.empty() || (icons && !video)) return Usage();
    if (puzzleFolder.empty()) puzzleFolder = "puzzles";
    try {
        if (!drawing.empty()) {
            const PuzzleDef puzzle = ReadDrawing(drawing);
            WriteFile(folder + "/" + puzzle.file, SceneText(puzzle));
        } else if (icons) {
            WriteIcons(folder, ReadDrawings(puzzleFolder));
        } else {
            WriteData(folder, puzzleFolder, video);
        }
    } catch (const std::exception& e) {
        CloseFontSystem();
        std::cerr << "vumo-datagen: " << e.what() << "\n";
        return 1;
    }
    CloseFontSystem();
    return 0;
}
