/*
 * Offers Winsock-style calls by checking their arguments, converting handles and constants, and
 * passing the work to posixsock. Apart from WSAStartup, the error accessors and the byte-order
 * helpers, each call first asks started() whether a start-up is in force. A failed system call
 * goes through failWithErrno, which translates errno into the thread's lastError; argument errors
 * set lastError directly. The start-up count is shared by all threads, while the last error and
 * the host answer belong to one thread each.
 */
#include "platform/winsock/Winsock.h"

#include "platform/winsock/PosixSockets.h"

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>

namespace winsock {
namespace {

// Successful calls leave this alone, so it means something only right after a call has reported
// failure.
thread_local int lastError = 0;
// Start-ups not yet matched by a cleanup: after two start-ups and one cleanup it is 1, and the
// calls still work.
std::atomic<int> startups{0};

struct ErrnoName {
    int error;
    int wsa;
};

// The system's errno values and the Winsock codes they are reported as.
constexpr ErrnoName ERRNO_MAP[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAEBADF},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EWOULDBLOCK, WSAEWOULDBLOCK},
    {EAGAIN, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETOOMANYREFS, WSAETOOMANYREFS},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {ELOOP, WSAELOOP},
    {ENAMETOOLONG, WSAENAMETOOLONG},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
    {ENOTEMPTY, WSAENOTEMPTY},
    {EUSERS, WSAEUSERS},
    {EDQUOT, WSAEDQUOT},
    {ESTALE, WSAESTALE},
    {EREMOTE, WSAEREMOTE},
};

// The first match wins, which matters where two errno names share a value, as EWOULDBLOCK and
// EAGAIN do on Linux. An errno outside the table becomes WSAEINVAL.
int fromErrno(int error) {
    for (const ErrnoName& e : ERRNO_MAP)
        if (e.error == error)
            return e.wsa;
    return WSAEINVAL;
}

// Call this straight after the failing system call, before anything else can change errno. It
// returns SOCKET_ERROR so that callers can return its result; socket() ignores that, because its
// own failure value is INVALID_SOCKET.
int failWithErrno() {
    lastError = fromErrno(errno);
    return SOCKET_ERROR;
}

bool started() {
    if (startups.load() > 0)
        return true;
    lastError = WSANOTINITIALISED;
    return false;
}

// A SOCKET can be wider than a descriptor, and a bare cast could cut 0x100000005 down to
// descriptor 5. Values too large for an int, INVALID_SOCKET among them, become -1, which the
// system rejects with EBADF.
int fdOf(SOCKET s) { return s > 0x7fffffff ? -1 : static_cast<int>(s); }

// Backing store for a gethostbyname result. The pointers in entry lead to the other members, so a
// copy of the struct would still point into the original. The single alias slot holds just the
// terminating null; the two address slots hold one address and a null.
struct HostAnswer {
    hostent entry;
    char name[256];
    char* aliases[1];
    std::uint32_t address;
    char* addresses[2];
};
thread_local HostAnswer hostAnswer;

}  // namespace

// Failures are returned as the code itself and do not touch lastError.
int WSAStartup(WORD versionRequested, WSADATA* data) {
    if (data == nullptr)
        return WSAEFAULT;
    // The major version is in the low byte: 0x0101 (1.1) and 0x0002 (2.0) pass, while 0x0001 (1.0)
    // is refused.
    if (LOBYTE(versionRequested) < 1 || (LOBYTE(versionRequested) == 1 && HIBYTE(versionRequested) < 1))
        return WSAVERNOTSUPPORTED;
    std::memset(data, 0, sizeof *data);
    data->wVersion = MAKEWORD(1, 1);
    data->wHighVersion = MAKEWORD(1, 1);
    std::strcpy(data->szDescription, "POSIX sockets");
    std::strcpy(data->szSystemStatus, "Running");
    data->iMaxSockets = 1024;
    data->iMaxUdpDg = 65467;
    // Counted only once the request is granted, so a refused one needs no cleanup.
    startups.fetch_add(1);
    return 0;
}

// Undoes one start-up and closes no sockets. Close them before the last cleanup, since closesocket
// fails once the count is 0.
int WSACleanup() {
    if (!started())
        return SOCKET_ERROR;
    startups.fetch_sub(1);
    return 0;
}

int WSAGetLastError() { return lastError; }
void WSASetLastError(int code) { lastError = code; }

SOCKET socket(int family, int type, int protocol) {
    if (!started())
        return INVALID_SOCKET;
    // Protocol 17 is UDP, which 0 also selects for a datagram socket.
    if (family != AF_INET || type != SOCK_DGRAM || (protocol != 0 && protocol != 17)) {
        lastError = WSAESOCKTNOSUPPORT;
        return INVALID_SOCKET;
    }
    int fd = posixsock::udpSocket();
    if (fd < 0) {
        failWithErrno();
        return INVALID_SOCKET;
    }
    return static_cast<SOCKET>(fd);
}

int ioctlsocket(SOCKET s, long command, u_long* argument) {
    if (!started())
        return SOCKET_ERROR;
    if (command != FIONBIO || argument == nullptr) {
        lastError = WSAEINVAL;
        return SOCKET_ERROR;
    }
    return posixsock::setNonBlocking(fdOf(s), *argument != 0) < 0 ? failWithErrno() : 0;
}

