/*
 * Keeps the list of paths whose latest reported save failed, from which exitStatus gets the
 * program's exit code. A save ends in endSave: an empty reason strikes the path off, any other is
 * logged, printed on standard error and listed.
 */
#include "engine/core/storage/LostFiles.h"

#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/Logger.h"

#include <algorithm>
#include <cstdio>

namespace {
std::vector<std::string> unsavedPaths;
} // namespace

void LostFiles::report(const char* function, const std::string& line) {
    logEvent(function, line);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void LostFiles::saveFailed(const char* function, const std::string& path, const std::string& line) {
    report(function, line);
    // Removing the path first keeps it listed once, however often its save fails.
    saved(path);
    unsavedPaths.push_back(path);
}

void LostFiles::saved(const std::string& path) {
    unsavedPaths.erase(std::remove(unsavedPaths.begin(), unsavedPaths.end(), path), unsavedPaths.end());
}

bool LostFiles::endSave(const char* function, const std::string& path, const std::string& lead,
                        const std::string& why) {
    if (why.empty()) {
        saved(path);
        return true;
    }
    saveFailed(function, path, lead + ": " + why + ". " + DiskFile::afterFailedReplace(path));
    return false;
}

const std::vector<std::string>& LostFiles::unsaved() { return unsavedPaths; }

// A failure followed by a good save of the same path gives 0 again.
int LostFiles::exitStatus() { return unsavedPaths.empty() ? 0 : SAVE_FAILED_STATUS; }
