// The campaign the game ships: what the plan in puzzles/ makes of its drawings and the generator,
// and the generator itself.

#include "campaign.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "generator.h"
#include "measure.h"
#include "model/errors.h"

namespace vumo {
namespace {

namespace fs = std::filesystem;
using datagen::CampaignPuzzle;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const datagen::PuzzleChecker& Checker() {
    static const datagen::PuzzleChecker checker;
    return checker;
}

const std::vector<CampaignPuzzle>& Campaign() {
    static const std::vector<CampaignPuzzle> campaign =
        datagen::MakeCampaign(VUMO_PUZZLES_DIR, Checker());
    return campaign;
}

// Three lessons (one piece that slides, one that turns, two pieces), then puzzles of one packing
// each, rising in difficulty, in small steps through the first twenty.
TEST(Campaign, RisesFromThreeLessonsThroughPuzzlesOfOnePacking) {
    const auto& campaign = Campaign();
    ASSERT_GE(campaign.size(), 40u);
    for (size_t n = 0; n < campaign.size(); ++n)
        EXPECT_EQ(campaign[n].puzzle.file, datagen::CampaignFile(n + 1));
    EXPECT_EQ(campaign[0].puzzle.file, "scene001.vum");
    EXPECT_EQ(campaign[0].measure.pieces, 1);
    EXPECT_EQ(campaign[0].measure.turnKeys, 0);
    EXPECT_EQ(campaign[1].measure.pieces, 1);
    EXPECT_GT(campaign[1].measure.turnKeys, 0);
    EXPECT_EQ(campaign[2].measure.pieces, 2);
    for (size_t n = 3; n < campaign.size(); ++n) {
        const CampaignPuzzle& c = campaign[n];
        SCOPED_TRACE(c.puzzle.file + " " + c.puzzle.title);
        EXPECT_EQ(c.measure.packings, 1u);
        EXPECT_FALSE(c.measure.packingsCapped);
        EXPECT_GE(c.measure.difficulty, campaign[n - 1].measure.difficulty);
        if (n > 3 && n < 20) {
            EXPECT_LE(c.measure.difficulty - campaign[n - 1].measure.difficulty, 6);
        }
        EXPECT_LE(c.measure.pieces, 8);
        EXPECT_LE(c.puzzle.gridSize, 10);
        for (const auto& piece : c.puzzle.pieces) {
            const size_t cubes = datagen::CellsOf(c.puzzle, piece.letter).size();
            EXPECT_GE(cubes, 2u) << piece.name;
            EXPECT_LE(cubes, 6u) << piece.name;
        }
    }
    EXPECT_EQ(campaign.back().measure.pieces, 8);
    EXPECT_EQ(campaign.back().puzzle.gridSize, 10);
}

// Each puzzle's pieces are told apart by their looks: no two of one puzzle share face and colours.
TEST(Campaign, PiecesOfAPuzzleLookDifferent) {
    for (const CampaignPuzzle& c : Campaign()) {
        const auto& pieces = c.puzzle.pieces;
        for (size_t a = 0; a < pieces.size(); ++a) {
            for (size_t b = a + 1; b < pieces.size(); ++b) {
                const auto& x = pieces[a].look;
                const auto& y = pieces[b].look;
                EXPECT_FALSE(x.face == y.face && x.colour1 == y.colour1 && x.colour2 == y.colour2)
                    << c.puzzle.file << ": " << pieces[a].name << " and " << pieces[b].name;
                EXPECT_NE(x.colour1, y.colour1)
                    << c.puzzle.file << ": " << pieces[a].name << " and " << pieces[b].name;
            }
        }
    }
}

// The data folder stays small: the campaign's scene files hold less than a megabyte together.
TEST(Campaign, SceneFilesStaySmall) {
    uintmax_t bytes = 0;
    for (const CampaignPuzzle& c : Campaign())
        bytes += fs::file_size(fs::path(VUMO_DATA_DIR) / c.puzzle.file);
    EXPECT_LT(bytes, 1u << 20);
}

// docs/puzzles.md lists the campaign as the generator measures it.
TEST(Campaign, DocsListEveryPuzzleAsMeasured) {
    const std::string docs = ReadAll(fs::path(VUMO_DOCS_DIR) / "puzzles.md");
    EXPECT_NE(docs.find(datagen::CampaignTable(Campaign())), std::string::npos)
        << "docs/puzzles.md lacks the table `vumo-datagen --campaign` prints:\n"
        << datagen::CampaignTable(Campaign());
}

// A plan the campaign cannot follow names the line at fault.
TEST(Campaign, PlanFaultsNameTheLine) {
    const std::string drawing = ReadAll(fs::path(VUMO_PUZZLES_DIR) / "schieben.txt");
    ASSERT_NE(drawing.find("file: scene001.vum"), std::string::npos);
    struct Case {
        const char* plan;
        const char* extra;  // another drawing in the folder, or none
        const char* message;
    };
    const Case cases[] = {
        {"draw schieben.txt\nbuild a castle\n", nullptr, "campaign.plan:2: expected"},
        {"# first a generated one\ngenerate 1 5 Eins\ndraw schieben.txt\n", nullptr,
         "campaign.plan:3: schieben.txt names scene001.vum, its place is scene002.vum"},
        {"draw schieben.txt\ndraw schieben.txt\n", nullptr, "campaign.plan:2: the drawing"},
        {"draw schieben.txt\ngenerate 13 1 Zu Hoch\n", nullptr, "campaign.plan:2: generate takes"},
        {"draw schieben.txt\ngenerate 1 x Eins\n", nullptr, "campaign.plan:2: generate takes"},
        {"draw schieben.txt\ngenerate 1 5\n", nullptr, "campaign.plan:2: expected"},
        {"draw schieben.txt\ngenerate 1 5 Schieben\n", nullptr,
         "campaign.plan:2: the title Schieben is taken"},
        {"draw schieben.txt\ngenerate 1 5 Eins, Zwei\n", nullptr, "campaign.plan:2: a title"},
        {"draw ../schieben.txt\n", nullptr, "campaign.plan:1: a drawing is a *.txt file"},
        {"draw fehlt.txt\n", nullptr, "fehlt.txt"},
        {"draw schieben.txt\n", "extra.txt", "the drawing extra.txt is not in the campaign"},
        {"# nothing\n\n", nullptr, "campaign.plan: no puzzle"},
    };
    const fs::path folder = fs::path(testing::TempDir()) / "vumo-campaign-plan";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "schieben.txt") << drawing;
        if (c.extra) std::ofstream(folder / c.extra) << drawing;
        std::ofstream(folder / datagen::kCampaignPlan) << c.plan;
        try {
            datagen::MakeCampaign(folder.string(), Checker());
            ADD_FAILURE() << "accepted";
        } catch (const VumoError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    fs::remove_all(folder);
    EXPECT_THROW(datagen::MakeCampaign(folder.string(), Checker()), VumoError);
}

TEST(Difficulty, WeighsPiecesCubesTurnsAndTheSearch) {
    struct Case {
        int pieces, cubes, turnKeys;
        uint64_t nodes;
        int difficulty;
    };
    const Case cases[] = {
        {1, 3, 0, 1, 13},       // no search to speak of
        {1, 3, 0, 0, 13},       // none at all counts as one placement
        {3, 10, 1, 9, 54},      // 10 log10(9) = 9.54
        {3, 10, 1, 10, 55},     // a whole tenfold
        {8, 40, 16, 999, 229},  // 10 log10(999) = 29.996
        {8, 40, 16, 1000, 230},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(datagen::Difficulty(c.pieces, c.cubes, c.turnKeys, c.nodes), c.difficulty)
            << c.pieces << " " << c.cubes << " " << c.turnKeys << " " << c.nodes;
    }
}

std::vector<GridCell> Cells(std::initializer_list<std::array<int, 3>> list) {
    std::vector<GridCell> cells;
    for (const auto& c : list) cells.push_back(GridCell{c[0], c[1], c[2]});
    return cells;
}

// In space a flat shape is turned onto itself as soon as it has a mirror line: the turn about
// that line.
TEST(Generator, TellsRegionsThatATurnMapsOntoThemselves) {
    EXPECT_TRUE(datagen::HasTurnSymmetry(Cells({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}})));
    EXPECT_TRUE(datagen::HasTurnSymmetry(Cells({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})));  // L
    EXPECT_TRUE(datagen::HasTurnSymmetry(Cells({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}})));
    // The flat P of five: no mirror line, no turn in its plane.
    EXPECT_FALSE(
        datagen::HasTurnSymmetry(Cells({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 0, 2}})));
    // A screw of four: turned about its middle it comes back.
    EXPECT_TRUE(datagen::HasTurnSymmetry(Cells({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}})));
    // A chiral branch of four (three axes from one corner, one arm doubled).
    EXPECT_FALSE(
        datagen::HasTurnSymmetry(Cells({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}})));
}

