#pragma once
// What the game asks of the program around it besides the screen: the sounds it plays, the
// error boxes it shows and the warnings it gives (the one way the game tells the player of a
// failure it recovers from, beside its status line). The program gives it the platform's
// (PlatformHost); a test gives it one that keeps what it was asked, so that puzzle play runs
// in-process and is heard.

#include <string>

#include "game/sounds.h"
#include "platform/platform.h"

namespace vumo {

class GameHost {
  public:
    virtual ~GameHost() = default;

    // Queues the sound after whatever still plays.
    virtual void Play(Sound sound) = 0;
    // Returns once the player has closed the box.
    virtual void ShowErrorBox(const std::string& message) = 0;
    // A failure the game goes on after (progress that cannot be kept, a missing font): one line.
    virtual void Warn(const std::string& message) = 0;
};

// Sounds on the platform's sound output, converted to the format it was first opened with (the
// intro's film opens it first; without the film's sound the first game sound opens it, in one
// attempt only); none where there is no output. Boxes are the platform's; warnings go to standard
// error, a line each.
class PlatformHost final : public GameHost {
  public:
    explicit PlatformHost(Platform& platform) : platform_(platform) {}

    void Play(Sound sound) override;
    void ShowErrorBox(const std::string& message) override;
    void Warn(const std::string& message) override;

  private:
    Platform& platform_;
    bool soundTried_ = false;  // the output has been looked for
};

}  // namespace vumo
