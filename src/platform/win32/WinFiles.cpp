/*
 * Answers folder and file queries with POSIX calls and turns the results into Windows-style
 * values. Most paths first go through resolveInHeldFolder, which yields a folder descriptor and a
 * name for the *at calls; the current-folder calls and readProgramPath do without it. A search
 * either looks up one plain name or reads a folder until a wildcard matches. The copy reads
 * through one descriptor and writes through another that openOwnFile provides, each closed by its
 * guard on an early return.
 */
#include "platform/win32/WinFiles.h"

#include "platform/win32/WinDataFolder.h"
#include "platform/win32/WinFileIO.h"
#include "platform/win32/WinHandle.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// stat, through the held data folder for a path inside it.
bool statAt(const std::string& path, struct stat* info) {
    const AtPath at = resolveInHeldFolder(path);
    return ::fstatat(at.dirFd, at.name.c_str(), info, 0) == 0;
}

// Links are followed, so a link to a folder counts as a folder; a failed lookup counts as none.
bool isDirectory(const std::string& path) {
    struct stat info;
    return statAt(path, &info) && S_ISDIR(info.st_mode);
}

// Windows wildcards: '*' matches any run of characters, '?' any one.
bool matchesWildcards(const char* pattern, const char* name) {
    // star is the last '*' passed and resume the place in name where its run currently ends, so a
    // mismatch needs to go back only to that star.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star) {
            // The star swallows one more character and the rest is tried again: with "*ab" on
            // "aab", 'b' fails against the second 'a', resume moves to index 1, and "ab" then
            // matches.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over once the name is used up match the empty run; any other leftover means no
    // match.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// A null findData is allowed, so a caller can ask only whether something matches.
void fillFindData(WIN32_FIND_DATAA* findData, const std::string& path, const std::string& name) {
    if (!findData)
        return;
    findData->dwFileAttributes = isDirectory(path) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // At most 259 bytes are copied, which leaves room for the NUL.
    std::size_t n = std::min<std::size_t>(name.size(), sizeof findData->cFileName - 1);
    std::memcpy(findData->cFileName, name.data(), n);
    findData->cFileName[n] = '\0';
}

// The search handle holds nothing beyond the first match, which the caller
// already has.
struct FindHandle : WinHandle {};

class DirectoryStream {
public:
    explicit DirectoryStream(const std::string& path) {
        const AtPath at = resolveInHeldFolder(path);
        int fd = ::openat(at.dirFd, at.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
        // fdopendir takes the descriptor over only on success, and closedir then closes it; after
        // a failure it must be closed here.
        if (fd >= 0 && !dir)
            ::close(fd);
    }
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;
    ~DirectoryStream() {
        if (dir)
            ::closedir(dir);
    }
    DIR* dir;
};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    // Hands the descriptor to the caller and leaves -1 behind, so the destructor does not close it
    // a second time.
    int release() {
        int kept = fd;
        fd = -1;
        return kept;
    }
    int fd;
};
} // namespace

DWORD GetFileAttributesA(const char* path) {
    struct stat info;
    if (!path || !statAt(path, &info))
        return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

HANDLE FindFirstFileA(const char* fileName, WIN32_FIND_DATAA* findData) {
    if (!fileName || !*fileName)
        return INVALID_HANDLE_VALUE;
    const std::string path = fileName;
    const std::size_t slash = path.find_last_of('/');
    // Splits at the last slash: "a/b*" searches "a" for "b*", "/b*" searches "/", and "b*"
    // searches the current folder.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
    // A plain name needs one lookup and no reading of the folder.
    if (pattern.find_first_of("*?") == std::string::npos) {
        struct stat info;
        if (!statAt(path, &info))
            return INVALID_HANDLE_VALUE;
        fillFindData(findData, path, pattern);
        return new FindHandle;
    }
    DirectoryStream entries(folder);
    if (!entries.dir)
        return INVALID_HANDLE_VALUE;
    // Entries come in the folder's own order, unsorted, so with several matches the first one read
    // is reported.
    while (const dirent* entry = ::readdir(entries.dir)) {
        if (matchesWildcards(pattern.c_str(), entry->d_name)) {
            fillFindData(findData, folder + "/" + entry->d_name, entry->d_name);
            return new FindHandle;
        }
    }
    return INVALID_HANDLE_VALUE;
}

BOOL FindClose(HANDLE findFile) { return CloseHandle(findFile); }

BOOL CopyFileA(const char* existingPath, const char* newPath, BOOL failIfExists) {
    if (!existingPath || !newPath)
        return FALSE;
    const AtPath source = resolveInHeldFolder(existingPath);
    FileDescriptor from(::openat(source.dirFd, source.name.c_str(), O_RDONLY | O_CLOEXEC));
    if (from.fd < 0)
        return FALSE;
    // Checked on the open descriptor, so the file tested is the very one read below.
    struct stat info;
    if (::fstat(from.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return FALSE;
    FileDescriptor to(openOwnFile(newPath, failIfExists ? OwnWrite::Exclusive : OwnWrite::Truncate, true));
    if (to.fd < 0)
        return FALSE;
    std::vector<char> buffer(65536);
    for (;;) {
        ssize_t got = ::read(from.fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return FALSE;
        if (got == 0)
            break;
        // write may take less than asked: if 40000 of 65536 bytes go out, the next round sends the
        // remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(to.fd, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return FALSE;
            done += put;
        }
    }
    // Closed by hand because close can still report a write error, which the destructor would
    // drop.
    return ::close(to.release()) == 0 ? TRUE : FALSE;
}

BOOL DeleteFileA(const char* path) {
    // unlink refuses folders by itself on Linux; the check keeps that
    // promise where it would not.
    struct stat info;
    if (!path)
        return FALSE;
    const AtPath at = resolveInHeldFolder(path);
    // The link itself is examined, so a link to a folder passes this check and is removed as a
    // link.
    if (::fstatat(at.dirFd, at.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode))
        return FALSE;
    return ::unlinkat(at.dirFd, at.name.c_str(), 0) == 0 ? TRUE : FALSE;
}

BOOL SetCurrentDirectoryA(const char* path) { return path && ::chdir(path) == 0 ? TRUE : FALSE; }

DWORD GetCurrentDirectoryA(DWORD size, char* buffer) {
    // size must cover the NUL too; getcwd fails rather than cutting the path short.
    if (!buffer || size == 0 || !::getcwd(buffer, size))
        return 0;
    return static_cast<DWORD>(std::strlen(buffer));
}

std::string readProgramPath() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return "";
        // readlink adds no NUL and cuts silently, so a result that fills the buffer may be
        // incomplete: 4095 bytes are accepted at first, 4096 cause another try with twice the
        // room, up to 1 MiB.
        if (static_cast<size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(length));
        if (buffer.size() >= (1u << 20))
            return "";
        buffer.resize(buffer.size() * 2);
    }
}
