// The bonus saucer in a running game: its crossing by system, the engine
// sound panned by its place and ended with it, its fire on every
// (15 - system)-th frame, and its death.
#include "game/enemies/display/RunningGame.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "game/effects/Explosion.h"
#include "game/enemies/Atom.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/GiftBox.h"
#include "game/enemies/PurpleZigzag.h"
#include "platform/bass/Bass.h"

#include <cmath>

using namespace gametest;

namespace {

// Fed to qelSrand at the end of SetUp, so each test starts from the same random sequence whatever
// ran before it.
constexpr std::uint32_t SEED = 1618;

// Reads the panning back from the sound channel itself. BASS pans lie between -1 and 1, so the
// start value -99 cannot pass for a position when the read fails; the EXPECT does not stop the
// test, and the value is still returned.
float pan(const FlyingSaucer& saucer) {
    float value = -99;
    EXPECT_TRUE(BASS_ChannelGetAttribute(saucer.engineChannel.channel, BASS_ATTRIB_PAN, &value));
    return value;
}

class Saucers : public RunningGame {
protected:
    void SetUp() override {
        RunningGame::SetUp();
        textures["bmp_flyingsaucer"] = [] { return solidTexture(4, 64, 32, 0xFF40FF40u); };
        startPlay();
        join(0);
        qelSrand(SEED);
    }
    // The saucer joins the game's enemy list, yet the tests mostly update it through the returned
    // pointer. That pointer must not be used once the list has been updated after the saucer's
    // death.
    FlyingSaucer* saucer(double x = -50, double y = 80) {
        auto* made = new FlyingSaucer(x, y);
        play->pEnemies->append(made);
        return made;
    }
};

TEST_F(Saucers, CrossesFasterInLaterSystemsAndIsRemovedPastTheRightEdge) {
    for (int s : {0, 4, 10}) {
        SCOPED_TRACE(testing::Message() << "system " << s);
        play->system = s;
        FlyingSaucer* f = saucer();
        double x = -50;
        int updates = 0;
        // The limit of 1000 turns a saucer that never leaves into a failure instead of an endless
        // loop.
        while (!f->bDead && updates < 1000) {
            f->update();
            x += s + 5;
            ++updates;
            // Exact comparison works here because the start and each step are whole numbers, which
            // a double holds without rounding.
            ASSERT_EQ(f->SpriteObject::x, x);
            ASSERT_EQ(f->SpriteObject::y, 80);
            EXPECT_EQ(f->bDead, x > 680);
        }
        // The edge is exclusive. In system 0, 146 steps of 5 reach exactly 680 and one more is
        // needed, giving 147; in system 10, 730 / 15 rounds down to 48, and the 49th step lands on
        // 685.
        EXPECT_EQ(updates, static_cast<int>(std::floor(730.0 / (s + 5))) + 1);
        // Death merely sets the flag; the saucer leaves the list when the list is next updated.
        play->pEnemies->update();
        EXPECT_EQ(play->pEnemies->first, nullptr);
    }
}

TEST_F(Saucers, TheEnginePanFollowsTheSaucerFromHardLeftToHardRight) {
    play->system = 0;
    FlyingSaucer* f = saucer(-5, 80);
    // The pan is already right before the first update, so the sound does not start in the centre.
    EXPECT_FLOAT_EQ(pan(*f), -1.0f);
    struct Row {
        double before;
        float pan;
    };
    // Each update moves it 5 px first.
    const Row rows[] = {{-5, -1.0f}, {155, -0.5f}, {315, 0.0f}, {475, 0.5f}, {635, 1.0f}, {670, 1.0f}};
    // The pan is (x - 320) / 320 held within -1 and 1, taken after the move: from 155 the saucer
    // goes to 160, which gives -0.5, and from 670 to 675, which is held at 1.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "from x " << row.before);
        f->SpriteObject::x = row.before;
        f->update();
        EXPECT_FLOAT_EQ(pan(*f), row.pan);
    }
    EXPECT_FALSE(f->bDead);
    f->update(); // at 680: not past it yet
    EXPECT_FALSE(f->bDead);
    f->update();
    EXPECT_TRUE(f->bDead);
}

