/*
 * Checks with one worker and a waiting line of one that a third connection is refused at once,
 * while shutdown still serves the two accepted before it.
 */
#include "server/http/ConnectionPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

TEST(ConnectionPool, ConnectionsPastTheWaitingLineGoToTheRefusingThread) {
    ConnectionPool pool(1, 1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> served{0};
    std::atomic<int> refused{0};
    std::promise<void> busy;
    // The one worker is held; one connection waits; the third is refused.
    pool.enqueue([&] {
        busy.set_value();
        released.wait();
        ++(ConnectionPool::isRefusing() ? refused : served);
    });
    // Without this wait the first connection might still be in the line, and the second would be
    // refused instead.
    busy.get_future().wait();
    pool.enqueue([&] { ++(ConnectionPool::isRefusing() ? refused : served); });
    std::promise<bool> third;
    pool.enqueue([&] { third.set_value(ConnectionPool::isRefusing()); });
    // Must come before the release: a third connection that waited for the worker would block here
    // for good.
    EXPECT_TRUE(third.get_future().get()) << "refused while the worker was held";
    release.set_value();
    pool.shutdown();
    EXPECT_EQ(served, 2) << "shutdown lets the taken connections finish";
    EXPECT_EQ(refused, 0);
}
