/*
 * Makes private folders and replaces files in one step, so that a reader sees either the old
 * content or the new. write opens the folder once and works relative to that descriptor, so the
 * create, the rename and the clean-up all act in the same folder even if its path changes
 * meanwhile.
 */
#include "server/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// A name no other writer picks: the target's with a random suffix.
std::string temporaryName(const std::string& name) {
    // One generator per thread, so that threads need no lock.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    // The suffix takes 5 characters, 16 hex digits and the closing zero: 22 of the 24 bytes.
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".tmp-%016llx", static_cast<unsigned long long>(random()));
    return "." + name + suffix;
}

// Owns a descriptor and closes it on every return path. It is not copyable, as two owners would
// close it twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0)
            close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

} // namespace

bool SafeFile::makeFolder(const std::string& folder, std::string& error) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = reason("cannot make " + folder);
        return false;
    }
    struct stat status {};
    // lstat does not follow a link, so a link to a folder is refused too.
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        error = folder + " is not a folder";
        return false;
    }
    return true;
}

bool SafeFile::write(const std::string& folder, const std::string& name, std::string_view bytes,
                     std::string& error) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        error = "not a plain file name: " + name;
        return false;
    }
    Descriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.fd < 0) {
        error = reason("cannot open " + folder);
        return false;
    }
    const std::string temporary = temporaryName(name);
    Descriptor file(openat(dir.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.fd < 0) {
        error = reason("cannot create " + folder + "/" + temporary);
        return false;
    }
    bool bOk = true;
    for (std::size_t done = 0; bOk && done < bytes.size();) {
        // write may take only part of the bytes, so the loop goes on from done.
        const ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        bOk = n > 0;
        if (bOk)
            done += static_cast<std::size_t>(n);
    }
    // Synced before the rename, or a crash could leave the new name on incomplete content.
    if (!bOk || fsync(file.fd) != 0) {
        error = reason("cannot write " + folder + "/" + temporary);
        unlinkat(dir.fd, temporary.c_str(), 0);
        return false;
    }
    if (renameat(dir.fd, temporary.c_str(), dir.fd, name.c_str()) != 0) {
        error = reason("cannot rename " + temporary + " to " + name);
        unlinkat(dir.fd, temporary.c_str(), 0);
        return false;
    }
    // The rename is a change to the folder, which needs a sync of its own.
    if (fsync(dir.fd) != 0) {
        error = reason("cannot sync " + folder);
        return false;
    }
    return true;
}
