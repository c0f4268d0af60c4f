#include "game/game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/puzzle_play.h"
#include "geometry/errors.h"
#include "three_pieces.h"

namespace vumo {
namespace {

using testing::ThreePieces;

TEST(Game, NextPieceGoesBackTowardsTheFileStartThenWrapsToTheLast) {
    ThreePieces p;
    const TStein* expected[] = {p.b, p.a, p.c, p.b};
    for (const TStein* want : expected) {
        p.scene.currentPiece = NextUnsetPiece(p.scene, p.scene.currentPiece, {});
        EXPECT_EQ(p.scene.currentPiece, want);
    }
    Scene single;
    TStein* only = &single.stoneStore.emplace_back();
    single.pieces = single.currentPiece = only;
    EXPECT_EQ(NextUnsetPiece(single, only, {}), only);
}

TEST(Game, KeyNSelectsTheFollowingPieceOrOnlyAsksForARedrawWithoutOne) {
    auto game = std::make_unique<Game>();
    FillTrigTables(game->trig);
    GMEvent event;
    event.message = 0x100 | 'n';  // only the low 8 bits are the key
    GameKeyDown(*game, event);
    EXPECT_TRUE(game->state.redraw);
    EXPECT_EQ(game->scene.currentPiece, nullptr);

    ThreePieces p;
    game->scene.stoneStore.swap(p.scene.stoneStore);  // a deque swap keeps the records in place
    game->scene.pieces = game->scene.currentPiece = p.c;
    game->state.redraw = false;
    GameKeyDown(*game, event);
    EXPECT_EQ(game->scene.currentPiece, p.b);
    EXPECT_TRUE(game->state.redraw);
}

class RawImage : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("vumo_raw_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        surface_.width = 4;
        surface_.height = 2;
        surface_.storage.assign(8, 0xAAAA);
        surface_.surface = surface_.storage.data();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Write(const std::string& bytes) {
        const auto path = (dir_ / "image.dat").string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path dir_;
    MGLDC surface_;
};

TEST_F(RawImage, ShortFileFillsWhatItHasLittleEndianAndLeavesTheRest) {
    // 1F 00 is pure blue, 00 F8 pure red; an odd last byte sets only the low half of its pixel.
    LoadRawImage(Write(std::string("\x1F\x00\x00\xF8\x34", 5)), surface_, 16);
    EXPECT_EQ(surface_.storage[0], 0x001F);
    EXPECT_EQ(surface_.storage[1], 0xF800);
    EXPECT_EQ(surface_.storage[2], 0xAA34);
    for (size_t i = 3; i < 8; ++i) EXPECT_EQ(surface_.storage[i], 0xAAAA) << i;
}

TEST_F(RawImage, LongFileReadsOnlyTheImageSize) {
    std::string bytes(20, '\x11');
    bytes[4] = '\x22';
    LoadRawImage(Write(bytes), surface_, 4);  // two pixels wanted of the eight the surface has
    EXPECT_EQ(surface_.storage[0], 0x1111);
    EXPECT_EQ(surface_.storage[1], 0x1111);
    EXPECT_EQ(surface_.storage[2], 0xAAAA);
}

TEST_F(RawImage, MissingFileIsAnInputOutputErrorNamingTheFile) {
    try {
        LoadRawImage((dir_ / "sterne.dat").string(), surface_, 16);
        FAIL() << "no error";
    } catch (const InOutError& e) {
        EXPECT_NE(std::string(e.what()).find("sterne.dat"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace vumo
