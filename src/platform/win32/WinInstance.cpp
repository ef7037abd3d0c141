#include "platform/win32/WinInstance.h"

#include <SDL2/SDL.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int lockSocket = -1;

constexpr char CLOSE_REQUEST[] = "close";

// "\0<program>-<uid>": abstract, so nothing appears on disk and the name
// dies with the last socket bound to it.
socklen_t socketAddress(const char* programName, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::string name = std::string(programName) + "-" + std::to_string(static_cast<unsigned long>(getuid()));
    size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

bool peerIsSameUser(int connection) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
}

} // namespace

bool acquireSingleInstance(const char* programName) {
    if (lockSocket >= 0)
        return true;
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return true;
    sockaddr_un address;
    socklen_t length = socketAddress(programName, address);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        bool bTaken = errno == EADDRINUSE;
        close(s);
        return !bTaken;
    }
    if (listen(s, 4) != 0) {
        close(s);
        return true;
    }
    lockSocket = s;
    return true;
}

bool postCloseToRunningInstance(const char* programName) {
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_un address;
    socklen_t length = socketAddress(programName, address);
    bool bSent = false;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), length) == 0 && peerIsSameUser(s))
        bSent = send(s, CLOSE_REQUEST, sizeof CLOSE_REQUEST - 1, MSG_NOSIGNAL) ==
                static_cast<ssize_t>(sizeof CLOSE_REQUEST - 1);
    close(s);
    return bSent;
}

void pollCloseRequests() {
    if (lockSocket < 0)
        return;
    for (;;) {
        int connection = accept4(lockSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        // The request is a few bytes sent at once; a peer that sends nothing
        // in time is simply dropped.
        char request[sizeof CLOSE_REQUEST] = {};
        timeval wait{0, 200000};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ssize_t got = recv(connection, request, sizeof request - 1, 0);
        bool bClose = peerIsSameUser(connection) && got == static_cast<ssize_t>(sizeof CLOSE_REQUEST - 1) &&
                      std::memcmp(request, CLOSE_REQUEST, sizeof CLOSE_REQUEST - 1) == 0;
        close(connection);
        if (bClose) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    }
}

void releaseSingleInstance() {
    if (lockSocket >= 0)
        close(lockSocket);
    lockSocket = -1;
}
