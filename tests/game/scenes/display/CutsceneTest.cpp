// The cutscenes of systems 1 to 10 on the running program, one frame period
// per frame: each one's length and sounds, Cutscene2's swerve, Cutscene1's
// saucer engine, and what a skip stops and fades.
#include "game/core/display/GameFixture.h"
#include "game/scenes/display/SceneRecorder.h"

#include "engine/media/audio/QelAudio.h"
#include "engine/media/audio/SoundStream.h"
#include "game/scenes/Cutscene1.h"
#include "game/scenes/Cutscene10.h"
#include "game/scenes/Cutscene2.h"
#include "game/scenes/Cutscene3.h"
#include "game/scenes/Cutscene4.h"
#include "game/scenes/Cutscene5.h"
#include "game/scenes/Cutscene6.h"
#include "game/scenes/Cutscene7.h"
#include "game/scenes/Cutscene8.h"
#include "game/scenes/Cutscene9.h"
#include "platform/bass/Bass.h"

#include <cmath>
#include <functional>

using namespace gametest;

namespace {

constexpr double PERIOD = 0.04;

struct Sounded {
    double at;
    const char* name;
};

struct Case {
    const char* name;
    std::function<ContextCutscene*()> make;
    int frames; // until its fighter's path is done
    std::vector<Sounded> sounds;
};

// Lengths from the paths: waits in frames of 1/25 s, segments of their
// control polygon's length at 4 px a frame (8 when boosted).
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"Cutscene1", [] { return new Cutscene1(); }, 100 + 58 + 150 + 93 + 25, {{7.0, "wav_jetsonsEngine"}}},
        // The swerve at 6 s starts a fresh 250 px curve and a 4 s wait.
        {"Cutscene2", [] { return new Cutscene2(); }, 150 + 63 + 100,
         {{6.0, "wav_skid"}, {6.5, "wav_carhorn"}, {9.0, "wav_bonewah"}}},
        {"Cutscene3", [] { return new Cutscene3(); }, 100 + 78 + 150 + 73 + 25,
         {{3.0, "wav_engineStop"}, {12.0, "wav_coinBounce"}}},
        // Boosted up and off the top, then slowed: the two curves round the
        // roadblock take their length from the mover's automatic control
        // points (as measured).
        {"Cutscene4", [] { return new Cutscene4(); }, 350, {{3.0, "wav_skid"}}},
        {"Cutscene5", [] { return new Cutscene5(); }, 100 + 73 + 50 + 78 + 50, {}},
        {"Cutscene6", [] { return new Cutscene6(); }, 75 + 75 + 75, {{2.0, "wav_engineStart"}}},
        {"Cutscene7", [] { return new Cutscene7(); }, 88 + 75 + 125,
         {{3.0, "wav_jetsonsEngine"}, {5.0, "wav_skid"}, {5.5, "wav_carhorn"}}},
        {"Cutscene8", [] { return new Cutscene8(); }, 75 + 75 + 150, {{2.0, "wav_engineStart"}, {7.0, "wav_policeSiren"}}},
        {"Cutscene9", [] { return new Cutscene9(); }, 75 + 75 + 100, {{2.0, "wav_engineStart"}, {5.0, "wav_policeSiren"}}},
        {"Cutscene10", [] { return new Cutscene10(); }, 225, {{3.0, "wav_whistle"}, {6.0, "wav_bonewah"}}},
    };
    return all;
}

class Cutscenes : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        useSteppedClock();
        startGame();
    }
    // Frames until the scene has gone (finished in the last but one).
    int run(ContextCutscene* scene, SceneRecorder* recorder = nullptr) {
        int n = 0;
        while (top() == scene && n < 3000) {
            frame();
            ++n;
            if (recorder)
                recorder->look(n);
        }
        return n;
    }
    void pressFire() { tapKey(game->gameData.keyBindings[GlobalData::ACTION_FIRE][0]); }
    static bool playing(const SoundChannel& channel) {
        return BASS_ChannelIsActive(channel.channel) == BASS_ACTIVE_PLAYING;
    }
};

TEST_F(Cutscenes, EachRunsItsFightersPathWithItsSoundsAtTheirMoments) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        ContextCutscene* scene = c.make();
        game->contextManager->pushContext(scene);
        SceneRecorder recorder;
        int frames = run(scene, &recorder);
        // A frame or so per node for where each starts and ends.
        EXPECT_NEAR(frames, c.frames, 5);
        ASSERT_EQ(recorder.played.size(), c.sounds.size());
        for (size_t i = 0; i < c.sounds.size(); ++i) {
            EXPECT_EQ(recorder.played[i].second, c.sounds[i].name);
            EXPECT_NEAR(recorder.played[i].first, c.sounds[i].at / PERIOD, 2) << c.sounds[i].name;
        }
    }
}

