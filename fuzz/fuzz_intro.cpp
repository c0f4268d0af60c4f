// Arbitrary bytes as the intro video: open, demux and decode every stream the player takes, and
// scale every picture into the panel, as the intro does. Broken files must end cleanly, within
// a bounded number of steps.

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavutil/log.h>
}

#include "app/intro/video_player.h"
#include "fuzz_support.h"

namespace {
// Far more decode steps than a small input can hold frames; running past it is a hang.
constexpr int kMaxSteps = 100000;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vumo::fuzz::MemoryFile file;
    const std::string& path = file.Write(data, size);
    std::optional<vumo::VideoPlayer> player =
        vumo::OpenVideo(path, vumo::AudioOutputFormat{22050, 2});
    if (!player) return 0;
    for (int step = 0;; ++step) {
        if (step == kMaxSteps) vumo::fuzz::Fail("decoding does not end");
        const vumo::DecodeResult r = vumo::DecodeNext(*player);
        if (r == vumo::DecodeResult::kEnd) break;
        if (r == vumo::DecodeResult::kVideoFrame) {
            vumo::ConvertPicture(*player);
            if (player->panel.size() !=
                static_cast<size_t>(vumo::kPanelWidth) * vumo::kPanelHeight) {
                vumo::fuzz::Fail("panel lost its size");
            }
        } else if (vumo::DecodedAudio(*player).size() > player->audioBuffer.size()) {
            vumo::fuzz::Fail("more sound than the buffer holds");
        }
    }
    return 0;
}
