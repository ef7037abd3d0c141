#include "platform/win32/WinFileIO.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name mkostemp gives a fresh file: the path, this, and six characters
// of [A-Za-z0-9] in place of the X's.
constexpr char REPLACEMENT_SUFFIX[] = ".tmp-XXXXXX";
constexpr std::size_t UNIQUE_PART = 6;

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
    std::string temporary = std::string(path) + REPLACEMENT_SUFFIX;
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

int openOwnFile(const char* path, OwnWrite how, bool bPrivate) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    if (how == OwnWrite::Exclusive)
        flags |= O_EXCL;
    if (how == OwnWrite::Append)
        flags |= O_APPEND;
    int fd = ::open(path, flags, bPrivate ? 0600 : 0666);
    if (fd < 0)
        return -1;
    struct stat st {};
    const bool bStat = ::fstat(fd, &st) == 0;
    if (!bStat || !S_ISREG(st.st_mode)) {
        int error = bStat ? EINVAL : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    int status = ::fcntl(fd, F_GETFL);
    if ((status >= 0 && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) ||
        (how == OwnWrite::Truncate && ::ftruncate(fd, 0) != 0)) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::FILE* openOwnFileForWriting(const char* path, OwnWrite how, bool bPrivate) {
    int fd = openOwnFile(path, how, bPrivate);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, how == OwnWrite::Append ? "ab" : "wb");
    if (!f) {
        int error = errno;
        ::close(fd);
        errno = error;
    }
    return f;
}

std::vector<std::string> removeReplacementLeftovers(const std::string& folder,
                                                    const std::vector<std::string>& names) {
    std::vector<std::string> removed;
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return removed;
    DIR* entries = ::fdopendir(folderFd);
    if (!entries) {
        ::close(folderFd);
        return removed;
    }
    const std::size_t stem = sizeof REPLACEMENT_SUFFIX - 1 - UNIQUE_PART;
    auto isLeftover = [&](const std::string& entry) {
        for (const std::string& name : names) {
            if (entry.size() != name.size() + stem + UNIQUE_PART ||
                entry.compare(0, name.size() + stem, name + std::string(REPLACEMENT_SUFFIX, stem)) != 0)
                continue;
            bool bUnique = true;
            for (std::size_t i = name.size() + stem; i < entry.size(); ++i)
                bUnique = bUnique && ((entry[i] >= '0' && entry[i] <= '9') || (entry[i] >= 'A' && entry[i] <= 'Z') ||
                                      (entry[i] >= 'a' && entry[i] <= 'z'));
            if (bUnique)
                return true;
        }
        return false;
    };
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (!isLeftover(name))
            continue;
        struct stat st {};
        if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (::unlinkat(folderFd, name.c_str(), 0) == 0)
            removed.push_back(name);
    }
    ::closedir(entries);
    return removed;
}
