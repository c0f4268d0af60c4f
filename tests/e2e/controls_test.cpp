// The game's controls beyond the keys as they are: the mouse plays the game alone (clicks on the
// control panel's key caps, the slide's drag and the wheel act as the keys they stand for),
// headless through the script and in a real window under Xvfb through xdotool; and the player's
// own keys from the key file beside the progress.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "fixtures.h"
#include "game/panel_caps.h"
#include "model/face_library.h"
#include "model/scene_loader.h"
#include "puzzle/solver.h"
#include "tests/support/x_session.h"

namespace vumo::e2e {
namespace {

using namespace std::chrono_literals;

// A sandbox with the sample data's first puzzle and panel.
struct SampleBox : Sandbox {
    SampleBox() {
        for (const char* file : {"seiten.dat", "scene001.vum", "sterne.dat", "steuerung.dat"}) {
            fs::copy_file(fs::path(VUMO_SAMPLE_DATA) / file, Path(file),
                          fs::copy_options::overwrite_existing);
        }
    }
};

// The centre of the cap that gives key (the first part of a split cap).
std::string CapCentre(GameKey key) {
    for (const PanelCap& cap : kPanelCaps) {
        for (uint32_t part = 0; part < cap.keyCount; ++part) {
            if (cap.keys[part] != key) continue;
            const int32_t partWidth = cap.width / static_cast<int32_t>(cap.keyCount);
            return std::to_string(cap.left + static_cast<int32_t>(part) * partWidth +
                                  partWidth / 2) +
                   " " + std::to_string(cap.top + kCapHeight / 2);
        }
    }
    ADD_FAILURE() << "no cap for code " << key.code;
    return "0 0";
}

std::string Click(GameKey key) {
    const std::string at = CapCentre(key);
    return "pointer down " + at + "\npointer up " + at + "\n";
}

std::string StatsLine(const std::string& out) {
    return out.substr(0, out.find('\n'));
}

TEST(MouseOnly, TheSolversKeysOfTheFirstPuzzleAsClicksOnTheCapsSolveIt) {
    SampleBox box;
    FaceLibrary library;
    LoadFaceLibrary(library, box.Path("seiten.dat").string());
    Scene scene;
    LoadScene(scene, library, box.Path("scene001.vum").string());
    const std::optional<std::string> keys = SolvePuzzle(scene);
    ASSERT_TRUE(keys);
    std::string script;
    // Each click waits for the board to settle: no key is typed ahead.
    for (const char key : *keys) script += Click(CharacterKey(key)) + "tick 14\n";
    const RunResult r = box.Run(script + "stats\n", "scene001.vum");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string stats = StatsLine(r.out);
    EXPECT_NE(stats.find(" solved=1 keys=" + std::to_string(keys->size()) + " "), std::string::npos)
        << stats;
}

// Each gesture gives the picture and the counts its keys give, or (keys empty) those of no key.
TEST(MouseOnly, GesturesActAsTheirKeys) {
    const std::string r =
        "pointer down 200 300 right\npointer move 230 300\npointer move 282 300\n"
        "pointer up 282 300 right\n";
    const struct {
        const char* name;
        std::string gesture;
        std::string keys;
    } cases[] = {
        {"right drag: two steps right", r, "key r\ntick 12\nkey r\n"},
        {"shift drag up and left",
         "pointer down 500 300 shift\npointer move 450 255 shift\n"
         "pointer up 450 255 shift\n",
         "key l\ntick 12\nkey u\n"},
        {"wheel away: back", "pointer wheel 500 300 1\n", "key b\n"},
        {"wheel towards: front twice",
         "pointer wheel 500 300 -1\ntick 12\npointer wheel 500 300 -1\n",
         "key f\ntick 12\nkey f\n"},
        {"click on a cap", Click(CharacterKey('6')), "key 6\n"},
        {"click on the arrows' right part", Click(ControlKey(KeyId::kRight)), "key right\n"},
        {"a press on a cap dragged off it",
         "pointer down 24 182\npointer move 24 240\n"
         "pointer up 24 240\n",
         ""},
        {"a click beside the caps", "pointer down 80 182\npointer up 80 182\n", ""},
        {"a right click on a cap", "pointer down 24 182 right\npointer up 24 182 right\n", ""},
    };
    SampleBox box;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tail = "tick 30\nframe\nshot s.png\nstats\n";
        const RunResult gesture = box.Run(c.gesture + tail, "scene001.vum");
        ASSERT_EQ(gesture.code, 0) << gesture.err;
        const Shot byGesture = ReadShot(box.Path("s.png"));
        const RunResult keys = box.Run(c.keys + tail, "scene001.vum");
        ASSERT_EQ(keys.code, 0) << keys.err;
        EXPECT_EQ(byGesture, ReadShot(box.Path("s.png")));
        EXPECT_EQ(StatsLine(gesture.out), StatsLine(keys.out));
    }
}

// A click on a row of the open list plays that puzzle.
TEST(MouseOnly, AClickOnARowOfThePuzzleListPlaysIt) {
    SampleBox box;
    fs::copy_file(fs::path(VUMO_SAMPLE_DATA) / "scene002.vum", box.Path("scene002.vum"));
    // The list's rows start 70 pixels below the view's top (picture row 70), 22 pixels each.
    const RunResult r = box.Run(
        Click(ControlKey(KeyId::kTab)) + "pointer down 300 103\npointer up 300 103\nstats\n",
        "scene001.vum");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(StatsLine(r.out).find(" scene=scene002.vum "), std::string::npos) << r.out;
}

// The key file: a remapped key acts, the action's own key no longer does unless the file keeps
// it, a key taken from another action acts as the file says, bad lines are reported and ignored.
TEST(KeyFile, RemappedKeysActAndBadLinesAreReportedAndIgnored) {
    SampleBox box;
    WriteFile(box.Path("keys"),
              "# my keys\n"
              "slide-right x\n"
              "slide-up k\n"
              "slide-up u\n"
              "slide-left r\n"
              "fly-away z\n"
              "set two\n");
    const std::string env = "VUMO_PROGRESS=" + box.Path("progress").string();
    const std::string tail = "tick 30\nframe\nshot s.png\nstats\n";
    const struct {
        const char* name;
        std::string keys;  // with the key file
        std::string same;  // without it
    } cases[] = {
        {"a new key acts", "key x\n", "key r\n"},
        {"the old key of an action given another one now does that one", "key r\n", "key l\n"},
        {"a key the action keeps acts", "key u\ntick 12\nkey k\n", "key u\ntick 12\nkey u\n"},
        {"an action's own key taken by no line does nothing", "key l\n", ""},
        {"an action not named keeps its key", "key d\n", "key d\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult mapped = box.Run(c.keys + tail, "scene001.vum", env);
        ASSERT_EQ(mapped.code, 0) << mapped.err;
        EXPECT_EQ(mapped.err,
                  "vumo: keys:6: no such action: fly-away z\n"
                  "vumo: keys:7: needs one character or a key name (space, tab, ...): set two\n");
        const Shot byMap = ReadShot(box.Path("s.png"));
        fs::rename(box.Path("keys"), box.Path("keys.off"));
        const RunResult plain = box.Run(c.same + tail, "scene001.vum", env);
        fs::rename(box.Path("keys.off"), box.Path("keys"));
        ASSERT_EQ(plain.code, 0) << plain.err;
        EXPECT_EQ(byMap, ReadShot(box.Path("s.png")));
        EXPECT_EQ(StatsLine(mapped.out), StatsLine(plain.out));
    }
    // A file past its size limit is reported and ignored whole.
    WriteFile(box.Path("keys"), "slide-right x\n" + std::string(5000, '#') + "\n");
    const RunResult big = box.Run("key r\n" + tail, "scene001.vum", env);
    EXPECT_NE(big.err.find("is longer than 4096 bytes; the keys stay as they are"),
              std::string::npos)
        << big.err;
    const Shot byBig = ReadShot(box.Path("s.png"));
    fs::remove(box.Path("keys"));
    ASSERT_EQ(box.Run("key r\n" + tail, "scene001.vum", env).code, 0);
    EXPECT_EQ(byBig, ReadShot(box.Path("s.png")));
}

TEST(XvfbWindow, ADragTurnsTheLookAndAClickOnACapActsAsItsKey) {
    if (!test::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(test::OnPath("xdotool")) << "xdotool is needed with Xvfb";
    SampleBox box;
    // The headless pictures: the start, the look dragged 60 pixels right (the keys counted stay
    // 0 on the status line), then the cap "r" clicked.
    ASSERT_EQ(box.Run("frame\nshot s0.png\n"
                      "pointer down 500 300\npointer move 560 300\npointer up 560 300\n"
                      "frame\nshot look.png\n" +
                          Click(CharacterKey('r')) + "tick 12\nframe\nshot r.png\n",
                      "scene001.vum")
                  .code,
              0);
    const Shot start = ReadShot(box.Path("s0.png"));
    const Shot look = ReadShot(box.Path("look.png"));
    const Shot moved = ReadShot(box.Path("r.png"));
    ASSERT_GT(Differences(start, look), 1000u);
    ASSERT_GT(Differences(look, moved), 100u);

    test::XSession x(box.Dir(), "800x600x24", false);
    ASSERT_FALSE(x.Display().empty()) << x.Log();
    x.Launch(VUMO_BINARY, box.Dir(), {}, {"scene001.vum"});
    x.Await(
        [](const Shot& s) {
            return std::any_of(s.pixels.begin(), s.pixels.end(), [](uint16_t p) { return p != 0; });
        },
        15s);
    x.Key("Escape");
    EXPECT_TRUE(x.Await([&](const Shot& s) { return s == start; }, 15s)) << x.ProgramLog();

    x.Mouse("mousemove 500 300 mousedown 1 mousemove 530 300 mousemove 560 300 mouseup 1");
    EXPECT_TRUE(x.Await([&](const Shot& s) { return s == look; }, 5s))
        << Differences(x.Screen(), look) << " pixels differ";
    const std::string cap = CapCentre(CharacterKey('r'));
    x.Mouse("mousemove " + cap + " click 1");
    EXPECT_TRUE(x.Await([&](const Shot& s) { return s == moved; }, 5s))
        << Differences(x.Screen(), moved) << " pixels differ";

    x.QuitGame();
    EXPECT_EQ(x.WaitForExit(10s), 0) << x.ProgramLog();
}

}  // namespace
}  // namespace vumo::e2e