TEST_F(Saucers, TheEngineSoundPlaysAsLongAsTheSaucerLives) {
    for (bool bShot : {false, true}) {
        SCOPED_TRACE(bShot ? "shot down" : "flown out");
        // From 676 a single update of at least 5 px passes 680, while the one at 300 stays in the
        // field until the hit.
        FlyingSaucer* f = saucer(bShot ? 300 : 676, 80);
        // The handle is copied because the saucer can no longer be asked for it after the list
        // update below.
        HCHANNEL channel = f->engineChannel.channel;
        ASSERT_NE(channel, 0u);
        EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
        if (bShot)
            f->hit(100, 0);
        else
            f->update();
        ASSERT_TRUE(f->bDead);
        // The sound outlasts the death flag and ends with the removal from the list.
        EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
        play->pEnemies->update();
        ASSERT_EQ(play->pEnemies->first, nullptr);
        EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
    }
}

TEST_F(Saucers, FiresStraightDownOnEveryFifteenMinusSystemthFrame) {
    struct Row {
        int system;
        int difficulty;
        int shotsIn60Frames;
    };
    // The interval is 15, 10 or 5 frames, so 60 frames give 4, 6 or 12 shots. The last row differs
    // in difficulty alone, which changes the speed of the shots but not their number.
    const Row rows[] = {{0, 0, 4}, {5, 0, 6}, {10, 0, 12}, {10, 1, 12}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "system " << row.system << " difficulty " << row.difficulty);
        play->system = row.system;
        player(0).difficulty = row.difficulty;
        play->pEnemyShots->deleteChildren();
        FlyingSaucer* f = saucer(0, 90);
        // Counting starts at 1, since frame 0 would divide evenly too and add a shot. In system 10
        // the saucer passes 680 at frame 46, yet its direct updates are still expected to fire at
        // 50, 55 and 60.
        for (int frame = 1; frame <= 60; ++frame) {
            qel->frameCount = frame;
            int before = count(play->pEnemyShots);
            f->update();
            bool bFired = count(play->pEnemyShots) > before;
            EXPECT_EQ(bFired, frame % (15 - row.system) == 0) << "frame " << frame;
        }
        EXPECT_EQ(count(play->pEnemyShots), row.shotsIn60Frames);
        for (BasicLink* l = play->pEnemyShots->first; l; l = l->next) {
            // The list links are plain BasicLink pointers, so they are cast to QelBase before the
            // real type can be tested.
            auto* shot = dynamic_cast<PurpleZigzag*>(static_cast<QelBase*>(l));
            ASSERT_NE(shot, nullptr);
            EXPECT_NEAR(shot->velX, 0.0, 1e-6);
            // In system 10 at difficulty 1 this is 10 + 5 + 3 = 18 px an update.
            EXPECT_NEAR(shot->velY, row.system + 5 + 3 * row.difficulty, 1e-6);
            EXPECT_EQ(shot->y, 90);
        }
        f->bDead = true;
    }
}

TEST_F(Saucers, ShotDownItExplodesScoresAThousandAndDropsAnAtomOrAGiftBox) {
    // The random sequence runs on from round to round, so the six kills do not all repeat the same
    // draw.
    for (int n = 0; n < 6; ++n) {
        play->pPickups->deleteChildren();
        play->pFrontEffects->deleteChildren();
        // Cleared flags keep the drop of one round from influencing the next.
        for (bool& bDropped : play->bDroppedThisWave)
            bDropped = false;
        int before = player(0).score;
        FlyingSaucer* f = saucer(320, 100);
        EXPECT_EQ(f->hitPoints, 100);
        f->hit(60, 0);
        EXPECT_FALSE(f->bDead);
        // The second hit takes exactly the 40 points left, so reaching zero is enough to die.
        f->hit(40, 0);
        EXPECT_TRUE(f->bDead);
        // The difference covers both hits and the kill together.
        EXPECT_EQ(player(0).score - before, 1000);
        EXPECT_EQ(countOf<Explosion>(play->pFrontEffects), 1);
        EXPECT_EQ(countOf<Atom>(play->pPickups) + countOf<GiftBox>(play->pPickups), 1);
    }
}

} // namespace
