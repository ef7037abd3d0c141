// The sky: speed easing and scrolling, the shake that drives the camera,
// the camera-following sky, the wrap and the four tiles.
#include "game/effects/Sky.h"

#include "game/effects/EffectsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using gametest::DrawnAt;

// Runs a Sky on its own and checks what update() leaves behind. A test sets target speeds, a shake
// or a position, calls update(), then reads the Sky's fields, the camera in gameGlobal() or the
// tiles recorded by skySheet[0]. Scrolling subtracts the speed from the position, so a negative
// speed moves the picture right or down.
class SkyFixture : public gametest::EffectsWorld {
protected:
    std::vector<DrawnAt>& tiles() { return skySheet[0].draws; }
};

TEST_F(SkyFixture, FourTilesCoverTheScreenAtAnyOffset) {
    Sky sky(false);
    sky.targetSpeedX = -3;
    sky.targetSpeedY = 2;
    sky.update();
    // Speeds -1 and 1: x 0 + 1, y 0 - 1 wrapped to 479.
    EXPECT_EQ(tiles(), (std::vector<DrawnAt>{{1, 479}, {-639, 479}, {1, -1}, {-639, -1}}));
    EXPECT_FALSE(sky.bDead);
}

TEST_F(SkyFixture, SpeedsEaseByOnePerUpdateToTheirTarget) {
    Sky sky(false);
    sky.targetSpeedY = -32;
    std::vector<double> speeds;
    double y = 0;
    for (int i = 0; i < 40; ++i) {
        sky.update();
        speeds.push_back(sky.speedY);
        // Repeats the scroll without a wrap. The first 32 speeds add up to 528 and the last 8 to
        // 256, so y reaches 784, and one turn of 480 off leaves 304.
        y -= sky.speedY;
    }
    EXPECT_EQ(speeds[0], -1);
    EXPECT_EQ(speeds[30], -31);
    EXPECT_EQ(speeds[31], -32);
    EXPECT_EQ(speeds[39], -32);
    EXPECT_EQ(sky.y, std::fmod(y, 480.0));
    // The step is a whole 1 even towards a fractional target: -32 becomes -31 here.
    sky.targetSpeedY = -30.5;
    sky.update();
    EXPECT_EQ(sky.speedY, -31);
}

TEST_F(SkyFixture, TheShakeAlternatesShrinksAndBecomesTheCamera) {
    Sky sky(false);
    // Each update flips the sign and takes 1 off the size, and the camera gets the new value: 5
    // gives -4, then 3, -2, 1 and 0.
    sky.shakeY = 5;
    sky.shakeX = -3;
    std::vector<double> cameraY, cameraX, skyY;
    for (int i = 0; i < 6; ++i) {
        sky.update();
        cameraX.push_back(gameGlobal().cameraX);
        cameraY.push_back(gameGlobal().cameraY);
        skyY.push_back(sky.y);
    }
    EXPECT_EQ(cameraY, (std::vector<double>{-4, 3, -2, 1, 0, 0}));
    EXPECT_EQ(cameraX, (std::vector<double>{2, -1, 0, 0, 0, 0}));
    // The sky itself moves by the same amounts: -4, -1, -3, -2, -2, -2.
    EXPECT_EQ(skyY, (std::vector<double>{476, 479, 477, 478, 478, 478}));
}

TEST_F(SkyFixture, AFollowingSkyStaysInTheWorldAndNeitherScrollsNorShakes) {
    Sky sky(true);
    sky.targetSpeedX = 10;
    sky.shakeY = 10;
    gameGlobal().cameraX = -100;
    gameGlobal().cameraY = 0;
    sky.update();
    // The camera offset is subtracted when drawing: 0 - (-100) puts the first tile at 100.
    EXPECT_EQ(tiles(), (std::vector<DrawnAt>{{100, 0}, {-540, 0}, {100, -480}, {-540, -480}}));
    EXPECT_EQ(sky.speedX, 0);
    EXPECT_EQ(sky.shakeY, 10);
    EXPECT_EQ(gameGlobal().cameraX, -100);
}

TEST_F(SkyFixture, TheWrapSurvivesHugeAndNonFiniteOffsets) {
    struct Row {
        double start;
        double x;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Whole turns are taken off; a fraction past the last pixel goes just
    // below 0, where the tiles still cover the screen.
    const Row rows[] = {{639, 639},
                        {640, 0},
                        {639.5, -0.5},
                        {-1, 639},
                        {640006400.25, 0.25},
                        {-640006400.25, -0.25},
                        {1e300, 0},
                        {-1e300, 0},
                        {nan, 0},
                        {std::numeric_limits<double>::infinity(), 0}};
    for (const Row& r : rows) {
        Sky sky(false);
        // The speeds stay 0 here, so only the wrap can change x.
        sky.x = r.start;
        sky.update();
        EXPECT_EQ(sky.x, r.x) << r.start;
    }
}

} // namespace