int setsockopt(SOCKET s, int level, int option, const char* value, int length) {
    if (!started())
        return SOCKET_ERROR;
    if (level != SOL_SOCKET || value == nullptr || length != static_cast<int>(sizeof(int))) {
        // The level is judged first: a wrong level with a null value gives WSAENOPROTOOPT, not
        // WSAEFAULT.
        lastError = level != SOL_SOCKET ? WSAENOPROTOOPT : WSAEFAULT;
        return SOCKET_ERROR;
    }
    int v;
    // Copied bytewise because a char pointer need not be aligned for an int.
    std::memcpy(&v, value, sizeof v);
    int result;
    // The option numbers are Winsock's and may differ from the system's, so they only choose a
    // function and are not passed down.
    if (option == SO_RCVBUF) {
        result = posixsock::setReceiveBuffer(fdOf(s), v);
    } else if (option == SO_BROADCAST) {
        result = posixsock::setBroadcast(fdOf(s), v != 0);
    } else {
        lastError = WSAENOPROTOOPT;
        return SOCKET_ERROR;
    }
    return result < 0 ? failWithErrno() : 0;
}

int bind(SOCKET s, const sockaddr* name, int length) {
    if (!started())
        return SOCKET_ERROR;
    if (name == nullptr || length < static_cast<int>(sizeof(sockaddr_in))) {
        lastError = WSAEFAULT;
        return SOCKET_ERROR;
    }
    sockaddr_in a;
    std::memcpy(&a, name, sizeof a);
    if (a.sin_family != AF_INET) {
        lastError = WSAEAFNOSUPPORT;
        return SOCKET_ERROR;
    }
    return posixsock::bindIPv4(fdOf(s), a.sin_addr.s_addr, a.sin_port) < 0 ? failWithErrno() : 0;
}

int getsockname(SOCKET s, sockaddr* name, int* length) {
    if (!started())
        return SOCKET_ERROR;
    if (name == nullptr || length == nullptr || *length < static_cast<int>(sizeof(sockaddr_in))) {
        lastError = WSAEFAULT;
        return SOCKET_ERROR;
    }
    // Filled in locally, so the caller's name and length stay unchanged if the query fails.
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    if (posixsock::localIPv4(fdOf(s), a.sin_addr.s_addr, a.sin_port) < 0)
        return failWithErrno();
    std::memcpy(name, &a, sizeof a);
    *length = sizeof a;
    return 0;
}

int closesocket(SOCKET s) {
    if (!started())
        return SOCKET_ERROR;
    return posixsock::closeSocket(fdOf(s)) < 0 ? failWithErrno() : 0;
}

hostent* gethostbyname(const char* name) {
    if (!started())
        return nullptr;
    // The name must fit the 256-byte buffer with its terminator, so 255 characters is the longest
    // accepted.
    if (name == nullptr || std::strlen(name) >= sizeof hostAnswer.name) {
        lastError = WSAHOST_NOT_FOUND;
        return nullptr;
    }
    std::uint32_t address = 0;
    int code = posixsock::resolveIPv4(name, address);
    if (code != 0) {
        // LOOKUP_NODATA counts as WSANO_DATA only where it differs from LOOKUP_NONAME. Codes not
        // singled out here, LOOKUP_SYSTEM included, end as WSAHOST_NOT_FOUND.
        if (code == posixsock::LOOKUP_AGAIN)
            lastError = WSATRY_AGAIN;
        else if (code == posixsock::LOOKUP_FAIL)
            lastError = WSANO_RECOVERY;
        else if (code == posixsock::LOOKUP_NODATA && code != posixsock::LOOKUP_NONAME)
            lastError = WSANO_DATA;
        else
            lastError = WSAHOST_NOT_FOUND;
        return nullptr;
    }
    // Written only after a successful lookup, so a failed call leaves the thread's previous answer
    // intact.
    HostAnswer& h = hostAnswer;
    std::strcpy(h.name, name);
    h.aliases[0] = nullptr;
    h.address = address;
    h.addresses[0] = reinterpret_cast<char*>(&h.address);
    h.addresses[1] = nullptr;
    h.entry.h_name = h.name;
    h.entry.h_aliases = h.aliases;
    h.entry.h_addrtype = AF_INET;
    h.entry.h_length = 4;
    h.entry.h_addr_list = h.addresses;
    return &h.entry;
}

// On a little-endian machine 0x1234 becomes 0x3412; the cast drops the bits that the left shift
// pushes above 16. A big-endian machine returns the value unchanged.
std::uint16_t htons(std::uint16_t value) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::uint16_t>((value >> 8) | (value << 8));
    return value;
}
// Swapping bytes twice restores the value, so one function serves both directions.
std::uint16_t ntohs(std::uint16_t value) { return htons(value); }

std::uint32_t htonl(std::uint32_t value) {
    if constexpr (std::endian::native == std::endian::little)
        return (value >> 24) | ((value >> 8) & 0xff00u) | ((value << 8) & 0xff0000u) | (value << 24);
    return value;
}
std::uint32_t ntohl(std::uint32_t value) { return htonl(value); }

}  // namespace winsock
