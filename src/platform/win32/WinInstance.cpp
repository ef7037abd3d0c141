#include "platform/win32/WinInstance.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

int lockFile = -1;
int listenSocket = -1;
std::string socketPath;

constexpr char CLOSE_REQUEST[] = "close";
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

std::string joined(const std::string& folder, const char* programName, const char* suffix) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + programName + suffix;
}

// A socket address for the file at path. A path longer than an address holds
// (a deep data folder) is reached through a descriptor of its folder, kept
// open in folderFd (closed by the caller; -1 when none was needed). False
// when even that does not fit or the folder cannot be opened.
bool socketAddress(const std::string& path, sockaddr_un& address, int& folderFd) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    folderFd = -1;
    std::string reachable = path;
    if (reachable.size() >= sizeof address.sun_path) {
        size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return false;
        folderFd = open(path.substr(0, slash + 1).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0)
            return false;
        reachable = "/proc/self/fd/" + std::to_string(folderFd) + path.substr(slash);
        if (reachable.size() >= sizeof address.sun_path)
            return false;
    }
    std::memcpy(address.sun_path, reachable.c_str(), reachable.size() + 1);
    return true;
}

bool peerIsSameUser(int connection) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
}

// Reads what the peer has sent so far without waiting.
StopRequest readRequest(int connection) {
    char request[sizeof CLOSE_REQUEST - 1] = {};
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

void bindStopChannel(const std::string& path) {
    sockaddr_un address;
    int folderFd;
    bool bAddress = socketAddress(path, address, folderFd);
    int s = bAddress ? socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0) : -1;
    if (s >= 0) {
        // Only the lock's holder gets here, so whatever lies at the path is a
        // leftover of an earlier copy (or was put there by this user).
        unlink(path.c_str());
        if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(s, 8) == 0) {
            listenSocket = s;
            socketPath = path;
        } else {
            close(s);
        }
    }
    if (folderFd >= 0)
        close(folderFd);
}

} // namespace

StopRequest classifyStopRequest(const char* received, size_t count) {
    constexpr size_t length = sizeof CLOSE_REQUEST - 1;
    count = std::min(count, length);
    if (count == 0 || std::memcmp(received, CLOSE_REQUEST, count) != 0)
        return StopRequest::Refused;
    return count == length ? StopRequest::Close : StopRequest::NotYet;
}

bool acquireSingleInstance(const std::string& folder, const char* programName, std::string* pRefusal) {
    if (pRefusal)
        pRefusal->clear();
    if (lockFile >= 0)
        return true;
    std::string path = joined(folder, programName, ".lock");
    auto refuse = [&](const std::string& reason) {
        if (pRefusal)
            *pRefusal = "The lock file " + path + " cannot be used: " + reason + ".";
        return false;
    };
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        // Something is there that this user may not open: not a lock of
        // this user's copies, so not a sign that one runs.
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0)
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
    bindStopChannel(joined(folder, programName, ".sock"));
    return true;
}

bool postCloseToRunningInstance(const std::string& folder, const char* programName, std::string* pRefusal) {
    if (pRefusal)
        pRefusal->clear();
    const std::string path = joined(folder, programName, ".sock");
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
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
    sockaddr_un address;
    int folderFd;
    bool bAddress = socketAddress(path, address, folderFd);
    int s = bAddress ? socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    bool bSent = false;
    if (s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && peerIsSameUser(s))
        bSent = send(s, CLOSE_REQUEST, sizeof CLOSE_REQUEST - 1, MSG_NOSIGNAL) ==
                static_cast<ssize_t>(sizeof CLOSE_REQUEST - 1);
    if (s >= 0)
        close(s);
    if (folderFd >= 0)
        close(folderFd);
    return bSent;
}

void pollCloseRequests() {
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
    auto done = [&](const Pending& peer) {
        StopRequest request = readRequest(peer.connection);
        if (request == StopRequest::NotYet && now - peer.since < PENDING_MILLISECONDS)
            return false;
        bClose = bClose || request == StopRequest::Close;
        close(peer.connection);
        return true;
    };
    pending.erase(std::remove_if(pending.begin(), pending.end(), done), pending.end());
    if (bClose)
        postQuit();
}

void releaseSingleInstance() {
    for (const Pending& peer : pending)
        close(peer.connection);
    pending.clear();
    if (listenSocket >= 0) {
        close(listenSocket);
        unlink(socketPath.c_str());
    }
    listenSocket = -1;
    socketPath.clear();
    if (lockFile >= 0)
        close(lockFile);
    lockFile = -1;
}
