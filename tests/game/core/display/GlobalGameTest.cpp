// The game's binding of its resources after loading, and its shutdown.
#include "GameFixture.h"

#include "engine/core/engine/Context.h"
#include "game/core/ResourceHandle.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"

using namespace gametest;

namespace {

class GameBinding : public GameFixture {};

TEST_F(GameBinding, AnimationsAnchorsAndScalesAreSetUp) {
    startGame();
    GlobalGame& g = *game;

    // The egg flies on frame 0; frames 1.. splat once, the last for 50 updates.
    SurfaceChain* egg = g.bmp_egg;
    ASSERT_GE(egg->count, 2);
    EXPECT_EQ(egg->getSurf(0)->pNext, egg->getSurf(0));
    for (int i = 1; i < egg->count - 1; ++i) {
        EXPECT_EQ(egg->getSurf(i)->pNext, egg->getSurf(i + 1)) << i;
        EXPECT_EQ(egg->getSurf(i)->frameDuration, 1) << i;
    }
    EXPECT_EQ(egg->getSurf(egg->count - 1)->pNext, nullptr);
    EXPECT_EQ(egg->getSurf(egg->count - 1)->frameDuration, 50);

    // The burger joint loops through every frame at 25 updates a frame.
    SurfaceChain* burger = g.bmp_burgerJoint;
    for (int i = 0; i < burger->count; ++i) {
        EXPECT_EQ(burger->getSurf(i)->pNext, burger->getSurf((i + 1) % burger->count)) << i;
        EXPECT_EQ(burger->getSurf(i)->frameDuration, 25) << i;
    }

    // The saucer loops and collides at three quarters on every frame.
    SurfaceChain* saucer = g.bmp_flyingsaucer;
    for (int i = 0; i < saucer->count; ++i) {
        EXPECT_EQ(saucer->getSurf(i)->collisionScale, 0.75) << i;
        EXPECT_EQ(saucer->getSurf(i)->pNext, saucer->getSurf((i + 1) % saucer->count)) << i;
    }

    // Smoke plays once; the laser hangs from the middle of its top edge.
    EXPECT_EQ(g.bmp_smoke->getSurf(g.bmp_smoke->count - 1)->pNext, nullptr);
    Surface* beam = g.bmp_laser->getSurf(2);
    EXPECT_EQ(beam->anchorX, beam->width / 2);
    EXPECT_EQ(beam->anchorY, 0);

    // Single images: the sky by its top-left corner, the zigzags at a quarter.
    EXPECT_EQ(g.bmp_sky->anchorX, 0);
    EXPECT_EQ(g.bmp_sky->anchorY, 0);
    EXPECT_EQ(g.bmp_zigzagBig->collisionScale, 0.25);
    EXPECT_EQ(g.bmp_egg96->collisionScale, 0.75);
    EXPECT_EQ(g.bmp_endingEarthPan->anchorX, g.bmp_endingEarthPan->width);
    EXPECT_EQ(g.bmp_endingEarthPan->anchorY, g.bmp_endingEarthPan->height);

    // Every colour of vorlack, the fighters and the gift boxes are there.
    for (SurfaceChain* chain : g.bmp_vorlack) {
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(chain->getSurf(0)->collisionScale, 0.75);
    }
    for (SurfaceChain* chain : g.bmp_fighter)
        EXPECT_EQ(chain->getSurf(8)->collisionScale, 0.5);
    for (SurfaceChain* chain : g.bmp_giftbox)
        EXPECT_EQ(chain->getSurf(chain->count - 1)->pNext, chain->getSurf(0));
    EXPECT_NE(g.bmp_asteroidBigIce, nullptr);
    EXPECT_NE(g.bmp_cutscene_speedtrap, nullptr);
    EXPECT_EQ(g.bmp_cutscene_police->getSurf(g.bmp_cutscene_police->count - 1)->pNext,
              g.bmp_cutscene_police->getSurf(0));

    // Handles wrap the registered sound and the global object's fonts.
    EXPECT_EQ(g.wav_victory->pResource, qel->pResourceManager->find("wav_victory", true));
    EXPECT_EQ(g.textSmall->pResource, g.fontSmall);
    EXPECT_EQ(g.textLarge->pResource, g.fontLarge);

    // Everything bound belongs to the game's holder.
    EXPECT_EQ(g.bmp_sky->getParent(), g.gameResources);
    EXPECT_EQ(g.bmp_egg->getParent(), g.gameResources);
    EXPECT_EQ(g.wav_shortBleep->getParent(), g.gameResources);
}

TEST_F(GameBinding, AnUnregisteredNameIsFatal) {
    withheld = {"bmp_vorlack_7"};
    EXPECT_DEATH(startGame(), "Could not find resource 'bmp_vorlack_7'.");
    withheld = {"wav_victory"};
    EXPECT_DEATH(startGame(), "Could not find resource 'wav_victory'.");
}

TEST_F(GameBinding, AChainWithFewerFramesThanTheGameDrawsIsFatalAndNamed) {
    // The intro draws crystal frame 24: sixteen headings are not enough.
    textures["bmp_crystal"] = [] { return solidTexture(16, 16, 16, STAND_IN_COLOUR); };
    EXPECT_DEATH(startGame(), "Resource 'bmp_crystal' has 16 frames; the game draws 32.");
    // Wings beat back and forth through at least two frames.
    textures.clear();
    textures["bmp_umbrella"] = [] { return solidTexture(1, 16, 16, STAND_IN_COLOUR); };
    EXPECT_DEATH(startGame(), "Resource 'bmp_umbrella' has 1 frames; the game draws 2.");
}

TEST_F(GameBinding, VorlackColoursOfDifferentFrameCountsAreFatal) {
    textures["bmp_vorlack_6"] = [] { return solidTexture(4, 16, 16, STAND_IN_COLOUR); };
    EXPECT_DEATH(startGame(), "Resource 'bmp_vorlack_6' has 4 frames; 'bmp_vorlack_0' has [0-9]+\\.");
}

// A stand-in for the play context: what it finds when it is deleted.
struct PlayContextProbe : Context {
    ~PlayContextProbe() override {
        auto* g = gameGlobal();
        *bShutdownSeen = g->bShuttingDown;
        *bResourcesAlive = g->gameResources != nullptr && g->bmp_sky != nullptr &&
                           g->bmp_sky->getParent() == g->gameResources;
    }
    bool* bShutdownSeen;
    bool* bResourcesAlive;
};

TEST_F(GameBinding, ShutdownDeletesTheRunningGameFirstAndTellsItTheProgramIsEnding) {
    startGame();
    bool bShutdownSeen = false, bResourcesAlive = false;
    auto* probe = new PlayContextProbe();
    probe->bShutdownSeen = &bShutdownSeen;
    probe->bResourcesAlive = &bResourcesAlive;
    game->pGame = probe;
    // Another game screen on the stack below it (an intro, a cutscene).
    bool bOtherShutdownSeen = false, bOtherResourcesAlive = false;
    auto* other = new PlayContextProbe();
    other->bShutdownSeen = &bOtherShutdownSeen;
    other->bResourcesAlive = &bOtherResourcesAlive;
    other->bDeleteWhenPopped = true;
    game->contextManager->pushContext(other);
    game->contextManager->pushContext(probe);
    frames(2);
    shutDown();
    EXPECT_TRUE(bShutdownSeen);
    EXPECT_TRUE(bResourcesAlive);
    EXPECT_TRUE(bOtherShutdownSeen);
    EXPECT_TRUE(bOtherResourcesAlive) << "the other screens go before the surfaces too";
}

} // namespace
