#pragma once
// What the desktop's own libraries would otherwise do to the program: Xlib ends a process whose
// display went away through exit(), whose handlers then talk to the dead connection and hang;
// ALSA writes its own errors to standard error on every start without a sound card.

#include <string>

namespace vumo {

// From now on a lost display connection ends the program at once with exit code 1 and one line
// on standard error. Safe to call more than once.
void EndOnLostDisplay();

// From now on ALSA keeps its own error lines to itself; the platform says what matters once.
void QuietenSoundLibrary();

// From now on a write beyond the file size limit (ulimit -f) fails with EFBIG, which the writer
// reports, instead of ending the program with SIGXFSZ in the middle of a save.
void IgnoreFileSizeSignal();

// Ends every child process of this one (the desktop's error box runs in one): used when a quit
// signal arrives while the program waits for such a child.
void EndChildProcesses();

}  // namespace vumo
