#include "system_hooks.h"

#include <X11/Xlib.h>
#include <alsa/asoundlib.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace vumo {
namespace {

// The process that set the handler. SDL shows an error box from a forked child, which has the
// handler too and loses its own connection with the display: the program itself says so, once.
pid_t g_displayOwner = 0;

// Xlib calls this when the connection breaks and ends the process itself if it returns. Nothing
// of the program may run after it: exit handlers and destructors would talk to the connection
// that is gone, so only what is safe in any state is done here.
extern "C" int OnLostDisplay(Display* /*display*/) {
    static constexpr char kLine[] = "vumo: the connection to the display was lost\n";
    if (getpid() == g_displayOwner) {
        const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
        (void)written;  // nothing more can be done about a failed write here
    }
    _exit(1);
}

extern "C" void IgnoreSoundLibraryError(const char* /*file*/, int /*line*/,
                                        const char* /*function*/, int /*error*/,
                                        const char* /*format*/, ...) {}

// The parent of process pid as /proc/pid/stat gives it: the field after the command, which is
// in parentheses and may itself hold blanks and parentheses.
pid_t ParentOf(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    if (close == std::string::npos || close + 4 > text.size()) return -1;
    // ") S 1234 ...": the state, then the parent.
    return static_cast<pid_t>(std::strtol(text.c_str() + close + 4, nullptr, 10));
}

}  // namespace

void EndOnLostDisplay() {
    g_displayOwner = getpid();
    XSetIOErrorHandler(OnLostDisplay);
}

void QuietenSoundLibrary() {
    snd_lib_error_set_handler(IgnoreSoundLibraryError);
}

void IgnoreFileSizeSignal() {
    signal(SIGXFSZ, SIG_IGN);
}

void EndChildProcesses() {
    const pid_t self = getpid();
    std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), &closedir);
    if (!proc) return;
    while (const dirent* entry = readdir(proc.get())) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A child shares the program's signal handlers, so SIGTERM would only set its flag.
        if (ParentOf(name) == self) kill(static_cast<pid_t>(std::stol(name)), SIGKILL);
    }
}

}  // namespace vumo
