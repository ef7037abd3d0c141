// The bouncing counter: its swing, the clamp after the owner moves its
// bounds, and the order of its random start.
#include "game/core/Oscillator.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "game/core/GameWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(OscillatorSteps, BounceBetweenTheBounds) {
    Oscillator o(0, 3, 0, 1);
    std::vector<int> seen;
    for (int i = 0; i < 8; ++i)
        seen.push_back(o.step());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 2, 1, 0, 1, 2}));
}

TEST(OscillatorSteps, ValuesOutsideChangedBoundsAreClampedBelowFirst) {
    struct Row {
        int min, max, value, direction, next;
    };
    const Row rows[] = {
        {0, 1, 3, 1, 1},     // lowered bounds: 3 - 1 = 2, clamped to 1
        {5, 9, 0, -1, 5},    // raised bounds: 0 + 1 = 1, clamped to 5
        {4, 4, 4, 1, 4},     // a single value stays put
        {6, 2, 4, 1, 6},     // crossed bounds: below the minimum wins
    };
    for (const Row& r : rows) {
        Oscillator o(0, 10, 0, 1);
        o.minValue = r.min;
        o.maxValue = r.max;
        o.value = r.value;
        o.direction = r.direction;
        EXPECT_EQ(o.step(), r.next) << r.min << ".." << r.max << " from " << r.value;
    }
}

TEST(OscillatorSteps, RandomStartsDrawTheValueThenTheDirection) {
    Qel engine{QelWithoutServices{}};
    qelSrand(gametest::SEED);
    int v = qelRand();
    int d = qelRand();
    int after = qelRand();
    qelSrand(gametest::SEED);
    Oscillator o(10, 90, -1, 0);
    EXPECT_EQ(o.value, 10 + v % 80);
    EXPECT_EQ(o.direction, (d & 1) ? 1 : -1);
    EXPECT_EQ(qelRand(), after);

    // An empty range starts at its minimum and draws no value.
    qelSrand(gametest::SEED);
    Oscillator flat(7, 7, -1, 1);
    EXPECT_EQ(flat.value, 7);
    EXPECT_EQ(qelRand(), v);
    qel = nullptr;
}

} // namespace
