/*
 * Checks a token bucket kept for each address, where admit() returns 0 to let a request in or else
 * the seconds to wait, at a time the caller passes in, so no test has to sleep.
 */
#include "server/http/RateLimiter.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(RateLimiter, AnAddressGetsItsMinuteOfRequestsThenWaitsForTheNext) {
    RateLimiter limiter(60);
    const RateLimiter::Clock::time_point start{};
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(limiter.admit("a", start), 0) << "request " << i;
    EXPECT_EQ(limiter.admit("a", start), 1) << "a token a second";
    EXPECT_EQ(limiter.admit("b", start), 0) << "another address has its own";
    EXPECT_EQ(limiter.admit("a", start + 1s), 0) << "a second later one more";
    EXPECT_GT(limiter.admit("a", start + 1s), 0);
}

TEST(RateLimiter, TheWaitIsTheTimeToTheNextTokenAndZeroTurnsItOff) {
    RateLimiter slow(2);
    const RateLimiter::Clock::time_point start{};
    EXPECT_EQ(slow.admit("a", start), 0);
    EXPECT_EQ(slow.admit("a", start), 0);
    EXPECT_EQ(slow.admit("a", start), 30);
    // Two a minute makes a token every 30 seconds; 20 have passed and 10 remain, so the refused
    // call at start did not lengthen the wait.
    EXPECT_EQ(slow.admit("a", start + 20s), 10);

    RateLimiter off(0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(off.admit("a", start), 0);
}

TEST(RateLimiter, ForgetsAddressesWhoseMinuteIsOver) {
    RateLimiter limiter(10);
    const RateLimiter::Clock::time_point start = RateLimiter::Clock::time_point{} + 1h;
    for (int i = 0; i < 100; ++i)
        limiter.admit("client-" + std::to_string(i), start);
    limiter.admit("late", start + 10s);
    // At ten a minute the one token each client spent is back after 6 seconds, yet 10 seconds on
    // all 100 buckets are still held beside "late".
    EXPECT_GT(limiter.heldKeys(), 100u);
    limiter.admit("later", start + 2min);
    EXPECT_EQ(limiter.heldKeys(), 1u) << "only the newest bucket is not full";
}
