// vumo-datagen: writes the game's sample data into a folder.
//
//   vumo-datagen [--no-video] FOLDER
//   vumo-datagen --icons FOLDER
//
// seiten.dat and the scene files come from the tables in faces.cpp and scenes.cpp; sterne.dat
// and steuerung.dat are drawn from fixed seeds; Vumo.avi is rendered by the game's own renderer.
// The same build always writes the same bytes (the video: the same frames; its encoder may
// differ between FFmpeg versions). With --icons it writes the game's icons instead, PNG files
// vumo-<size>.png drawn by the renderer from a sample puzzle.

#include <cstring>
#include <exception>
#include <iostream>
#include <string>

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
    std::cerr << "usage: vumo-datagen [--no-video] FOLDER\n"
                 "       vumo-datagen --icons FOLDER\n";
    return 2;
}

// The sample data: face library, puzzles, both images and, unless video is false, the film.
void WriteData(const std::string& folder, bool video) {
    using namespace vumo::datagen;
    const std::string base = folder + "/";
    WriteFile(base + "seiten.dat", FaceLibraryText(FaceTemplates()));
    for (const auto& puzzle : Puzzles()) WriteFile(base + puzzle.file, SceneText(puzzle));
    WriteFile(base + "sterne.dat", Rgb565Bytes(ToRgb565(MakeSky(kSkySize, kSkySize, kSkySeed))));
    WriteFile(base + "steuerung.dat", Rgb565Bytes(ToRgb565(MakePanel())));
    if (video) WriteIntroVideo(base + "Vumo.avi");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vumo::datagen;
    bool video = true;
    bool icons = false;
    std::string folder;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--no-video") == 0) {
            video = false;
        } else if (std::strcmp(argv[a], "--icons") == 0) {
            icons = true;
        } else if (argv[a][0] == '-' || !folder.empty()) {
            return Usage();
        } else {
            folder = argv[a];
        }
    }
    if (folder.empty() || (icons && !video)) return Usage();
    try {
        if (icons) {
            WriteIcons(folder);
        } else {
            WriteData(folder, video);
        }
    } catch (const std::exception& e) {
        CloseFontSystem();
        std::cerr << "vumo-datagen: " << e.what() << "\n";
        return 1;
    }
    CloseFontSystem();
    return 0;
}
