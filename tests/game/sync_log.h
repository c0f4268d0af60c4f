#pragma once
// What reaches the disk in which order: the test binary is linked with the system's fsync and
// rename wrapped (-Wl,--wrap=fsync,--wrap=rename), and while a SyncLog lives each call is noted
// as "fsync <path of the descriptor>" or "rename <from> <to>", then done as ever.

#include <string>
#include <vector>

namespace vumo::testing {

class SyncLog {
  public:
    SyncLog();
    ~SyncLog();
    SyncLog(const SyncLog&) = delete;
    SyncLog& operator=(const SyncLog&) = delete;

    std::vector<std::string> events;
};

}  // namespace vumo::testing
