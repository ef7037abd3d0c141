/*
 * Gives each key a token bucket that is topped up only when the key is seen again, by the time
 * passed since, so no timer is needed. admit holds the mutex throughout, and forgetFullBuckets,
 * which it calls at intervals, relies on that.
 */
#include "server/http/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double SECONDS_PER_MINUTE = 60.0;
// How often the buckets are swept for keys that are full again.
constexpr std::chrono::seconds SWEEP_PERIOD{60};

double secondsBetween(RateLimiter::Clock::time_point from, RateLimiter::Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

int RateLimiter::admit(const std::string& key, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex);
    if (perMinute <= 0)
        return 0;
    const double rate = perMinute / SECONDS_PER_MINUTE;
    if (now - lastSweep >= SWEEP_PERIOD)
        forgetFullBuckets(now);
    auto [it, bNew] = buckets.try_emplace(key, Bucket{double(perMinute), now});
    Bucket& bucket = it->second;
    if (!bNew) {
        // At 30 a minute the rate is 0.5 a second: a bucket at 0.4 seen 2 s later holds 1.4 and
        // passes. Seen at once it is refused, and 0.6 * 60 / 30 = 1.2 is rounded up to 2 seconds.
        bucket.tokens = std::min<double>(perMinute, bucket.tokens + std::max(0.0, secondsBetween(bucket.last, now)) * rate);
        bucket.last = now;
    }
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return 0;
    }
    // Whole seconds, rounded up past the float's own error.
    return std::max(1, static_cast<int>(std::ceil((1.0 - bucket.tokens) * SECONDS_PER_MINUTE / perMinute - 1e-9)));
}

void RateLimiter::forgetFullBuckets(Clock::time_point now) {
    lastSweep = now;
    const double rate = perMinute / SECONDS_PER_MINUTE;
    for (auto it = buckets.begin(); it != buckets.end();) {
        // A full bucket is what a new key would get, so erasing it changes nothing for its client.
        const double tokens = it->second.tokens + secondsBetween(it->second.last, now) * rate;
        it = tokens >= perMinute ? buckets.erase(it) : std::next(it);
    }
}

std::size_t RateLimiter::heldKeys() {
    std::lock_guard<std::mutex> lock(mutex);
    return buckets.size();
}
