// The headless platform: the script's lines become the events both loops read, shots are taken
// on the way, and the end of the script ends the run.

#include "platform/platform.h"

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "platform/letterbox.h"
#include "platform/script.h"
#include "render/picture_scale.h"

namespace vumo {
namespace {

TEST(HeadlessPlatform, TheScriptBecomesEventsAndShotsAreTakenOnTheWay) {
    const std::filesystem::path shot =
        std::filesystem::path(testing::TempDir()) / "vumo_platform_shot.png";
    Script script(ParseScript("key r\ncode 27\ntick 3\nframe\nstats\nshot " + shot.string() +
                                  "\nkey x\nkey pgdn\npointer down 10 -20\nkey left\n",
                              "test"));
    const std::unique_ptr<Platform> platform = MakeHeadlessPlatform(script);
    std::vector<uint16_t> picture(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    picture[0] = 0xF800;                                 // red, top left
    picture[kScreenWidth * kScreenHeight - 1] = 0x001F;  // blue, bottom right
    platform->Present(picture);

    struct Want {
        EventType type;
        uint32_t code;
        KeyId key;
        uint32_t count;
        Pointer pointer{};
    };
    const Want wanted[] = {
        {EventType::kKey, 'r', KeyId::kCharacter, 0},
        {EventType::kKey, 27, KeyId::kEscape, 0},
        {EventType::kTick, 0, KeyId::kCharacter, 3},
        {EventType::kFrame, 0, KeyId::kCharacter, 1},
        {EventType::kStats, 0, KeyId::kCharacter, 0},
        {EventType::kKey, 'x', KeyId::kCharacter, 0},
        {EventType::kKey, 0, KeyId::kPageDown, 0},
        {EventType::kPointer, 0, KeyId::kCharacter, 0,
         Pointer{PointerAction::kDown, kPrimaryButton, ButtonBit(kPrimaryButton), 10, -20}},
        {EventType::kKey, 0, KeyId::kLeft, 0},
        {EventType::kQuit, 0, KeyId::kCharacter, 0},
        {EventType::kQuit, 0, KeyId::kCharacter, 0},
    };
    for (const Want& want : wanted) {
        const Event event = platform->Poll();
        EXPECT_EQ(event.type, want.type);
        EXPECT_EQ(event.code, want.code);
        EXPECT_EQ(event.key, want.key);
        EXPECT_EQ(event.count, want.count);
        EXPECT_EQ(event.pointer, want.pointer);
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str())) << image.message;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    std::filesystem::remove(shot);
    EXPECT_EQ(image.width, static_cast<uint32_t>(kScreenWidth));
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[2], 0);
    EXPECT_EQ(rgb[rgb.size() - 3], 0);
    EXPECT_EQ(rgb[rgb.size() - 1], 255);
    EXPECT_EQ(platform->Shown().size(), picture.size());
}

TEST(HeadlessPlatform, HasNeitherSoundNorRealTime) {
    Script script;
    const std::unique_ptr<Platform> platform = MakeHeadlessPlatform(script);
    EXPECT_TRUE(platform->Start());
    EXPECT_TRUE(platform->OpenScreen());
    EXPECT_FALSE(platform->OpenAudio(AudioFormat{44100, 2}));
    EXPECT_FALSE(platform->AudioOutput());
    EXPECT_EQ(platform->QueuedAudioSeconds(), 0.0);
    EXPECT_EQ(platform->Now(), 0.0);
    // The screen starts black; a picture of the wrong size is not shown and leaves the picture
    // before it on the screen.
    EXPECT_EQ(std::vector<uint16_t>(platform->Shown().begin(), platform->Shown().end()),
              std::vector<uint16_t>(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0));
    const std::vector<uint16_t> picture(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0x07E0);
    platform->Present(picture);
    platform->Present(std::vector<uint16_t>(10, 0xFFFF));
    platform->Present(std::vector<uint16_t>(picture.size() + 1, 0xFFFF));
    EXPECT_EQ(std::vector<uint16_t>(platform->Shown().begin(), platform->Shown().end()), picture);
}

// A quit signal ends the process even where the program waits inside a library that takes its
// wait up again after every signal and never looks at the flag: as Escape does, or with the code
// of the error the run ends with; a run that does look at the flag ends as it chooses.
TEST(QuitSignals, EndTheRunEvenWhereAWaitNeverLooksAtTheFlag) {
    struct Case {
        const char* what;
        bool looksAtFlag;
        int runsCode;  // SetQuitExitCode's, or -1 for none
        int expectedCode;
    };
    for (const Case& c : {Case{"a wait that never looks", false, -1, 0},
                          Case{"a wait that never looks, in an error's box", false, 1, 1},
                          Case{"a loop that looks and ends with its own code", true, -1, 3}}) {
        SCOPED_TRACE(c.what);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            CatchQuitSignals();
            if (c.runsCode >= 0) SetQuitExitCode(c.runsCode);
            const char byte = 1;
            if (write(ready[1], &byte, 1) != 1) _exit(10);
            for (;;) {
                if (c.looksAtFlag && QuitSignalled()) _exit(3);
                pause();  // as a library's wait does, taken up again after the handler
            }
        }
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        kill(child, SIGTERM);
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < 500 && ended == 0; ++i) {
            ended = waitpid(child, &status, WNOHANG);
            if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (ended == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the child still ran 10 s after SIGTERM";
        }
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), c.expectedCode);
    }
}

