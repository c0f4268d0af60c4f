/*
 * Builds a throwaway folder tree around a copy of the game binary, runs the binary there through
 * the shell and turns its screenshots into RGB565 pixels that tests can compare. The constructor
 * lays out the tree, RunScript leaves its script, output and shots in the work folder, and
 * ReadShotPng loads a shot for FindBright or a direct comparison. The tree lives as long as the
 * sandbox object, and longer when the test has failed, so that its files can be looked at.
 */
#include "tests/intro/program_runner.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/intro/test_videos.h"

namespace vumo::test {

namespace fs = std::filesystem;

ProgramSandbox::ProgramSandbox(const std::optional<fs::path>& video) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "_" + info->name()
                                       : std::string("suite");
    // Parameterized tests have slashes in their names, which would otherwise turn into nested
    // folders.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    static int made = 0;  // a test may hold more than one sandbox
    root_ = fs::temp_directory_path() /
            ("vumo_intro_" + std::to_string(getpid()) + "_" + std::to_string(++made) + "_" + name);
    bin_ = root_ / "bin";
    work_ = root_ / "work";
    // A failed test keeps its folder and process ids come round again; copy_file throws when its
    // target already exists.
    fs::remove_all(root_);
    fs::create_directories(bin_);
    fs::create_directories(work_);
    fs::copy_file(VUMO_BINARY, Binary());
    if (video) fs::copy_file(*video, bin_ / "Vumo.avi");
    for (const char* file : {"seiten.dat", "scene001.vum", "sterne.dat", "steuerung.dat"}) {
        fs::copy_file(fs::path(VUMO_DATA_DIR) / file, work_ / file);
    }
    fs::copy_file(TestVideoPath(TestVideo::kMjpeg), work_ / "Vumo.avi");
}

ProgramSandbox::~ProgramSandbox() {
    if (!testing::Test::HasFailure()) {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
}

ProgramResult ProgramSandbox::RunScript(const std::string& script) const {
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the program starts.
    std::ofstream(work_ / "run.txt", std::ios::binary) << script;
    const std::string command = "cd '" + work_.string() +
                                "' && env -u VUMO_WINDOWED VUMO_SCRIPT=run.txt '" +
                                Binary().string() + "' >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    ProgramResult result;
    // The status is the shell's: exit code 3 gives 3, while a shell itself killed by signal 9
    // gives 1009.
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    std::ifstream err(work_ / "stderr.txt");
    std::ostringstream text;
    text << err.rdbuf();
    result.err = text.str();
    return result;
}

ShotPixels ReadShotPng(const fs::path& path) {
    ShotPixels shot;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "cannot read " << path;
        return shot;
    }
    // PNG_IMAGE_SIZE depends on the format, so this must come first: 800x600 then needs 1,440,000
    // bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << "cannot decode " << path;
        return shot;
    }
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    for (size_t i = 0; i < shot.pixels.size(); ++i) {
        shot.pixels[i] = static_cast<uint16_t>(
            ((rgb[3 * i] >> 3) << 11) | ((rgb[3 * i + 1] >> 2) << 5) | (rgb[3 * i + 2] >> 3));
    }
    return shot;
}

// An empty shot gives count 0 with allNearCentre still true, so check the count as well.
BrightPixels FindBright(const ShotPixels& shot, int dx, int dy) {
    BrightPixels found;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const uint16_t v = shot.At(x, y);
            if ((v >> 11) < 24 || ((v >> 5) & 63) < 48 || (v & 31) < 24) continue;
            ++found.count;
            if (std::abs(x - 400) > dx || std::abs(y - 300) > dy) found.allNearCentre = false;
        }
    }
    return found;
}

}  // namespace vumo::test
