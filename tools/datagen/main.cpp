// vumo-datagen: writes the game's data into a folder.
//
//   vumo-datagen [--no-video] [--puzzles DIR] FOLDER
//   vumo-datagen --campaign [--puzzles DIR] FOLDER
//   vumo-datagen --icons [--puzzles DIR] FOLDER
//   vumo-datagen --from DRAWING [FOLDER]
//   vumo-datagen --generate LEVEL SEED [FOLDER]
//
// seiten.dat comes from the tables in faces.cpp, the scene files from the campaign plan in DIR
// (default: puzzles, relative to the current folder; docs/puzzles.md describes it), which lists
// drawings of that folder and generated puzzles; sterne.dat and steuerung.dat are drawn from
// fixed seeds; Vumo.avi is rendered by the game's own renderer. The same build always writes the
// same bytes (the video: the same frames; its encoder may differ between FFmpeg versions).
// With --campaign it writes only the campaign's scene files, and its table on standard output.
// With --icons it writes the game's icons instead, PNG files vumo-<size>.png drawn by the
// renderer from a sample puzzle. With --from it writes the one scene file a drawing describes
// into FOLDER (default: the current folder); with --generate the puzzle the generator makes of
// the level and seed, and a line on it on standard output.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "campaign.h"
#include "drawing.h"
#include "faces.h"
#include "generator.h"
#include "icon.h"
#include "image.h"
#include "intro_video.h"
#include "panel.h"
#include "platform/text_mask.h"
#include "scenes.h"
#include "sky.h"
#include "text_file.h"

namespace {

// What is wrong with the arguments, then the usage; the exit code for bad arguments.
int Usage(const std::string& why) {
    std::cerr << "vumo-datagen: " << why << "\n"
              << "usage: vumo-datagen [--no-video] [--puzzles DIR] FOLDER\n"
                 "       vumo-datagen --campaign [--puzzles DIR] FOLDER\n"
                 "       vumo-datagen --icons [--puzzles DIR] FOLDER\n"
                 "       vumo-datagen --from DRAWING [FOLDER]\n"
                 "       vumo-datagen --generate LEVEL SEED [FOLDER]\n";
    return 2;
}

// A whole number from an argument, within lo .. hi; none when it is not one.
std::optional<uint64_t> Number(const char* text, uint64_t lo, uint64_t hi) {
    if (*text < '0' || *text > '9') return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < lo || value > hi) return std::nullopt;
    return value;
}

// Why text is no whole number within lo .. hi, for the argument what.
std::string NotANumber(const char* what, const char* text, uint64_t lo, uint64_t hi) {
    return std::string("--generate: ") + what + " \"" + text + "\" is no whole number from " +
           std::to_string(lo) + " to " + std::to_string(hi);
}

// One line on what a puzzle is like, as the generator reports it.
std::string Summary(const vumo::datagen::PuzzleDef& puzzle, const vumo::datagen::PuzzleMeasure& m) {
    return puzzle.file + ": " + puzzle.title + ", " + std::to_string(m.pieces) + " pieces, " +
           std::to_string(m.cubes) + " cubes, " + std::to_string(m.turnKeys) + " turn keys, par " +
           std::to_string(m.par) + ", " + std::to_string(m.packings) +
           (m.packingsCapped ? "+" : "") + (m.packings == 1 ? " packing, " : " packings, ") +
           std::to_string(m.searchNodes) + " placements searched, difficulty " +
           std::to_string(m.difficulty);
}

// The puzzles of the campaign planned in puzzleFolder.
std::vector<vumo::datagen::PuzzleDef> CampaignPuzzles(const std::string& puzzleFolder) {
    using namespace vumo::datagen;
    std::vector<PuzzleDef> puzzles;
    for (auto& entry : MakeCampaign(puzzleFolder, PuzzleChecker()))
        puzzles.push_back(std::move(entry.puzzle));
    return puzzles;
}

