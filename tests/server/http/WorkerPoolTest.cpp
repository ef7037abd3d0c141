/*
 * Checks a WorkerPool's limit on waiting jobs and its shutdown, using promises instead of sleeps
 * to hold the worker at a known point.
 */
#include "server/http/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

TEST(WorkerPool, JobsPastTheWaitingLineAreNotTakenAndShutdownFinishesTheTakenOnes) {
    WorkerPool pool(1, 1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> done{0};
    std::promise<void> busy;
    // The one worker is held; one job waits; the third is not taken.
    ASSERT_TRUE(pool.post([&] {
        busy.set_value();
        released.wait();
        ++done;
    }));
    // Until the worker has taken the first job, that job may still fill the single waiting place,
    // and the checks below would depend on timing.
    busy.get_future().wait();
    EXPECT_FALSE(pool.full());
    ASSERT_TRUE(pool.post([&] { ++done; }));
    EXPECT_TRUE(pool.full());
    EXPECT_FALSE(pool.post([&] { ++done; })) << "past the waiting line while the worker was held";
    // Must come before shutdown(), which waits for the held job to finish.
    release.set_value();
    pool.shutdown();
    EXPECT_EQ(done, 2) << "shutdown lets the taken jobs finish";
    EXPECT_FALSE(pool.post([] {})) << "nothing is taken after shutdown";
}
