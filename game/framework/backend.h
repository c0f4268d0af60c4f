#pragma once
// The contract between the framework's front (framework.cpp) and one platform backend.
// framework.cpp owns the records, the surfaces and the callbacks; a backend only opens the
// display, runs the loop and puts finished pictures on the screen.

#include <memory>
#include <span>
#include <string>

#include "framework.h"

namespace vumo {

// What the main loop drives. exitRequested turns true when GM_exit is called.
struct LoopCallbacks {
    const GMDrawFunc* draw = nullptr;
    const GMGameLogicFunc* logic = nullptr;
    const GMKeyDownFunc* keyDown = nullptr;
    const GMStatsFunc* stats = nullptr;
    const bool* exitRequested = nullptr;
    const uint64_t* frameCount = nullptr;  // GM_swapBuffers calls so far
};

class Backend {
  public:
    virtual ~Backend() = default;

    // Starts the platform. False with MGL_result's code and text set on failure.
    virtual bool Init(const std::string& title, std::string& error) = 0;
    virtual bool HasMode(int32_t xRes, int32_t yRes, int32_t bits) = 0;
    // Opens the 800x600 display. False with an explanation on failure.
    virtual bool OpenDisplay(std::string& error) = 0;
    // Returns once exitRequested is true, the window is closed, or the script is done.
    virtual void MainLoop(const LoopCallbacks& callbacks) = 0;
    // Shows a finished 800x600 picture (the display context's pixels).
    virtual void Present(const MGLDC& display) = 0;
    virtual void ShowErrorBox(const std::string& message) = 0;
    // Queues a game sound; a backend without sound drops it.
    virtual void QueueSound(std::span<const int16_t> /*samples*/) {}
};

std::unique_ptr<Backend> MakeSdlBackend();
std::unique_ptr<Backend> MakeHeadlessBackend();

}  // namespace vumo

namespace vumo {

// The two error boxes, usable with or without a running backend.
void ShowSdlErrorBox(const std::string& message);
void ShowHeadlessErrorBox(const std::string& message);

}  // namespace vumo
