#pragma once
// The open connections: at most maxOpen in all, and at most maxPerClient
// from one client key (ClientAddress's rateKey of the peer's address), so
// that one address cannot take them all. A connection past either cap is
// not let in; the caller closes it at once. An empty key counts toward the
// whole only (a trusted proxy, which carries many clients). Any thread; one lock.
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

class ConnectionGate {
public:
    ConnectionGate(int maxOpen, int maxPerClient) : maxOpen(maxOpen), maxPerClient(maxPerClient) {}

    // True, and the connection counted, when key may open one more.
    bool enter(const std::string& key);
    // A connection counted by enter has closed.
    void leave(const std::string& key);

    int open();

private:
    const int maxOpen;
    const int maxPerClient;
    std::mutex mutex;
    int total = 0;
    std::unordered_map<std::string, int> perClient;
};
