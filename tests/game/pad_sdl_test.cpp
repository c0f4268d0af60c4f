// A gamepad through SDL's game controller API: a virtual pad (SDL's virtual joystick, typed as a
// game controller) attached to the desktop platform on SDL's dummy video driver solves the first
// sample puzzle in the real main loop.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/main_loop.h"
#include "model/face_library.h"
#include "model/scene_loader.h"
#include "puzzle/solver.h"

namespace vumo {
namespace {

namespace fs = std::filesystem;

// The pad's controls for a key: with Back held first where the table says so.
struct PadPress {
    bool withBack = false;
    PadButton button = PadButton::kA;
};
std::optional<PadPress> PressFor(GameKey key) {
    for (const PadBinding& b : kPadBindings) {
        if (b.key == key) return PadPress{false, b.button};
    }
    for (const PadBinding& b : kPadBindings) {
        if (b.withBack == key) return PadPress{true, b.button};
    }
    return std::nullopt;
}

class PadOnSdl : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vumo_pad_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        for (const char* file : {"seiten.dat", "scene001.vum", "sterne.dat", "steuerung.dat"}) {
            fs::copy_file(fs::path(VUMO_DATA_DIR) / file, dir_ / file,
                          fs::copy_options::overwrite_existing);
        }
        previous_ = fs::current_path();
        fs::current_path(dir_);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("VUMO_WINDOWED", "1", 1);
        // The dummy driver's window never has the focus: pads count without it.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        setenv("VUMO_PROGRESS", (dir_ / "progress").c_str(), 1);
        unsetenv("VUMO_SCRIPT");
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }
    fs::path dir_, previous_;
};

TEST_F(PadOnSdl, AVirtualPadSolvesTheFirstPuzzle) {
    FaceLibrary library;
    LoadFaceLibrary(library, "seiten.dat");
    Scene scene;
    LoadScene(scene, library, "scene001.vum");
    const std::optional<std::string> keys = SolvePuzzle(scene);
    ASSERT_TRUE(keys);

    PlatformSettings platformSettings;
    platformSettings.windowed = true;
    platformSettings.videoDriver = "dummy";
    const std::unique_ptr<Platform> platform = MakeSdlPlatform(platformSettings);
    GameSettings settings;
    settings.args = {"scene001.vum"};
    settings.progress.chosen = (dir_ / "progress").string();
    Fonts fonts;
    const std::unique_ptr<GameRun> run = StartGame(*platform, library, fonts, settings);
    ASSERT_TRUE(run);
    Game& game = run->game;
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();

    RealTime clock(*platform);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Steps the loop until done holds (or the deadline passes).
    const auto stepUntil = [&](auto done) {
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            ASSERT_TRUE(MainLoopStep(game, *platform, clock));
        }
    };
    stepUntil([&] { return game.pad.inUse; });
    ASSERT_TRUE(game.pad.inUse) << "the pad never arrived";
    // The status line names the pad's buttons.
    EXPECT_EQ(game.puzzle.notice, std::string(kPadLegend));

    const auto set = [&](PadButton button, bool down) {
        if (button == PadButton::kLeftTrigger || button == PadButton::kRightTrigger) {
            const int axis = button == PadButton::kLeftTrigger ? SDL_CONTROLLER_AXIS_TRIGGERLEFT
                                                               : SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
            SDL_JoystickSetVirtualAxis(pad, axis,
                                       down ? SDL_JOYSTICK_AXIS_MAX : SDL_JOYSTICK_AXIS_MIN);
        } else {
            SDL_JoystickSetVirtualButton(pad, static_cast<int>(button), down ? 1 : 0);
        }
        // The pad's state reaches the events at the loop's next look; then the board settles.
        int steps = 0;
        stepUntil([&] { return ++steps > 3 && QuietTicks(game) > 0; });
    };
    for (const char key : *keys) {
        const std::optional<PadPress> press = PressFor(CharacterKey(key));
        ASSERT_TRUE(press) << key;
        if (press->withBack) set(PadButton::kBack, true);
        set(press->button, true);
        set(press->button, false);
        if (press->withBack) set(PadButton::kBack, false);
    }
    EXPECT_TRUE(game.puzzle.solvedShown);
    EXPECT_EQ(game.puzzle.keysUsed, static_cast<int32_t>(keys->size()));
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
}

}  // namespace
}  // namespace vumo
