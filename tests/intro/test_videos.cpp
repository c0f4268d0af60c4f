/*
 * Makes the test videos on demand, either by running ffmpeg or by damaging a finished Cinepak
 * file, and keeps them for later runs. TestVideoPath is the way in: it returns a file that exists,
 * or has Make write a new one and renames it into place. For the two damaged videos Make calls
 * back into TestVideoPath, so their source is made first. Only a file's existence is checked, so
 * after a change to a recipe the old file must be deleted by hand.
 */
#include "tests/intro/test_videos.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace vumo::test {
namespace {

namespace fs = std::filesystem;

const fs::path kDir = VUMO_TEST_VIDEO_DIR;

// Left half blue, right half red, at 10 frames per second for 2 seconds.
const std::string kPicture = "-f lavfi -i color=c=red:size=320x120:rate=10:duration=2 ";
// An output option, so it has to follow every input, the sine tone's included. The trailing space
// matters because further arguments are appended directly.
const std::string kHalves = "-vf drawbox=x=0:y=0:w=160:h=120:color=blue:t=fill ";

void RunFfmpeg(const std::string& args, const fs::path& out) {
    // The format is named because ffmpeg cannot tell it from a name ending in .part; -y overwrites
    // a leftover part file.
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args +
                                " -f avi '" + out.string() + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

std::vector<char> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void Make(TestVideo video, const fs::path& out) {
    switch (video) {
        case TestVideo::kCinepakWithSound:
            RunFfmpeg(kPicture + "-f lavfi -i sine=frequency=440:duration=2:sample_rate=22050 " +
                          kHalves + "-c:v cinepak -c:a pcm_s16le -shortest",
                      out);
            return;
        case TestVideo::kMsVideo1:
            RunFfmpeg(kPicture + kHalves + "-c:v msvideo1", out);
            return;
        case TestVideo::kMjpeg:
            RunFfmpeg(kPicture + kHalves + "-c:v mjpeg -q:v 3", out);
            return;
        case TestVideo::kPalettized:
            RunFfmpeg(kPicture + kHalves + "-c:v rawvideo -pix_fmt pal8", out);
            return;
        case TestVideo::kTruncated: {
            std::vector<char> bytes = ReadAll(TestVideoPath(TestVideo::kCinepakWithSound));
            // Integer division: 50,003 bytes are cut to 10,000, all from the start of the file,
            // where the AVI headers are.
            bytes.resize(bytes.size() / 5);
            WriteAll(out, bytes);
            return;
        }
        case TestVideo::kCorrupt: {
            std::vector<char> bytes = ReadAll(TestVideoPath(TestVideo::kCinepakWithSound));
            // The fixed seed gives the same damage on every run. Of 90,000 bytes, 30,000 to 59,999
            // are overwritten; the first and last thirds stay intact.
            std::mt19937 noise(12345);
            for (size_t i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i) {
                bytes[i] = static_cast<char>(noise());
            }
            WriteAll(out, bytes);
            return;
        }
        case TestVideo::kEmpty:
            WriteAll(out, {});
            return;
        case TestVideo::kLong:
            RunFfmpeg("-f lavfi -i color=c=red:size=320x120:rate=5:duration=30 " + kHalves +
                          "-c:v mjpeg -q:v 5",
                      out);
            return;
    }
}

}  // namespace

// The names serve as file names and as googletest parameter names, so they must be unique and hold
// only letters, digits and underscores.
const char* TestVideoName(TestVideo video) {
    switch (video) {
        case TestVideo::kCinepakWithSound:
            return "cinepak_pcm";
        case TestVideo::kMsVideo1:
            return "msvideo1";
        case TestVideo::kMjpeg:
            return "mjpeg";
        case TestVideo::kPalettized:
            return "pal8";
        case TestVideo::kTruncated:
            return "truncated";
        case TestVideo::kCorrupt:
            return "corrupt";
        case TestVideo::kEmpty:
            return "empty";
        case TestVideo::kLong:
            return "long";
    }
    return "unknown";
}

fs::path TestVideoPath(TestVideo video) {
    const fs::path path = kDir / (std::string(TestVideoName(video)) + ".avi");
    if (fs::exists(path)) return path;
    fs::create_directories(kDir);
    // Tests run in parallel: make the file under a name of our own, then move it in place.
    const fs::path part =
        kDir / (std::string(TestVideoName(video)) + "." + std::to_string(getpid()) + ".part");
    Make(video, part);
    // If Make throws, this is not reached, so no broken file takes the final name and the next
    // call tries again.
    fs::rename(part, path);
    return path;
}

}  // namespace vumo::test
