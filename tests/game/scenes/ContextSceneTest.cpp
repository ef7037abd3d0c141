// The scene base's timeline and camera on an engine without a display.
#include "engine/core/engine/Qel.h"
#include "game/core/GlobalGame.h"
#include "game/scenes/ContextScene.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Asks isTime() for each of its events whenever the script runs and notes those that answer yes,
// so fired shows both how often and in which order they came.
class Timeline : public ContextScene {
public:
    void script() override {
        for (double s : events)
            if (isTime(s))
                fired.push_back(s);
    }
    std::vector<double> events;
    std::vector<double> fired;
};

class SceneBase : public testing::Test {
protected:
    // The data folder is prepared before the engine is built, and the game's globals come after
    // the engine.
    void SetUp() override {
        testsupport::makeScratchDataFolder("scene");
        engine = new Qel(QelWithoutServices{});
        global = new GlobalGame();
    }
    void TearDown() override {
        // Taken down in reverse order of creation. Both global pointers are cleared so that the
        // next test cannot meet a deleted object.
        delete global;
        global = nullptr;
        delete engine;
        qel = nullptr;
        unsetenv("U3_APP_DATA_PATH");
    }
    // A frame as the screen stack runs it: a tick at the new time, a render.
    static void frame(Timeline& scene, double time, bool bTicked = true) {
        if (bTicked)
            scene.tickContents(time, 0.04);
        scene.renderContents();
    }
    Qel* engine = nullptr;
};

TEST_F(SceneBase, EachEventFiresOnceInTheFrameThatCarriesTheTimePastIt) {
    Timeline scene;
    // At 0.04 a tick, 0.08 is met exactly by the second tick, 0.1 is passed by the third, and 60
    // ticks reach 2.4, beyond the last event.
    scene.events = {0.0, 0.08, 0.1, 2.0};
    double t = 0;
    for (int i = 0; i < 60; ++i) {
        t += 0.04;
        frame(scene, t);
        frame(scene, t, false); // rendered again without a tick
        if (i == 1) {
            EXPECT_EQ(scene.fired, (std::vector<double>{0.08})) << "the event's own time is included";
        }
    }
    EXPECT_EQ(scene.fired, (std::vector<double>{0.08, 0.1, 2.0})) << "an event at 0 never fires";
}

TEST_F(SceneBase, AStoppedClockFiresNothing) {
    Timeline scene;
    scene.events = {2.0};
    for (int i = 0; i < 100; ++i)
        frame(scene, 0.0); // a time scale of 0 keeps the clock at 0
    EXPECT_TRUE(scene.fired.empty());
}

TEST_F(SceneBase, ReenteringRestoresTheCameraItHadWhenLeft) {
    GlobalGame* g = gameGlobal();
    Timeline scene;
    scene.onEnter(true);
    g->cameraX = 120;
    g->cameraY = -40;
    scene.onExit(false); // covered
    g->cameraX = 999;    // another screen pans
    g->cameraY = 5;
    scene.onEnter(false);
    EXPECT_EQ(g->cameraX, 120);
    EXPECT_EQ(g->cameraY, -40);
}

TEST_F(SceneBase, CloseRunsOnlyWhenPopped) {
    struct Closing : ContextScene {
        void onClose() override { ++closed; }
        int closed = 0;
    } scene;
    // false stands for being covered by another screen, true for being popped.
    scene.onExit(false);
    EXPECT_EQ(scene.closed, 0);
    scene.onExit(true);
    EXPECT_EQ(scene.closed, 1);
}

} // namespace
