/*
 * Keeps one entry per request thread that is reading a body, and cuts off the connections whose
 * time is up. begin adds the calling thread's entry and end removes it, so both must run on the
 * same thread. The watcher thread wakes at intervals, looks for late entries and shuts their
 * sockets for reading. One mutex guards the entries and the stop flag.
 */
#include "server/http/BodyDeadline.h"

#include <dirent.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

// How often the watcher looks, at most, past a deadline.
constexpr std::chrono::milliseconds WATCH_INTERVAL{200};

// The numeric host and the port of the peer of socket fd, as the HTTP
// library writes a request's remote address.
bool peerOf(int fd, std::string& address, int& port) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return false;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    // Numeric forms only, so no name lookup is made; cut compares this text with the address given
    // to begin, so both must be written alike.
    if (getnameinfo(reinterpret_cast<sockaddr*>(&peer), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return false;
    address = host;
    port = std::atoi(service);
    return true;
}

} // namespace

BodyDeadline::BodyDeadline(std::chrono::milliseconds limit) : limit(limit), watcher([this] { watch(); }) {}

BodyDeadline::~BodyDeadline() {
    {
        // Set under the lock, so that the watcher cannot test the flag and then miss the wake-up
        // before it waits.
        std::lock_guard<std::mutex> lock(mutex);
        bStopping = true;
    }
    wake.notify_all();
    watcher.join();
}

void BodyDeadline::begin(const std::string& address, int port) {
    std::lock_guard<std::mutex> lock(mutex);
    // A thread has one entry at most; a second begin without end replaces the first and starts its
    // time anew.
    readings[std::this_thread::get_id()] = Reading{address, port, std::chrono::steady_clock::now() + limit, false};
}

bool BodyDeadline::end() {
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = readings.find(std::this_thread::get_id());
    // Without a matching begin there is nothing to remove, and nothing was cut.
    if (found == readings.end())
        return false;
    const bool bCut = found->second.bCut;
    readings.erase(found);
    return bCut;
}

void BodyDeadline::watch() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!bStopping) {
        wake.wait_for(lock, WATCH_INTERVAL);
        const auto now = std::chrono::steady_clock::now();
        // Pointers into the map stay valid here, as its entries do not move and the lock is held.
        // A cut that fails leaves bCut false, so the next round tries again.
        std::vector<Reading*> late;
        for (auto& [thread, reading] : readings)
            if (!reading.bCut && reading.deadline <= now)
                late.push_back(&reading);
        for (Reading* reading : late) {
            // The reading thread removes its entry only under the lock,
            // so the entry and its socket stay while this holds it.
            reading->bCut = cut(reading->address, reading->port);
        }
    }
}

bool BodyDeadline::cut(const std::string& address, int port) {
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr)
        return false;
    bool bCut = false;
    while (const dirent* entry = readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips names that are not numbers, such as "." and "..", and the descriptor of this
        // directory listing itself.
        if (end == entry->d_name || *end != 0 || fd == dirfd(fds))
            continue;
        // The query fails for descriptors that are not sockets, and the type leaves out datagram
        // sockets.
        int type = 0;
        socklen_t length = sizeof type;
        if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
            continue;
        std::string peer;
        int peerPort = 0;
        if (peerOf(static_cast<int>(fd), peer, peerPort) && peerPort == port && peer == address) {
            // Only reading is shut: the blocked read ends, while a reply can still be written.
            bCut = shutdown(static_cast<int>(fd), SHUT_RD) == 0;
            break;
        }
    }
    closedir(fds);
    return bCut;
}
