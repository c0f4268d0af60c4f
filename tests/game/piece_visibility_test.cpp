// Along the keys that solve each puzzle of the campaign, the current piece shows after every
// settled key: rendering it again with other colours changes a clear number of pixels of the
// view, however deep in the board's cavity it sits.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/puzzle_play.h"
#include "model/face_library.h"
#include "puzzle/solver.h"
#include "recording_host.h"
#include "render/screen_layout.h"

namespace vumo {
namespace {

// Far more than an edge or two: the piece reads as a piece.
constexpr int kMinChangedPixels = 50;

// Runs in the data folder (the game reads its pictures from there), and goes back after.
struct InDataFolder {
    std::filesystem::path before = std::filesystem::current_path();
    InDataFolder() { std::filesystem::current_path(VUMO_DATA_DIR); }
    ~InDataFolder() { std::filesystem::current_path(before); }
};

// Every channel of the current piece's triangles turned round (c -> max - c): other colours.
void InvertPieceColours(Scene& scene) {
    for (TWuerfel* cube = scene.currentCubes; cube; cube = cube->next) {
        for (TWSeite& face : cube->faces) {
            for (TDreieck* t = face.triangles; t; t = t->next) {
                t->red = static_cast<uint8_t>(31 - t->red);
                t->green = static_cast<uint8_t>(63 - t->green);
                t->blue = static_cast<uint8_t>(31 - t->blue);
            }
        }
    }
}

// The pixels of the view window that differ when the piece has other colours.
int ChangedByPieceColours(Game& game) {
    std::vector<uint16_t> plain(static_cast<size_t>(kBufferWidth) * kBufferHeight, 0);
    std::vector<uint16_t> other = plain;
    RenderScene(game, ImageView(plain, kBufferWidth, kBufferHeight));
    InvertPieceColours(game.scene);
    RenderScene(game, ImageView(other, kBufferWidth, kBufferHeight));
    InvertPieceColours(game.scene);
    int changed = 0;
    for (int32_t y = kViewTop; y < kViewBottom; ++y) {
        for (int32_t x = kViewLeft; x < kViewRight; ++x) {
            const size_t at = static_cast<size_t>(y) * kBufferWidth + static_cast<size_t>(x);
            changed += plain[at] != other[at];
        }
    }
    return changed;
}

void Settle(Game& game) {
    for (int tick = 0; tick < 10000 && QuietTicks(game) == 0; ++tick) GameLogic(game);
}

TEST(PieceVisibility, TheCurrentPieceShowsAfterEverySettledKeyOfEverySolution) {
    const InDataFolder here;
    FaceLibrary library;
    LoadFaceLibrary(library);
    const std::vector<std::string> puzzles = PuzzleFiles(".");
    ASSERT_GE(puzzles.size(), 42u);
    for (const std::string& name : puzzles) {
        SCOPED_TRACE(name);
        testing::RecordingHost host;
        auto game = std::make_unique<Game>(host, testing::TestFonts());
        game->library = &library;
        InitGame(*game);
        StartScene(*game, name);
        const std::optional<std::string> keys = SolvePuzzle(game->scene);
        ASSERT_TRUE(keys.has_value());
        std::string played;
        const auto check = [&] {
            if (game->scene.currentPiece == nullptr) return;  // the last piece is set
            const int changed = ChangedByPieceColours(*game);
            EXPECT_GE(changed, kMinChangedPixels) << "after \"" << played << "\"";
        };
        check();
        for (const char key : *keys) {
            GameKeyDown(*game, static_cast<uint8_t>(key), KeyId::kCharacter);
            Settle(*game);
            played += key;
            check();
        }
        EXPECT_TRUE(PuzzleSolved(*game));
    }
}

}  // namespace
}  // namespace vumo
