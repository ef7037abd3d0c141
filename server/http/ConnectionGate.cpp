/*
 * Counts connections in and out under one lock; each successful enter needs one leave with the
 * same key.
 */
#include "server/http/ConnectionGate.h"

bool ConnectionGate::enter(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex);
    if (total >= maxOpen)
        return false;
    if (key.empty()) {
        ++total;
        return true;
    }
    int& mine = perClient[key];
    // The lookup above adds a missing key with 0, so a refusal at 0 (a cap of 0) removes it again.
    if (mine >= maxPerClient) {
        if (mine == 0)
            perClient.erase(key);
        return false;
    }
    ++mine;
    ++total;
    return true;
}

void ConnectionGate::leave(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex);
    --total;
    // An empty key was never entered here, so only the total falls.
    const auto found = perClient.find(key);
    if (found == perClient.end())
        return;
    if (--found->second <= 0)
        perClient.erase(found);
}

int ConnectionGate::open() {
    std::lock_guard<std::mutex> lock(mutex);
    return total;
}
