#include "platform/win32/WinFileIO.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The stream of a descriptor opened non-blocking, once it proved a regular
// file; null (and the descriptor closed) otherwise.
std::FILE* regularStream(int fd, std::int64_t* pSize, bool* pRegular) {
    struct stat st {};
    *pRegular = false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    *pRegular = true;
    // O_NONBLOCK kept a FIFO from blocking the open; it has no effect on the
    // regular files that get here.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    if (pSize)
        *pSize = static_cast<std::int64_t>(st.st_size);
    return f;
}

bool writeAll(int fd, const void* data, std::size_t count) {
    const char* at = static_cast<const char*>(data);
    while (count > 0) {
        ssize_t written = ::write(fd, at, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        at += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

void syncFolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Some file systems cannot sync a folder; the rename has happened either way.
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::FILE* openRegularFileForReading(const char* path, std::int64_t* pSize) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    bool bRegular = false;
    return regularStream(fd, pSize, &bRegular);
}

std::FILE* openOwnFileForReading(const char* path, std::int64_t* pSize, FileOpenState* pState, int* pError) {
    *pError = 0;
    struct stat st {};
    if (::lstat(path, &st) != 0) {
        *pError = errno;
        *pState = errno == ENOENT ? FileOpenState::Missing : FileOpenState::Failed;
        return nullptr;
    }
    if (S_ISLNK(st.st_mode)) {
        *pState = FileOpenState::SymbolicLink;
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        *pState = FileOpenState::NotRegular;
        return nullptr;
    }
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        *pError = errno;
        // Replaced between the two looks: say what it is now.
        *pState = errno == ELOOP ? FileOpenState::SymbolicLink
                  : errno == ENOENT ? FileOpenState::Missing
                                    : FileOpenState::Failed;
        return nullptr;
    }
    bool bRegular = false;
    std::FILE* f = regularStream(fd, pSize, &bRegular);
    *pError = f || !bRegular ? 0 : errno;
    *pState = f ? FileOpenState::Opened : bRegular ? FileOpenState::Failed : FileOpenState::NotRegular;
    return f;
}

bool replaceFileContents(const char* path, const void* data, std::size_t count, int* pError) {
    std::string temporary = std::string(path) + ".tmp-XXXXXX";
    // mkostemp creates with O_CREAT | O_EXCL and mode 0600, so a link or
    // file planted at the name it picks makes it pick another.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *pError = errno;
        return false;
    }
    bool ok = writeAll(fd, data, count) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), path) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        *pError = error;
        return false;
    }
    syncFolderOf(path);
    *pError = 0;
    return true;
}

bool renameWithoutReplacing(const char* from, const char* to, int* pError) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        *pError = 0;
        return true;
    }
    *pError = errno;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: look first, then rename.
    struct stat st {};
    if (::lstat(to, &st) == 0) {
        *pError = EEXIST;
        return false;
    }
    if (::rename(from, to) != 0) {
        *pError = errno;
        return false;
    }
    *pError = 0;
    return true;
}
