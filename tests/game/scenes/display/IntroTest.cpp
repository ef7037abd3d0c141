// The intro on the running program, one frame period per frame: its
// timeline frame by frame (stage, captions, pan, actors, sounds, music, the
// end), a skip while the music stands stopped, one long frame over the
// fighter's entrance, and frames drawn without a tick.
#include "game/core/display/GameFixture.h"
#include "game/scenes/display/SceneRecorder.h"

#include "engine/core/engine/SteppedClock.h"
#include "engine/media/audio/QelAudio.h"
#include "engine/media/audio/SoundStream.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/stack/TransitionOverlay.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/Sky.h"
#include "game/effects/TimedMessage.h"
#include "game/scenes/ContextIntro.h"
#include "game/scenes/VorlackIntro.h"

#include <cmath>

using namespace gametest;

namespace {

constexpr double PERIOD = 0.04;

// The frame of the scene in which the timeline passes t, give or take the
// rounding of the summed steps: the last frame before it and the first by
// which it has passed.
int frameOf(double t) { return static_cast<int>(std::lround(t / PERIOD)); }
int before(double t) { return frameOf(t) - 1; }
int after(double t) { return frameOf(t) + 1; }
// The frame of an event at t.
::testing::AssertionResult atFrameOf(int frame, double t) {
    if (std::abs(frame - frameOf(t)) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame " << frame << " is not the frame of " << t << " s";
}

template <class T>
int countChildren(QelBase* parent) {
    int n = 0;
    for (BasicLink* l = parent->first; l; l = l->next)
        if (!l->bDead && dynamic_cast<T*>(static_cast<QelBase*>(l)))
            ++n;
    return n;
}

class Intro : public GameFixture {
protected:
    // A fresh intro on top of whatever start-up left.
    ContextIntro* startIntro() {
        useSteppedClock();
        startGame();
        intro = new ContextIntro();
        game->contextManager->pushContext(intro);
        frames(1);
        return intro;
    }
    // Runs frames until the intro has gone or the count is reached; returns
    // the frames run. Frame 1 is the intro's first.
    int runUntil(int lastFrame) {
        while (frameNumber < lastFrame && top() == intro) {
            ++frameNumber;
            frame();
            if (recorder)
                recorder->look(frameNumber);
        }
        return frameNumber;
    }
    SoundStream* menuMusic() { return static_cast<SoundStream*>(qel->pResourceManager->find("musicMenu", true)); }
    void pressFire() { tapKey(game->gameData.keyBindings[GlobalData::ACTION_FIRE][0]); }

    ContextIntro* intro = nullptr;
    int frameNumber = 1;
    SceneRecorder* recorder = nullptr;
};

TEST_F(Intro, PlanetsLieWhereTheSystemsAreAndTheLastIsTheSun) {
    startIntro();
    const int expected[] = {-1630, -1498, -1282, -955, -692, -473, -238, -126, -36, 55, 320};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(intro->planetX[i], expected[i]) << "planet " << i;
    EXPECT_EQ(game->cameraX, 640);
    EXPECT_EQ(game->contextManager->overlay->target, 0);
}

TEST_F(Intro, TimelineRunsFrameByFrameToItsEnd) {
    startIntro();
    SceneRecorder sounds;
    recorder = &sounds;

    runUntil(before(11.7));
    EXPECT_EQ(intro->first, nullptr) << "nothing is set up before 11.7 s";
    runUntil(after(11.7));
    EXPECT_EQ(countChildren<Sky>(intro), 1);
    EXPECT_EQ(countChildren<SpriteObject>(intro) - countChildren<TimedMessage>(intro) - 1, 11) << "planets";
    EXPECT_EQ(countChildren<TimedMessage>(intro), 4);

    runUntil(before(13.0));
    EXPECT_EQ(game->cameraX, 640) << "the pan starts at 13 s";
    runUntil(after(41.6));
    EXPECT_EQ(countChildren<TimedMessage>(intro), 9);
    runUntil(before(57.2));
    EXPECT_EQ(game->cameraX, -446) << "the pan stops with the home planet centred";

    EXPECT_EQ(intro->fighter, nullptr);
    runUntil(after(57.2));
    ASSERT_NE(intro->fighter, nullptr);
    ASSERT_NE(intro->loneVorlack, nullptr);
    EXPECT_EQ(intro->fighter->pSurface, game->bmp_fighterSideView->getSurf(0));
    EXPECT_EQ(countChildren<VorlackIntro>(intro), 1);

    runUntil(after(59.8));
    EXPECT_NE(intro->laser, nullptr);
    // The shot passes the vorlack: it is gone and the vorlack flees, panicking.
    runUntil(after(63.0));
    EXPECT_EQ(intro->laser, nullptr);
    EXPECT_TRUE(intro->loneVorlack->bPanic);
    EXPECT_EQ(intro->loneVorlack->speed, -6);

    runUntil(after(63.7));
    EXPECT_EQ(countChildren<VorlackIntro>(intro), 191);

    runUntil(after(66.3));
    EXPECT_EQ(qel->pQelAudio->pMusic, nullptr) << "the music stops at 66.3 s";
    EXPECT_EQ(intro->fighter->pSurface, game->bmp_fighterSideView->getSurf(1));
    // Turned and put behind the left edge, then racing right at 10 a frame.
    EXPECT_GE(intro->fighter->x, game->cameraX - 540 + 10);
    EXPECT_LE(intro->fighter->x, game->cameraX - 540 + 20);

    runUntil(after(68.9));
    EXPECT_EQ(qel->pQelAudio->pMusic, menuMusic());
    runUntil(after(96.2));
    EXPECT_EQ(countChildren<TimedMessage>(intro), 13);

    int last = runUntil(5000);
    // Finished in its last frame, popped in the next.
    EXPECT_TRUE(atFrameOf(last - 1, 126.1)) << "the intro ends at 126.1 s";
    EXPECT_NE(top(), intro);

    ASSERT_EQ(sounds.played.size(), 4u);
    EXPECT_EQ(sounds.played[0].second, "wav_weaponLaser");
    EXPECT_TRUE(atFrameOf(sounds.played[0].first, 59.8));
    // The hit falls between the shot and the swarm.
    EXPECT_EQ(sounds.played[1].second, "wav_vorlackHit");
    EXPECT_GT(sounds.played[1].first, frameOf(59.8));
    EXPECT_LT(sounds.played[1].first, frameOf(63.7));
    EXPECT_EQ(sounds.played[2].second, "wav_recordscratch");
    EXPECT_TRUE(atFrameOf(sounds.played[2].first, 66.3));
    EXPECT_EQ(sounds.played[3].second, "wav_engineStart");
    EXPECT_TRUE(atFrameOf(sounds.played[3].first, 66.95));
}

TEST_F(Intro, FramesDrawnWithoutATickRepeatNoEvent) {
    startIntro();
    SceneRecorder sounds;
    recorder = &sounds;
    auto renderOnly = [this] {
        qel->bTickWhilePaused = false;
        qel->bWindowActive = false;
        frame(); // to the paused mode
        frame(); // drawn, not ticked
        frame();
        qel->bWindowActive = true;
        frame(); // back
    };
    runUntil(after(11.7));
    int children = countChildren<QelBase>(intro);
    renderOnly();
    EXPECT_EQ(countChildren<QelBase>(intro), children) << "the stage is built once";

    runUntil(after(57.2));
    SpriteObject* fighter = intro->fighter;
    renderOnly();
    EXPECT_EQ(intro->fighter, fighter);
    EXPECT_EQ(countChildren<VorlackIntro>(intro), 1) << "one lone vorlack";

    runUntil(after(59.8));
    renderOnly();
    recorder->look(frameNumber);
    ASSERT_FALSE(sounds.played.empty());
    ASSERT_EQ(sounds.played.size(), 1u) << "the laser sounds once";
    EXPECT_EQ(sounds.played[0].second, "wav_weaponLaser");
}

TEST_F(Intro, OneLongFrameOverTheFightersEntranceStillBringsItTurned) {
    startIntro();
    runUntil(after(56.0));
    // One frame that carries the scene time from 56 s past the turn at 66.3 s.
    // The pacer measures the step at the end of a frame; the next one takes
    // it, whole, when the engine's cap on a frame's time allows.
    qel->maxFrameDuration = 60;
    SteppedClock::advance(frameOf(67.0) - frameNumber);
    frames(2);
    ASSERT_GT(intro->sceneTime, 66.3);
    ASSERT_EQ(top(), intro);
    ASSERT_NE(intro->fighter, nullptr);
    EXPECT_EQ(intro->fighter->pSurface, game->bmp_fighterSideView->getSurf(1));
    frames(10);
    EXPECT_EQ(top(), intro);
}

TEST_F(Intro, SkippedWhileTheMusicStandsStoppedStartsTheMenuMusic) {
    startIntro();
    runUntil(after(67.0));
    ASSERT_EQ(qel->pQelAudio->pMusic, nullptr);
    pressFire();
    EXPECT_NE(top(), intro);
    EXPECT_EQ(qel->pQelAudio->pMusic, menuMusic());
}

TEST_F(Intro, SkippedEarlyLeavesTheMenuMusicPlaying) {
    startIntro();
    SoundStream* before = qel->pQelAudio->pMusic;
    runUntil(after(20.0));
    pressFire();
    EXPECT_NE(top(), intro);
    EXPECT_EQ(qel->pQelAudio->pMusic, before);
}

} // namespace
