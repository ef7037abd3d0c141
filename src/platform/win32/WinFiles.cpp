#include "platform/win32/WinFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
bool isDirectory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p with mode 0700 for the levels that are missing.
bool makeAllLevels(const std::string& path) {
    if (path.empty())
        return false;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        std::string level = path.substr(0, i);
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return isDirectory(path);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    int release() {
        int kept = fd;
        fd = -1;
        return kept;
    }
    int fd;
};
} // namespace

BOOL SHGetSpecialFolderPathA(HWND /*owner*/, char* path, DWORD size, int csidl, BOOL create) {
    if (!path || size == 0 || csidl != CSIDL_COMMON_APPDATA)
        return FALSE;
    std::string folder;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/') {
        folder = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] == '\0')
            return FALSE;
        folder = std::string(home) + "/.local/share";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.size() + 1 > size)
        return FALSE;
    if (create ? !makeAllLevels(folder) : !isDirectory(folder))
        return FALSE;
    std::memcpy(path, folder.c_str(), folder.size() + 1);
    return TRUE;
}

BOOL CreateDirectoryA(const char* path, void* securityAttributes) {
    if (!path || securityAttributes)
        return FALSE;
    return ::mkdir(path, 0700) == 0 ? TRUE : FALSE;
}

DWORD GetFileAttributesA(const char* path) {
    struct stat info;
    if (!path || ::stat(path, &info) != 0)
        return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

BOOL CopyFileA(const char* existingPath, const char* newPath, BOOL failIfExists) {
    if (!existingPath || !newPath)
        return FALSE;
    FileDescriptor from(::open(existingPath, O_RDONLY | O_CLOEXEC));
    if (from.fd < 0)
        return FALSE;
    struct stat info;
    if (::fstat(from.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return FALSE;
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    FileDescriptor to(::open(newPath, flags, 0600));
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
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(to.fd, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return FALSE;
            done += put;
        }
    }
    return ::close(to.release()) == 0 ? TRUE : FALSE;
}

BOOL SetCurrentDirectoryA(const char* path) { return path && ::chdir(path) == 0 ? TRUE : FALSE; }

DWORD GetCurrentDirectoryA(DWORD size, char* buffer) {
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
        if (static_cast<size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(length));
        if (buffer.size() >= (1u << 20))
            return "";
        buffer.resize(buffer.size() * 2);
    }
}
