#pragma once
// A folder of the fuzz process's own for the files a target writes on every
// input. It lies in memory (/dev/shm) where there is one: on a disk file
// system, a file truncated and written again is flushed on every close,
// which would make the disk, not the code, the measure of a run. Removed at
// exit.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

inline std::string scratchFolder() {
    // Never freed: the exit handler needs it after static objects are gone.
    static const std::string* folder = [] {
        auto* path = new std::string((access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                     std::string("/tov-fuzz-XXXXXX"));
        if (!mkdtemp(path->data()))
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
        return path;
    }();
    return *folder;
}
