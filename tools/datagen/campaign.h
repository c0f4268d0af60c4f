#pragma once
// The campaign: the puzzles the game ships, in the order it offers them (scene001.vum first).
// Its plan, `campaign.plan` in the puzzle folder, lists them one a line: a drawing of the folder
// ("draw stufen.txt") or a generated puzzle ("generate LEVEL SEED TITLE"). Each puzzle's file is
// its place: sceneNNN.vum.

#include <string>
#include <vector>

#include "measure.h"
#include "scenes.h"

namespace vumo::datagen {

// The plan's file name in the puzzle folder.
inline constexpr const char* kCampaignPlan = "campaign.plan";
// The most puzzles a campaign holds.
inline constexpr size_t kMaxCampaignPuzzles = 100;

struct CampaignPuzzle {
    PuzzleDef puzzle;
    PuzzleMeasure measure;
    std::string source;  // "stufen.txt" or "level 3, seed 17"
};

// The file name of the puzzle at place n (1-based): "scene001.vum".
std::string CampaignFile(size_t place);

// Reads the plan in folder, its drawings and generates the rest, and measures every puzzle.
// Throws VumoError naming the plan's line or the drawing at fault: a line it does not know, a
// drawing whose file: is not its place, a drawing of the folder the plan leaves out, a title
// twice, a puzzle the solver cannot set.
std::vector<CampaignPuzzle> MakeCampaign(const std::string& folder, const PuzzleChecker& checker);

// The campaign as the table of docs/puzzles.md: place, title, grid, pieces (cubes), par,
// packings and difficulty, one row a puzzle.
std::string CampaignTable(const std::vector<CampaignPuzzle>& campaign);

}  // namespace vumo::datagen