// The data: face library, the campaign, both images and, unless video is false, the film.
void WriteData(const std::string& folder, const std::string& puzzleFolder, bool video,
               vumo::Fonts& fonts) {
    using namespace vumo::datagen;
    const std::string base = folder + "/";
    const auto puzzles = CampaignPuzzles(puzzleFolder);
    WriteFile(base + "seiten.dat", FaceLibraryText(FaceTemplates()));
    for (const auto& puzzle : puzzles) WriteFile(base + puzzle.file, SceneText(puzzle));
    WriteFile(base + "sterne.dat", Rgb565Bytes(ToRgb565(MakeSky(kSkySize, kSkySize, kSkySeed))));
    WriteFile(base + "steuerung.dat", Rgb565Bytes(ToRgb565(MakePanel(fonts))));
    if (video) WriteIntroVideo(base + "Vumo.avi", puzzles, fonts);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vumo::datagen;
    // The panels' and the film's fonts, from the folder the game takes.
    const char* fontFolder = std::getenv("VUMO_FONT_DIR");
    vumo::Fonts fonts(fontFolder != nullptr ? fontFolder : "");
    bool video = true;
    bool icons = false;
    bool campaign = false;
    std::string puzzleFolder;
    std::string drawing;
    std::string folder;
    std::optional<uint64_t> level, seed;
    for (int a = 1; a < argc; ++a) {
        const bool hasValue = a + 1 < argc;
        if (std::strcmp(argv[a], "--no-video") == 0) {
            video = false;
        } else if (std::strcmp(argv[a], "--campaign") == 0) {
            campaign = true;
        } else if (std::strcmp(argv[a], "--icons") == 0) {
            icons = true;
        } else if (std::strcmp(argv[a], "--puzzles") == 0 || std::strcmp(argv[a], "--from") == 0) {
            const bool puzzles = std::strcmp(argv[a], "--puzzles") == 0;
            std::string& value = puzzles ? puzzleFolder : drawing;
            if (!hasValue) return Usage(std::string(argv[a]) + " needs a value");
            if (!value.empty()) return Usage(std::string(argv[a]) + " is given twice");
            value = argv[++a];
        } else if (std::strcmp(argv[a], "--generate") == 0) {
            if (level) return Usage("--generate is given twice");
            if (a + 2 >= argc) return Usage("--generate needs a LEVEL and a SEED");
            level = Number(argv[++a], 1, kGeneratorLevels);
            if (!level) return Usage(NotANumber("LEVEL", argv[a], 1, kGeneratorLevels));
            seed = Number(argv[++a], 0, UINT64_MAX);
            if (!seed) return Usage(NotANumber("SEED", argv[a], 0, UINT64_MAX));
        } else if (argv[a][0] == '-') {
            return Usage(std::string("unknown option ") + argv[a]);
        } else if (!folder.empty()) {
            return Usage(std::string("a second FOLDER ") + argv[a] + " (the first is " + folder +
                         ")");
        } else {
            folder = argv[a];
        }
    }
    // --generate and --from each stand alone but for the folder.
    for (const auto& [given, option] :
         {std::pair{level.has_value(), "--generate"}, std::pair{!drawing.empty(), "--from"}}) {
        if (!given) continue;
        const char* other = icons                       ? "--icons"
                            : campaign                  ? "--campaign"
                            : !video                    ? "--no-video"
                            : !puzzleFolder.empty()     ? "--puzzles"
                            : level && !drawing.empty() ? "--from"
                                                        : nullptr;
        if (other) return Usage(std::string(option) + " does not go with " + other);
        if (folder.empty()) folder = ".";
    }
    if (folder.empty()) return Usage("no FOLDER given");
    if ((icons || campaign) && !video)
        return Usage(std::string(icons ? "--icons" : "--campaign") +
                     " does not go with --no-video");
    if (icons && campaign) return Usage("--icons does not go with --campaign");
    if (puzzleFolder.empty()) puzzleFolder = "puzzles";
    try {
        if (level) {
            const std::string file =
                "level" + std::to_string(*level) + "-" + std::to_string(*seed) + ".vum";
            const GeneratedPuzzle made =
                GeneratePuzzle(static_cast<int>(*level), *seed, "", file, PuzzleChecker());
            WriteFile(folder + "/" + file, SceneText(made.puzzle));
            std::cout << Summary(made.puzzle, made.measure) << ", " << made.candidates
                      << " candidates\n";
        } else if (!drawing.empty()) {
            const PuzzleDef puzzle = ReadDrawing(drawing);
            WriteFile(folder + "/" + puzzle.file, SceneText(puzzle));
        } else if (icons) {
            WriteIcons(folder, CampaignPuzzles(puzzleFolder));
        } else if (campaign) {
            const auto puzzles = MakeCampaign(puzzleFolder, PuzzleChecker());
            for (const auto& entry : puzzles)
                WriteFile(folder + "/" + entry.puzzle.file, SceneText(entry.puzzle));
            std::cout << CampaignTable(puzzles);
        } else {
            WriteData(folder, puzzleFolder, video, fonts);
        }
    } catch (const std::exception& e) {
        std::cerr << "vumo-datagen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