TEST(KeyIds, ControlCharactersNameTheirKeys) {
    EXPECT_EQ(KeyIdOfCode(27), KeyId::kEscape);
    EXPECT_EQ(KeyIdOfCode(13), KeyId::kReturn);
    EXPECT_EQ(KeyIdOfCode(8), KeyId::kBackspace);
    EXPECT_EQ(KeyIdOfCode(9), KeyId::kTab);
    for (uint32_t code : {0u, 32u, 110u, 55u, 255u})
        EXPECT_EQ(KeyIdOfCode(code), KeyId::kCharacter);
}

TEST(ConvertAudio, ChangesRateAndChannels) {
    struct Case {
        const char* name;
        std::vector<int16_t> in;
        AudioFormat from, to;
        std::vector<int16_t> out;
    };
    const Case cases[] = {
        {"same format: unchanged", {1, -2, 3}, {22050, 1}, {22050, 1}, {1, -2, 3}},
        // The game's sounds on the intro's output: frames halfway between are interpolated,
        // the last one held, every value on both channels.
        {"mono 22050 to stereo 44100",
         {0, 100, -100},
         {22050, 1},
         {44100, 2},
         {0, 0, 50, 50, 100, 100, 0, 0, -100, -100, -100, -100}},
        {"stereo mixed down to mono", {100, 200, -300, -100}, {44100, 2}, {44100, 1}, {150, -200}},
        {"half the rate keeps every other frame", {0, 10, 20, 30}, {44100, 1}, {22050, 1}, {0, 20}},
        // Halfway between the extremes is -0.5, rounded away from zero.
        {"extremes stay in range",
         {32767, -32768},
         {22050, 1},
         {44100, 1},
         {32767, -1, -32768, -32768}},
        {"nothing in, nothing out", {}, {22050, 1}, {44100, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertAudio(c.in, c.from, c.to), c.out);
    }
}

TEST(Letterbox, ThePictureIsAsLargeAsFitsCentredOnBlack) {
    struct Case {
        int32_t width, height;
        ScreenRect want;
    };
    const Case cases[] = {
        {800, 600, {0, 0, 800, 600}},      // the picture's own size
        {1600, 1200, {0, 0, 1600, 1200}},  // twice: every pixel two by two
        {1280, 1024, {0, 32, 1280, 960}},  // taller than 4:3: bars above and below
        {1600, 1600, {0, 200, 1600, 1200}},
        {1920, 1080, {240, 0, 1440, 1080}},  // wider: bars left and right
        {2000, 1200, {200, 0, 1600, 1200}},
        {3840, 2160, {480, 0, 2880, 2160}},
        {1366, 768, {171, 0, 1024, 768}},  // an odd bar: the extra pixel right
        {801, 600, {0, 0, 800, 600}},      // one column too many: a bar of one at the right
        {600, 800, {0, 175, 600, 450}},    // portrait
        {799, 600, {0, 0, 799, 599}},      // rounded down, never larger than the output
        {1, 1, {0, 0, 1, 0}},              // too small to show a row
        {0, 0, {0, 0, 0, 0}},
        {4000000, 3000000, {0, 0, 4000000, 3000000}},  // no overflow on the way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const ScreenRect got = Letterbox(c.width, c.height);
        EXPECT_EQ(got, c.want) << got.x << "," << got.y << " " << got.width << "x" << got.height;
    }
}

// The mouse on the desktop: a window position through the letterbox to the picture's pixel.
TEST(Letterbox, AWindowPositionIsThePicturePixelShownThere) {
    struct Case {
        const char* what;
        int32_t width, height, x, y;
        PicturePoint want;
    };
    const Case cases[] = {
        {"the picture's own size", 800, 600, 799, 599, {799, 599}},
        {"twice: both window pixels of a picture pixel", 1600, 1200, 3, 2, {1, 1}},
        {"twice, the last pixel", 1600, 1200, 1599, 1199, {799, 599}},
        {"bars left and right: the first picture column", 1920, 1080, 240, 0, {0, 0}},
        {"on the left bar: left of the picture", 1920, 1080, 239, 540, {-1, 300}},
        {"the left edge of the window", 1920, 1080, 0, 540, {-134, 300}},
        {"on the right bar", 1920, 1080, 1680, 1079, {800, 599}},
        {"bars above and below", 1280, 1024, 640, 31, {400, -1}},
        {"below the bottom bar, as a held drag reports it", 1280, 1024, 1279, 1100, {799, 667}},
        {"an odd bar", 1366, 768, 171 + 1023, 767, {799, 599}},
        {"a window of no size", 0, 0, 5, 5, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PicturePoint got = ToPicture(c.width, c.height, c.x, c.y);
        EXPECT_EQ(got, c.want) << got.x << "," << got.y;
    }
}

// The desktop without a graphics card scales the picture into the letterbox's rectangle of the
// window's surface: every pixel there shows the picture pixel a pointer at it reports.
TEST(Letterbox, TheScaledPictureShowsAtEachPixelThePicturePixelMappedThere) {
    std::vector<uint16_t> pixels(static_cast<size_t>(kScreenWidth) * kScreenHeight);
    std::mt19937 random(3);
    for (uint16_t& p : pixels) p = static_cast<uint16_t>(random());
    const ConstImageView picture(pixels, kScreenWidth, kScreenHeight);
    const Rgb32Layout layout;
    PictureScaler scaler;
    for (const auto& [width, height] : {std::pair{1920, 1080},
                                        {1280, 1024},
                                        {1366, 768},
                                        {799, 600},
                                        {1024, 768},
                                        {3840, 2160}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        std::vector<uint32_t> surface(static_cast<size_t>(width) * height);
        const ScreenRect fit = Letterbox(width, height);
        scaler.Scale(picture,
                     ImageView32(surface, width, height).Sub(fit.x, fit.y, fit.width, fit.height),
                     layout);
        size_t wrong = 0;
        for (int32_t y = fit.y; y < fit.y + fit.height; ++y) {
            for (int32_t x = fit.x; x < fit.x + fit.width; ++x) {
                const PicturePoint at = ToPicture(width, height, x, y);
                wrong += surface[static_cast<size_t>(y) * width + x] !=
                         ToRgb32(picture.At(at.x, at.y), layout);
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

}  // namespace
}  // namespace vumo