TEST_F(Cutscenes, TheRoadblockSkidSlowsTheFighterAndItsFlames) {
    auto* scene = new Cutscene4();
    game->contextManager->pushContext(scene);
    frames(70);
    EXPECT_EQ(scene->fighter.PathMover::speed, 8.0);
    frames(10);
    EXPECT_EQ(scene->fighter.PathMover::speed, 4.0) << "slowed at the skid";
    for (const EngineFlame& flame : scene->fighter.flames)
        EXPECT_EQ(flame.targetThrust, 3);
}

TEST_F(Cutscenes, ThePigsSwerveStartsAFreshPathFromWhereTheFighterIs) {
    auto* scene = new Cutscene2();
    game->contextManager->pushContext(scene);
    while (scene->sceneTime < 5.9)
        frame();
    double x = scene->fighter.PathMover::x;
    frames(4);
    // Heading up and to the left for x - 100 at the top, with a wait after:
    // the rest of the old path (the wait at the top) is gone.
    EXPECT_LT(scene->fighter.PathMover::x, x);
    EXPECT_EQ(scene->fighter.PathMover::endX, x - 100);
    EXPECT_EQ(scene->fighter.PathMover::endY, -50);
    int queued = 0;
    for (BasicLink* l = scene->fighter.nodes.first; l; l = l->next)
        ++queued;
    EXPECT_EQ(queued, 1) << "only the new wait is left to run";
}

TEST_F(Cutscenes, TheSaucersEngineStopsOnceTheSaucerHasCrossed) {
    auto* scene = new Cutscene1();
    game->contextManager->pushContext(scene);
    while (scene->sceneTime < 7.2)
        frame();
    EXPECT_TRUE(playing(scene->engineChannel));
    while (scene->saucer->x < 670)
        frame();
    frames(2);
    EXPECT_FALSE(playing(scene->engineChannel));
    scene->engineChannel.play(); // as if it had sounded again
    frame();
    EXPECT_FALSE(playing(scene->engineChannel)) << "stopped every frame after the crossing";
}

TEST_F(Cutscenes, ASkippedSceneStopsItsChannelAndFadesTheMusic) {
    struct Skipped {
        const char* name;
        std::function<ContextCutscene*()> make;
        double at;
        std::function<const SoundChannel&(ContextCutscene*)> channel;
    };
    const Skipped skipped[] = {
        {"Cutscene1", [] { return new Cutscene1(); }, 7.5,
         [](ContextCutscene* s) -> const SoundChannel& { return static_cast<Cutscene1*>(s)->engineChannel; }},
        {"Cutscene7", [] { return new Cutscene7(); }, 3.5,
         [](ContextCutscene* s) -> const SoundChannel& { return static_cast<Cutscene7*>(s)->engineChannel; }},
        {"Cutscene8", [] { return new Cutscene8(); }, 7.5,
         [](ContextCutscene* s) -> const SoundChannel& { return static_cast<Cutscene8*>(s)->sirenChannel; }},
        {"Cutscene9", [] { return new Cutscene9(); }, 5.5,
         [](ContextCutscene* s) -> const SoundChannel& { return static_cast<Cutscene9*>(s)->sirenChannel; }},
    };
    for (const Skipped& c : skipped) {
        SCOPED_TRACE(c.name);
        game->gameData.bInGameMusic = true;
        ContextCutscene* scene = c.make();
        game->contextManager->pushContext(scene);
        ASSERT_NE(qel->pQelAudio->pMusic, nullptr) << "the cutscene music plays";
        while (scene->sceneTime < c.at)
            frame();
        HCHANNEL channel = c.channel(scene).channel;
        ASSERT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
        pressFire();
        ASSERT_NE(top(), scene);
        EXPECT_NE(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
        EXPECT_EQ(qel->pQelAudio->pMusic, nullptr) << "faded out";
    }
}

TEST_F(Cutscenes, WithTheInGameMusicOffTheyLeaveTheMusicAloneUntilTheyClose) {
    game->gameData.bInGameMusic = false;
    SoundStream* before = qel->pQelAudio->pMusic;
    ASSERT_NE(before, nullptr);
    auto* scene = new Cutscene5();
    game->contextManager->pushContext(scene);
    frames(5);
    EXPECT_EQ(qel->pQelAudio->pMusic, before);
    pressFire();
    EXPECT_EQ(qel->pQelAudio->pMusic, nullptr) << "still faded when it closes";
}

} // namespace
