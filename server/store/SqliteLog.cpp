#include "server/store/SqliteLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SqliteLog::~SqliteLog() {
    if (fd >= 0)
        close(fd);
}

void SqliteLog::open(const std::string& logPath) {
    path = logPath;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

std::string SqliteLog::sync() {
    // A log gone from its name would not be read back at the next start,
    // whatever its frames: that is a failure, not a sync.
    struct stat named {};
    if (stat(path.c_str(), &named) != 0)
        return path + ": " + std::strerror(errno);
    struct stat held {};
    if (fd < 0 || fstat(fd, &held) != 0 || held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
        if (fd >= 0)
            close(fd);
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0 || fdatasync(fd) != 0)
        return path + ": " + std::strerror(errno);
    return "";
}
