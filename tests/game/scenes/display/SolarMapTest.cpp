// The solar-system map on the running program, one frame period per frame:
// the flight of every system from the previous planet to its own, the view
// that only follows the fighter rightward, and a skip.
#include "game/core/display/GameFixture.h"

#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/play/ContextGame.h"
#include "game/scenes/ContextSolarMap.h"

#include <cmath>

using namespace gametest;

namespace {

constexpr int WAIT_FRAMES = 50; // 2 s at 25 frames a second, at each end

class SolarMap : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        useSteppedClock();
        startGame();
    }
    void TearDown() override {
        delete play;
        GameFixture::TearDown();
    }
    // A map of system s, over a play context that is not on the stack.
    ContextSolarMap* pushMap(int s) {
        delete play;
        play = new ContextGame();
        play->system = s;
        game->pGame = play;
        auto* map = new ContextSolarMap();
        game->contextManager->pushContext(map);
        return map;
    }
    // Frames until the map has gone; the camera's x after each frame.
    int runMap(ContextSolarMap* map, std::vector<double>* cameraXs = nullptr) {
        int n = 0;
        while (top() == map && n < 5000) {
            frame();
            ++n;
            if (cameraXs && top() == map)
                cameraXs->push_back(game->cameraX);
        }
        return n;
    }
    // The y just below planet i.
    double belowPlanet(int i) const {
        return 240.0 + game->bmp_planets->getSurf(i)->height / 2;
    }

    ContextGame* play = nullptr;
};

TEST_F(SolarMap, EachSystemFliesFromThePreviousPlanetToItsOwn) {
    const int planetX[] = {-1630, -1498, -1282, -955, -692, -473, -238, -126, -36, 55, 320};
    for (int s = 0; s < 11; ++s) {
        ContextSolarMap* map = pushMap(s);
        double fromX = s == 0 ? -2370 : planetX[s - 1];
        double fromY = s == 0 ? 240 : belowPlanet(s - 1);
        double toY = belowPlanet(s);
        EXPECT_EQ(map->PathMover::x, fromX) << "system " << s;
        EXPECT_EQ(map->PathMover::y, fromY) << "system " << s;
        double distance = std::hypot(planetX[s] - fromX, toY - fromY);
        int flight = static_cast<int>(std::ceil(distance / 5));
        int frames = runMap(map);
        EXPECT_NEAR(frames, WAIT_FRAMES + flight + WAIT_FRAMES, 3) << "system " << s;
    }
}

TEST_F(SolarMap, TheFirstSystemsViewWaitsUntilTheFighterPassesItsMiddle) {
    std::vector<double> cameraXs;
    ContextSolarMap* map = pushMap(0);
    runMap(map, &cameraXs);
    ASSERT_GT(cameraXs.size(), 60u);
    // The fighter starts at -2370 and reaches the middle (x -2000) after
    // 370 / 5 = 74 steps of its flight.
    EXPECT_EQ(cameraXs[WAIT_FRAMES + 60], -2320);
    EXPECT_GT(cameraXs.back(), -2320);
    EXPECT_NEAR(cameraXs.back(), -1630 - 320, 5);
    for (size_t i = 1; i < cameraXs.size(); ++i)
        ASSERT_GE(cameraXs[i], cameraXs[i - 1]) << "the view only moves right";
}

TEST_F(SolarMap, ALaterSystemsViewJumpsToThePreviousPlanetAtOnce) {
    std::vector<double> cameraXs;
    ContextSolarMap* map = pushMap(10);
    runMap(map, &cameraXs);
    ASSERT_FALSE(cameraXs.empty());
    EXPECT_EQ(cameraXs.front(), 55 - 320);
    EXPECT_NEAR(cameraXs.back(), 320 - 320, 5);
}

TEST_F(SolarMap, FireEndsItAtOnceWhateverItsState) {
    for (int framesBefore : {3, WAIT_FRAMES + 10}) {
        ContextSolarMap* map = pushMap(3);
        frames(framesBefore);
        ASSERT_EQ(top(), map);
        tapKey(game->gameData.keyBindings[GlobalData::ACTION_FIRE][0]);
        EXPECT_NE(top(), map) << "after " << framesBefore << " frames";
    }
}

} // namespace
