// vumo-datagen: writes the game's sample data into a folder.
//
//   vumo-datagen [--no-video] FOLDER
//
// seiten.dat and the scene files come from the tables in faces.cpp and scenes.cpp; sterne.dat
// and steuerung.dat are drawn from fixed seeds; Vumo.avi is rendered by the game's own renderer.
// The same build always writes the same bytes (the video: the same frames; its encoder may
// differ between FFmpeg versions).

#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "faces.h"
#include "image.h"
#include "intro_video.h"
#include "panel.h"
#include "scenes.h"
#include "sky.h"
#include "text_file.h"

namespace {

int Usage() {
    std::cerr << "usage: vumo-datagen [--no-video] FOLDER\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vumo::datagen;
    bool video = true;
    std::string folder;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--no-video") == 0) {
            video = false;
        } else if (argv[a][0] == '-' || !folder.empty()) {
            return Usage();
        } else {
            folder = argv[a];
        }
    }
    if (folder.empty()) return Usage();
    try {
        const std::string base = folder + "/";
        WriteFile(base + "seiten.dat", FaceLibraryText(FaceTemplates()));
        for (const auto& puzzle : Puzzles()) WriteFile(base + puzzle.file, SceneText(puzzle));
        WriteFile(base + "sterne.dat",
                  Rgb565Bytes(ToRgb565(MakeSky(kSkySize, kSkySize, kSkySeed))));
        WriteFile(base + "steuerung.dat", Rgb565Bytes(ToRgb565(MakePanel())));
        if (video) WriteIntroVideo(base + "Vumo.avi");
    } catch (const std::exception& e) {
        CloseFontSystem();
        std::cerr << "vumo-datagen: " << e.what() << "\n";
        return 1;
    }
    CloseFontSystem();
    return 0;
}
