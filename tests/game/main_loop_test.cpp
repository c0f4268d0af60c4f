// The game's loop over the headless platform: the script's steps reach the game in their order,
// "stats" counts what was shown, and Escape ends the loop with the rest of the script unread.

#include "game/main_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/framework/script.h"
#include "game/game.h"
#include "recording_host.h"
#include "render/images.h"
#include "render/screen_layout.h"

namespace vumo {
namespace {

TEST(MainLoop, TheScriptDrivesTheGameUntilEscape) {
    Script script(
        ParseScript("frame 2\nkey r\ntick 12\nframe\nstats\nkey esc\nframe 5\n", "loop-test"));
    const std::unique_ptr<Platform> platform = MakeHeadlessPlatform(script);
    testing::RecordingHost host;
    const auto game = std::make_unique<Game>(host);
    FillTrigTables(game->trig);
    game->renderBuffer.assign(static_cast<size_t>(kBufferWidth) * kBufferHeight, 0);
    game->backdrop.assign(static_cast<size_t>(kBackdropWidth) * kBackdropHeight, 0x1234);
    game->controlPanel.assign(static_cast<size_t>(kPanelWidth) * kPanelHeight, 0x4321);
    game->screen.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    game->state.redraw = true;

    ::testing::internal::CaptureStdout();
    RunMainLoop(*game, *platform);
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(game->state.view.boardOffset[0], 35) << "twelve ticks settle the move";
    // The first frame renders, the second only shows it again, the third shows the move.
    EXPECT_EQ(game->frameCount, 3u);
    EXPECT_EQ(game->renderCount, 2u);
    EXPECT_EQ(out.rfind("stats frames=3 renders=2 scene=", 0), 0u) << out;
    ASSERT_FALSE(script.AtEnd());
    EXPECT_EQ(script.Peek()->line, 7);
    // The platform shows the shown region: the panel at its left, the backdrop beside it.
    const std::span<const uint16_t> shown = platform->Shown();
    EXPECT_EQ(shown[0], 0x4321);
    EXPECT_EQ(shown[kPanelWidth], 0x1234);
}

}  // namespace
}  // namespace vumo
