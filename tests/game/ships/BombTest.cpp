// The bomb's flight: from every place a ship can launch it, it passes
// through the detonation zone around the middle of the field.
#include "game/ships/Bomb.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Updates until the zone is reached, or -1 when the flight passes it by.
int updatesToDetonate(double x, double y) {
    double heading = std::atan2(Bomb::TARGET_Y - y, Bomb::TARGET_X - x);
    double speed = 0;
    for (int n = 1; n <= 200; ++n) {
        Bomb::fly(x, y, heading, speed);
        if (Bomb::inRange(x, y))
            return n;
    }
    return -1;
}

TEST(BombFlight, DetonatesFromEveryLaunchPlace) {
    // The ship's x stays within 20..620; its y lies at or below the top
    // bound 80 and at most 470 (a respawn's 500 eased once, plus the recoils
    // of a volley and the bomb itself). The grid reaches well above the top
    // bound too.
    int worst = 0;
    for (int x = 20; x <= 620; ++x)
        for (int y = 0; y <= 470; ++y) {
            int n = updatesToDetonate(x, y);
            ASSERT_GT(n, 0) << "a bomb from (" << x << ", " << y << ") never detonates";
            worst = std::max(worst, n);
        }
    EXPECT_LT(worst, 60);
}

TEST(BombFlight, AcceleratesByAQuarterPixelEachUpdate) {
    double x = 320, y = 400, speed = 0;
    const double up = -1.5707963267948966;
    const double ys[] = {399.75, 399.25, 398.5, 397.5};
    for (double want : ys) {
        Bomb::fly(x, y, up, speed);
        EXPECT_NEAR(y, want, 1e-9);
    }
    EXPECT_DOUBLE_EQ(speed, 1.0);
    EXPECT_EQ(updatesToDetonate(320, 400), 39) << "195 pixels up, 5 short of the middle";
    EXPECT_TRUE(Bomb::inRange(325, 204.9));
    EXPECT_FALSE(Bomb::inRange(325, 205)) << "the zone is the sum of the distances, strictly below 10";
}

} // namespace