// Every level makes a puzzle of exactly one packing in a cavity no turn maps onto itself, of
// pieces of 2 to 6 cubes; the same level and seed make it again, byte for byte.
TEST(Generator, EveryLevelMakesAPuzzleOfOnePacking) {
    int lastPieces = 0;
    for (int level = 1; level <= datagen::kGeneratorLevels; ++level) {
        SCOPED_TRACE(level);
        const auto made = datagen::GeneratePuzzle(level, 7, "", "test.vum", Checker());
        EXPECT_EQ(made.measure.packings, 1u);
        EXPECT_FALSE(datagen::HasTurnSymmetry(datagen::CavityCells(made.puzzle)));
        EXPECT_FALSE(made.puzzle.title.empty());
        EXPECT_GE(made.measure.pieces, lastPieces);
        lastPieces = made.measure.pieces;
        for (const auto& piece : made.puzzle.pieces) {
            const size_t cubes = datagen::CellsOf(made.puzzle, piece.letter).size();
            EXPECT_GE(cubes, 2u);
            EXPECT_LE(cubes, 6u);
        }
        EXPECT_TRUE(Checker().StartsInView(made.puzzle));
        const auto again = datagen::GeneratePuzzle(level, 7, "", "test.vum", Checker());
        EXPECT_EQ(datagen::SceneText(again.puzzle), datagen::SceneText(made.puzzle));
    }
    EXPECT_EQ(lastPieces, 12);
    EXPECT_NE(datagen::SceneText(datagen::GeneratePuzzle(5, 7, "X", "a.vum", Checker()).puzzle),
              datagen::SceneText(datagen::GeneratePuzzle(5, 8, "X", "a.vum", Checker()).puzzle));
    EXPECT_THROW(datagen::GeneratePuzzle(0, 7, "", "a.vum", Checker()), VumoError);
    EXPECT_THROW(datagen::GeneratePuzzle(datagen::kGeneratorLevels + 1, 7, "", "a.vum", Checker()),
                 VumoError);
}

}  // namespace
}  // namespace vumo
