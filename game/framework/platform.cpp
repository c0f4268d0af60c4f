// What both platforms share: the choice between them, the one platform of a run, the quit
// signals and the key identifiers of control characters.

#include "platform.h"

#include <signal.h>

#include <cstdlib>
#include <iostream>

#include "script.h"

namespace vumo {
namespace {

volatile sig_atomic_t g_quitSignalled = 0;

extern "C" void OnQuitSignal(int /*signal*/) {
    g_quitSignalled = 1;
}

std::unique_ptr<Platform>& ThePlatform() {
    static std::unique_ptr<Platform> platform;
    return platform;
}

}  // namespace

KeyId KeyIdOfCode(uint32_t code) {
    switch (code) {
        case 27:
            return KeyId::kEscape;
        case 13:
            return KeyId::kReturn;
        case 8:
            return KeyId::kBackspace;
        case 9:
            return KeyId::kTab;
        default:
            return KeyId::kCharacter;
    }
}

bool HeadlessRequested() {
    const char* script = std::getenv("VUMO_SCRIPT");
    return script != nullptr && script[0] != '\0';
}

Platform& ActivePlatform() {
    std::unique_ptr<Platform>& platform = ThePlatform();
    if (!platform) {
        Script* script = HeadlessRequested() ? ActiveScript() : nullptr;
        platform = script != nullptr ? MakeHeadlessPlatform(*script) : MakeSdlPlatform();
    }
    return *platform;
}

void ReleasePlatform() {
    ThePlatform().reset();
}

void ShowPlatformErrorBox(const std::string& message) {
    try {
        ActivePlatform().ShowErrorBox(message);
    } catch (const ScriptError&) {
        std::cerr << "Error: " << message << std::endl;  // no platform without its script
    }
}

void CatchQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    action.sa_flags = SA_RESTART;  // reads and waits carry on; the loops look at the flag
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool QuitSignalled() {
    return g_quitSignalled != 0;
}

}  // namespace vumo
