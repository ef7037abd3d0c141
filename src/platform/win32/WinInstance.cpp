#include "platform/win32/WinInstance.h"

#include "platform/win32/WinDataFolder.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

int lockFile = -1;
int listenSocket = -1;
// The socket's folder (a descriptor of its own) and name, to remove it at exit.
int socketFolder = -1;
std::string socketName;

constexpr char CLOSE_REQUEST[] = "close";
constexpr char RAISE_REQUEST[] = "raise";
static_assert(sizeof CLOSE_REQUEST == sizeof RAISE_REQUEST);
constexpr std::size_t REQUEST_LENGTH = sizeof CLOSE_REQUEST - 1;
// A peer that connected but has not sent its request yet is kept this long,
// and at most this many at once; older ones are dropped.
constexpr long PENDING_MILLISECONDS = 2000;
constexpr size_t MAX_PENDING = 8;

struct Pending {
    int connection;
    long since;
};
std::vector<Pending> pending;

long nowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string joined(const std::string& folder, const std::string& name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + name;
}

// A descriptor of folder for the *at calls: the held data folder's when
// folder is it, else one of its own (closed with the object).
class Folder {
public:
    explicit Folder(const std::string& path) {
        const AtPath at = resolveInHeldFolder(path);
        if (at.dirFd != AT_FDCWD && at.name == ".") {
            fd = at.dirFd;
            return;
        }
        fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        bOwned = fd >= 0;
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        if (bOwned)
            close(fd);
    }
    int fd = -1;

private:
    bool bOwned = false;
};

// The address of a socket by its short name in the current folder.
bool shortAddress(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    return true;
}

// bind or connect (call) by the socket's short name, with folder made the
// current folder for the call only: no path above the folder is looked at,
// and the program's own current folder is back before this returns.
bool inFolder(int folder, const std::string& name, int s, int (*call)(int, const sockaddr*, socklen_t)) {
    sockaddr_un address;
    if (!shortAddress(name, address))
        return false;
    int back = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (back < 0)
        return false;
    bool ok = false;
    if (fchdir(folder) == 0) {
        ok = call(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        const int error = errno;
        // The archive and every relative path of the program depend on it.
        if (fchdir(back) != 0)
            std::abort();
        errno = error;
    }
    close(back);
    return ok;
}

int bindCall(int s, const sockaddr* address, socklen_t size) { return bind(s, address, size); }
int connectCall(int s, const sockaddr* address, socklen_t size) { return connect(s, address, size); }

bool peerIsSameUser(int connection, long* pProcess = nullptr) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    if (pProcess)
        *pProcess = credentials.pid;
    return credentials.uid == getuid();
}

// Reads what the peer has sent so far without waiting.
StopRequest readRequest(int connection) {
    char request[REQUEST_LENGTH] = {};
    ssize_t got = recv(connection, request, sizeof request, MSG_DONTWAIT | MSG_PEEK);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return StopRequest::NotYet;
    if (got <= 0)
        return StopRequest::Refused;
    return classifyStopRequest(request, static_cast<size_t>(got));
}

void postQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void bindStopChannel(int folder, const std::string& name) {
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return;
    // Only the lock's holder gets here, so whatever lies at the name is a
    // leftover of an earlier copy (or was put there by this user).
    unlinkat(folder, name.c_str(), 0);
    int kept = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (kept >= 0 && inFolder(folder, name, s, bindCall) && listen(s, 8) == 0) {
        listenSocket = s;
        socketFolder = kept;
        socketName = name;
        return;
    }
    if (kept >= 0)
        close(kept);
    close(s);
}

void writeProcessId(int fd) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
    // Only a word for the next start's message: a failure changes nothing.
    if (ftruncate(fd, 0) == 0 && pwrite(fd, text, static_cast<size_t>(length), 0) < 0)
        return;
}

} // namespace

StopRequest classifyStopRequest(const char* received, size_t count) {
    count = std::min(count, REQUEST_LENGTH);
    if (count == 0)
        return StopRequest::Refused;
    for (const auto& [word, request] : {std::pair{CLOSE_REQUEST, StopRequest::Close},
                                        std::pair{RAISE_REQUEST, StopRequest::Raise}})
        if (std::memcmp(received, word, count) == 0)
            return count == REQUEST_LENGTH ? request : StopRequest::NotYet;
    return StopRequest::Refused;
}

