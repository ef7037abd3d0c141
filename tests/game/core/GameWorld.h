#pragma once
// A game world without a display for the game objects' tests: an engine
// object without services, a game global (for the camera and, once bound,
// the surfaces) made the process's global object, and the engine's
// generator seeded so that random draws replay.
#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "game/core/GlobalGame.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace gametest {

constexpr std::uint32_t SEED = 12345;
// The frame period at the game record's default limit of 25 frames a second.
constexpr double FRAME_PERIOD = 0.04;

class GameWorld : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::makeScratchDataFolder("game");
        engine = std::make_unique<Qel>(QelWithoutServices{});
        engine->timer.period = FRAME_PERIOD;
        game = std::make_unique<GlobalGame>();
        global = game.get();
        qelSrand(SEED);
    }
    void TearDown() override {
        game.reset();
        global = nullptr;
        engine.reset();
        qel = nullptr;
        unsetenv("U3_APP_DATA_PATH");
    }
    GlobalGame& gameGlobal() { return *game; }

    std::unique_ptr<Qel> engine;
    std::unique_ptr<GlobalGame> game;
};

} // namespace gametest
