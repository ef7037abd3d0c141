#pragma once
// Requests a minute per client key (ClientAddress's rateKey): each key has
// a bucket of perMinute tokens that refills evenly over a minute; a request
// takes one, and one that finds none is refused with the seconds until the
// next token. Keys whose buckets are full again are forgotten, so memory
// follows the clients of the last minute. perMinute 0 lets everything
// through. Any thread; one lock.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimiter(int perMinute) : perMinute(perMinute) {}

    // A new rate (a reloaded setting); buckets already held keep their tokens.
    void setPerMinute(int rate) {
        std::lock_guard<std::mutex> lock(mutex);
        perMinute = rate;
    }

    // 0 when the request may go on, else the whole seconds to wait (at least 1).
    int admit(const std::string& key, Clock::time_point now = Clock::now());

    // Keys held now (for the tests).
    std::size_t heldKeys();

private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    void forgetFullBuckets(Clock::time_point now);

    int perMinute;
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
    Clock::time_point lastSweep{};
};