bool acquireSingleInstance(const std::string& folder, const char* programName, std::string* pRefusal) {
    if (pRefusal)
        pRefusal->clear();
    if (lockFile >= 0)
        return true;
    const std::string name = std::string(programName) + ".lock";
    const std::string path = joined(folder, name);
    auto refuse = [&](const std::string& reason) {
        if (pRefusal)
            *pRefusal = "The lock file " + path + " cannot be used: " + reason + ".";
        return false;
    };
    Folder at(folder);
    if (at.fd < 0)
        return true;
    int fd = openat(at.fd, name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        // Something is there that this user may not open: not a lock of
        // this user's copies, so not a sign that one runs.
        struct stat info {};
        if (fstatat(at.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return true;
        if (S_ISLNK(info.st_mode))
            return refuse("it is a symbolic link");
        if (info.st_uid != geteuid())
            return refuse("it belongs to another user (user id " + std::to_string(info.st_uid) + ")");
        if (!S_ISREG(info.st_mode))
            return refuse("it is not a regular file");
        return true;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        const bool bRegular = S_ISREG(info.st_mode);
        const unsigned owner = info.st_uid;
        close(fd);
        return refuse(!bRegular ? std::string("it is not a regular file")
                                : "it belongs to another user (user id " + std::to_string(owner) + ")");
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        bool bTaken = errno == EWOULDBLOCK;
        close(fd);
        return !bTaken;
    }
    lockFile = fd;
    writeProcessId(fd);
    bindStopChannel(at.fd, std::string(programName) + ".sock");
    return true;
}

bool postToRunningInstance(const std::string& folder, const char* programName, InstanceRequest request,
                           long* pProcess, std::string* pRefusal) {
    if (pRefusal)
        pRefusal->clear();
    const std::string name = std::string(programName) + ".sock";
    const std::string path = joined(folder, name);
    Folder at(folder);
    struct stat info {};
    if (at.fd < 0 || fstatat(at.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISSOCK(info.st_mode) || info.st_uid != geteuid()) {
        if (pRefusal)
            *pRefusal = "The stop socket " + path + " cannot be used: " +
                        (S_ISSOCK(info.st_mode)
                             ? "it belongs to another user (user id " + std::to_string(info.st_uid) + ")"
                             : std::string("it is not a socket")) +
                        ".";
        return false;
    }
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    const char* word = request == InstanceRequest::Close ? CLOSE_REQUEST : RAISE_REQUEST;
    long process = 0;
    const bool bSent = inFolder(at.fd, name, s, connectCall) && peerIsSameUser(s, &process) &&
                       send(s, word, REQUEST_LENGTH, MSG_NOSIGNAL) == static_cast<ssize_t>(REQUEST_LENGTH);
    close(s);
    if (bSent && pProcess)
        *pProcess = process;
    return bSent;
}

bool postCloseToRunningInstance(const std::string& folder, const char* programName, std::string* pRefusal) {
    return postToRunningInstance(folder, programName, InstanceRequest::Close, nullptr, pRefusal);
}

long lockHolderProcess(const std::string& folder, const char* programName) {
    Folder at(folder);
    if (at.fd < 0)
        return 0;
    const std::string name = std::string(programName) + ".lock";
    int fd = openat(at.fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return 0;
    char text[32] = {};
    struct stat info {};
    ssize_t got = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()
                      ? pread(fd, text, sizeof text - 1, 0)
                      : -1;
    close(fd);
    if (got <= 0)
        return 0;
    char* end = nullptr;
    const long process = std::strtol(text, &end, 10);
    return end != text && (*end == '\n' || *end == '\0') && process > 0 ? process : 0;
}

void pollCloseRequests(void (*onRaise)()) {
    if (listenSocket < 0)
        return;
    long now = nowMilliseconds();
    for (;;) {
        int connection = accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0)
            break;
        if (!peerIsSameUser(connection)) {
            close(connection);
            continue;
        }
        // When full, the oldest silent peer makes room: refusing the newest
        // would let a few idle connections turn every close request away.
        if (pending.size() >= MAX_PENDING) {
            close(pending.front().connection);
            pending.erase(pending.begin());
        }
        pending.push_back({connection, now});
    }
    bool bClose = false;
    bool bRaise = false;
    auto done = [&](const Pending& peer) {
        StopRequest request = readRequest(peer.connection);
        if (request == StopRequest::NotYet && now - peer.since < PENDING_MILLISECONDS)
            return false;
        bClose = bClose || request == StopRequest::Close;
        bRaise = bRaise || request == StopRequest::Raise;
        close(peer.connection);
        return true;
    };
    pending.erase(std::remove_if(pending.begin(), pending.end(), done), pending.end());
    if (bRaise && onRaise)
        onRaise();
    if (bClose)
        postQuit();
}

void releaseSingleInstance() {
    for (const Pending& peer : pending)
        close(peer.connection);
    pending.clear();
    if (listenSocket >= 0) {
        close(listenSocket);
        unlinkat(socketFolder, socketName.c_str(), 0);
    }
    if (socketFolder >= 0)
        close(socketFolder);
    listenSocket = -1;
    socketFolder = -1;
    socketName.clear();
    if (lockFile >= 0)
        close(lockFile);
    lockFile = -1;
}
