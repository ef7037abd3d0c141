// The play context and its wave director on the running program: the
// timeline of states and announcements, the wave bonuses, the clearing
// between systems, the end of the game and the pause.
#include "game/play/display/PlayFixture.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/media/drawing/Renderable.h"
#include "engine/media/drawing/Texture.h"
#include "frontend/screens/ContextHallOfFame.h"
#include "game/core/GameObject.h"
#include "game/effects/Sky.h"
#include "game/effects/TimedLabel.h"
#include "game/enemies/Atom.h"
#include "game/scenes/ContextPause.h"
#include "game/ships/Weapon.h"
#include "platform/dinput8/DikCodes.h"

using namespace gametest;

namespace {

// Drives the play context through its wave states and checks what each one announces, pays, resets
// or removes. Changing to ADVANCE counts the next wave, so a test sets the wave before the one it
// wants. From there the usual path is ANNOUNCE, SPAWN and back to ADVANCE, with the system states
// put in around every tenth wave. The step helpers return the seconds that passed, which are
// compared with the expected delays. Other tests call startWave(), endWave() or clearObjects()
// directly to look at one rule without the timeline.
class PlayContext : public PlayFixture {};

// A timer is noticed on the first step at or after its due time, so a measured delay may be off by
// up to one step. The small extra absorbs rounding.
constexpr double ONE_FRAME = STEP + 1e-9;

TEST_F(PlayContext, TheFirstWaveIsAnnouncedAfterTheSystemIntroAndItsStartAndComesASecondLater) {
    startPlay();
    // The change acts at once: the wave goes from 0 to 1 and the state moves on to the intro
    // within this call.
    play->changeState(ContextGame::ADVANCE, 0.0);
    EXPECT_EQ(play->wave, 1);
    EXPECT_EQ(play->state, ContextGame::SYSTEM_INTRO) << "the first wave of a system goes straight to its intro";

    EXPECT_NEAR(stepUntilState(ContextGame::SYSTEM_START), 3.0, ONE_FRAME);
    EXPECT_EQ(play->pNameLabel->text, text(StringId::NEWSYSTEM));
    EXPECT_EQ(play->pTitleLabel->text, "pluto");
    EXPECT_NEAR(play->pTitleLabel->timeLeft, 2.0, ONE_FRAME);
    EXPECT_FALSE(play->pHud[0]->bHidden);
    EXPECT_FALSE(play->pHud[1]->bHidden);

    EXPECT_NEAR(stepUntilState(ContextGame::ANNOUNCE), 3.0, ONE_FRAME);
    EXPECT_EQ(play->pNameLabel->text, "wave 1");
    EXPECT_EQ(play->pTitleLabel->text, "first contact");
    EXPECT_EQ(play->pSky->targetSpeedY, -1);
    // The wave's clock starts with its announcement, a second before its enemies are spawned.
    EXPECT_NEAR(play->waveStartTime, play->sceneTime, ONE_FRAME);

    EXPECT_NEAR(stepUntilSpawnedAndCleared(), 1.0, ONE_FRAME);
    // With its enemies gone the wave ends a second later, and the next one
    // is counted at once.
    EXPECT_NEAR(stepUntilState(ContextGame::ADVANCE), 1.0, ONE_FRAME);
    // ADVANCE has already counted when it is seen from outside. The stage is zero-based, so wave 2
    // is stage 1.
    EXPECT_EQ(play->wave, 2);
    EXPECT_EQ(play->stage, 1);
    EXPECT_NEAR(stepUntilState(ContextGame::ANNOUNCE), 1.0, ONE_FRAME);
    EXPECT_EQ(play->pNameLabel->text, "wave 2");
    EXPECT_EQ(play->pTitleLabel->text, "classic invasion");
    EXPECT_EQ(play->pSky->targetSpeedY, -2);
    EXPECT_NEAR(stepUntilState(ContextGame::SPAWN), 1.0, ONE_FRAME);
}

TEST_F(PlayContext, AWaveEndsOneSecondAfterItsLastEnemyIsGone) {
    startPlay();
    // ADVANCE makes this wave 3, and the end of that wave makes it the 4 checked at the bottom.
    play->wave = 2;
    play->changeState(ContextGame::ADVANCE, 0.0);
    stepUntilSpawnedAndCleared();
    // A bare object will do as an enemy, because the wave's end depends on the list being empty
    // and not on what is in it. The list takes it over, and marking it dead lets a later step
    // remove it.
    auto* enemy = new GameObject(); // the last of the wave
    play->pEnemies->addChild(enemy);
    step(100);
    EXPECT_EQ(play->state, ContextGame::SPAWN) << "the wave runs while an enemy lives";
    enemy->bDead = true;
    EXPECT_NEAR(stepUntilState(ContextGame::ADVANCE), 1.0, ONE_FRAME);
    EXPECT_EQ(play->wave, 4);
}

TEST_F(PlayContext, AfterTheTenthWaveTheSystemIsClearAndTheWarpLeadsToTheNextSystem) {
    startPlay();
    join(0);
    play->wave = 9;
    // The test skips the system start, which would show the displays. Showing this one by hand
    // gives the hiding at the system's end something to change.
    play->pHud[0]->bHidden = false;
    play->changeState(ContextGame::ADVANCE, 0.0);
    stepUntilSpawnedAndCleared();
    EXPECT_EQ(play->pTitleLabel->text, "show'em who's boss!");
    // The tenth wave ends in SYSTEM_END in place of ADVANCE, so the wave is still 10 during the
    // warp and becomes 11 only when the warp is over.
    stepUntilState(ContextGame::SYSTEM_END, 1.1);
    EXPECT_EQ(play->pTitleLabel->text, "system clear!");
    EXPECT_EQ(play->pSubtitleLabel->text, "prepare for warp");
    EXPECT_EQ(play->pSubtitleLabel->blinkPeriod, 2);
    EXPECT_EQ(play->pSky->targetSpeedY, -32.0);
    EXPECT_TRUE(play->pHud[0]->bHidden);
    EXPECT_TRUE(play->pHud[1]->bHidden);

    EXPECT_NEAR(stepUntilState(ContextGame::SYSTEM_INTRO), 3.0, ONE_FRAME);
    EXPECT_EQ(play->wave, 11);
    EXPECT_EQ(play->system, 1);
    EXPECT_EQ(player(0).state, PlayerData::RESPAWNING) << "each system respawns the active players";
    EXPECT_EQ(player(1).state, PlayerData::NOT_JOINED);
    stepUntilState(ContextGame::SYSTEM_START);
    EXPECT_EQ(play->pTitleLabel->text, "neptune");
}

TEST_F(PlayContext, TheLastSystemEndsTheGameTenSecondsAfterItsLastWave) {
    startPlay();
    join(0);
    play->wave = 109;
    play->changeState(ContextGame::ADVANCE, 0.0);
    stepUntilSpawnedAndCleared();
    stepUntilState(ContextGame::SYSTEM_END, 1.1);
    EXPECT_EQ(play->pTitleLabel->text, "oh yeah!");
    EXPECT_EQ(play->pSubtitleLabel->text, "die, egg!");
    EXPECT_NEAR(play->pTitleLabel->timeLeft, 4.0, ONE_FRAME);
    EXPECT_NEAR(play->pSubtitleLabel->timeLeft, 3.0, ONE_FRAME);
    // A leftover highlight is planted so that the reset to -1 at the end of the game can be seen.
    game->profiles.highlightSlot = 3;
    // The wait is longer than the helper is given elsewhere in this test, so the limit is raised
    // to 11 seconds to leave room for the 10.
    EXPECT_NEAR(stepUntilState(ContextGame::END_OF_GAME, 11.0), 10.0, ONE_FRAME);
    EXPECT_EQ(play->wave, 110) << "no wave 111 is counted";
    EXPECT_TRUE(play->bFinished);
    EXPECT_EQ(game->profiles.highlightSlot, -1);
    bool bHallOfFame = false;
    for (BasicLink* link = game->contextManager->first; link; link = link->next)
        bHallOfFame |= dynamic_cast<ContextHallOfFame*>(static_cast<QelBase*>(link)) != nullptr;
    EXPECT_TRUE(bHallOfFame);
}

// The warp has a change to ADVANCE waiting when the last ship is lost. GAME_OVER must replace it,
// or the game would go on to wave 11. That the wave is still 10 five seconds later shows that the
// waiting change was dropped.
TEST_F(PlayContext, LosingTheLastLifeCallsGameOverOverAPendingStateAndEndsFiveSecondsLater) {
    startPlay();
    join(0);
    play->wave = 9;
    play->changeState(ContextGame::ADVANCE, 0.0);
    stepUntilSpawnedAndCleared();
    stepUntilState(ContextGame::SYSTEM_END, 1.1);
    ASSERT_EQ(play->stateGoto, ContextGame::ADVANCE) << "the warp is pending the next system";
    // The name label gets a text of its own first, so that a game over which wrote to it would be
    // noticed.
    play->pNameLabel->setText("still here", 2.0, 0);
    player(0).lives = 1;
    player(0).shipDestroyed();
    EXPECT_EQ(player(0).state, PlayerData::OUT);
    EXPECT_EQ(play->state, ContextGame::GAME_OVER);
    EXPECT_EQ(play->pTitleLabel->text, "game over!");
    EXPECT_EQ(play->pTitleLabel->blinkPeriod, 1);
    EXPECT_EQ(play->pNameLabel->text, "still here") << "only the title label shows it";
    EXPECT_NEAR(stepUntilState(ContextGame::END_OF_GAME), 5.0, ONE_FRAME);
    EXPECT_EQ(play->wave, 10);
    EXPECT_TRUE(play->bFinished);
}

// The waves in the table are one less than those played: 28 leads to wave 29, the ninth of its
// system. Wave 59 is also a ninth wave but lies in the belt, and wave 28 is not a ninth, so
// neither gives the refusal.
TEST_F(PlayContext, TheBonusStageAfterABombInTheSystemSaysThereIsNoBonus) {
    startPlay();
    struct Case {
        int wave;
        bool bBombInSystem;
        bool bRefused;
    } cases[] = {{28, true, true}, {28, false, false}, {58, true, false} /* the belt */, {27, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        play->pSubtitleLabel->clear();
        // The text is emptied as well as the label, since the check below reads the text and a
        // refusal left from the previous case would count as a new one.
        play->pSubtitleLabel->text.clear();
        play->wave = c.wave;
        play->bBombUsedInSystem = c.bBombInSystem;
        play->changeState(ContextGame::ADVANCE, 0.0, true);
        stepUntilState(ContextGame::SPAWN);
        std::string shown = play->pSubtitleLabel->text;
        // Which of the three refusals is shown is left open, so that the test does not depend on
        // the draw.
        bool bRefusal = shown == text(StringId::NOBONUS1) || shown == text(StringId::NOBONUS2) ||
                        shown == text(StringId::NOBONUS3);
        EXPECT_EQ(bRefusal, c.bRefused) << shown;
        if (c.bRefused) {
            EXPECT_EQ(play->pSubtitleLabel->blinkPeriod, 4);
            EXPECT_NEAR(play->pSubtitleLabel->timeLeft, 2.0, ONE_FRAME);
        }
    }
}

// Efficiency needs at least one kill and no fewer kills than shots, so 3 kills with 2 shots also
// earn it. The destroyer goes to the higher kill count and needs a kill from both players. In the
// first case player 0 gets both, 15000 + 10000 = 25000.
TEST_F(PlayContext, WaveEndPaysEfficiencyAndDestroyerUnlessABombWasLaunched) {
    startPlay();
    join(0);
    join(1);
    struct Case {
        int kills0, shots0, kills1, shots1;
        bool bBomb;
        std::vector<PopupSeen> expect0, expect1;
    };
    PopupSeen efficiency{text(StringId::BONUSEFFICIENCY), 15000, 1};
    PopupSeen destroyer{text(StringId::BONUSDESTROYER), 10000, 5};
    Case cases[] = {
        {3, 3, 1, 5, false, {efficiency, destroyer}, {}},
        {3, 2, 4, 9, false, {efficiency}, {destroyer}},
        {5, 9, 0, 0, false, {}, {}}, // 5 kills against 0: no destroyer
        {2, 9, 2, 9, false, {}, {}}, // equal counts
        {0, 0, 0, 0, false, {}, {}}, // no kill, no efficiency
        {3, 3, 1, 1, true, {}, {}},  // a bomb forfeits both
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kills0 << "/" << c.shots0 << " " << c.kills1 << "/" << c.shots1);
        // Popups of the previous case would otherwise be compared again. The scores are not reset,
        // which is why the payment is measured as a difference.
        clearPopups();
        player(0).killsThisWave = c.kills0;
        player(0).shotsThisWave = c.shots0;
        player(1).killsThisWave = c.kills1;
        player(1).shotsThisWave = c.shots1;
        play->bBombUsedInWave = c.bBomb;
        int score0 = player(0).score;
        play->endWave();
        EXPECT_EQ(popups(0), c.expect0);
        EXPECT_EQ(popups(1), c.expect1);
        int paid = 0;
        for (const PopupSeen& p : c.expect0)
            paid += p.points;
        EXPECT_EQ(player(0).score - score0, paid) << "a popup pays its points when it is made";
    }
}

TEST_F(PlayContext, WithOnePlayerTheDestroyerAndFirstKillAreNeverPaid) {
    startPlay();
    join(0);
    player(0).killsThisWave = 5;
    // With 5 kills from 9 shots efficiency is not due either, so the list must be empty and not
    // merely lack the destroyer.
    player(0).shotsThisWave = 9;
    play->endWave();
    EXPECT_TRUE(popups(0).empty());
    play->startWave();
    player(0).registerKill();
    // Other popups may appear after a kill, so just the first-kill title is ruled out.
    step(1);
    for (const PopupSeen& p : popups(0))
        EXPECT_NE(p.title, text(StringId::BONUSFIRSTKILL));
}

// The bonus needs wave 60, an active player and no bomb in the whole game. Each later part changes
// one of these conditions and starts the wave again.
TEST_F(PlayContext, TheMysteryBonusComesAtWaveSixtyOnlyIfNoBombWasEverLaunched) {
    startPlay();
    join(0);
    PopupSeen mystery{text(StringId::BONUSMYSTERY), 200000, 4};
    play->wave = 60;
    play->startWave();
    EXPECT_EQ(popups(0), std::vector<PopupSeen>{mystery});
    EXPECT_EQ(player(0).score, 200000);
    EXPECT_TRUE(popups(1).empty()) << "only active players";
    clearPopups();
    play->wave = 59;
    play->startWave();
    EXPECT_TRUE(popups(0).empty());
    play->wave = 60;
    play->bBombUsedInGame = true;
    play->startWave();
    EXPECT_TRUE(popups(0).empty()) << "a bomb anywhere in the game forfeits it";
}

// All counters are first given values that differ from their reset state, so one that was skipped
// would show. Player 1 never joins, yet its counters are reset as well.
TEST_F(PlayContext, StartingAWaveResetsItsCountersForBothPlayers) {
    startPlay();
    join(0);
    play->sceneTime = 12.5;
    for (int i = 0; i < 2; ++i) {
        player(i).killsThisWave = 4;
        player(i).shotsThisWave = 7;
        player(i).lastPickupTime = 3.0;
    }
    play->bFirstKillPending = false;
    play->maxPlayerDistance = 99;
    play->bBombUsedInWave = true;
    for (bool& b : play->bDroppedThisWave)
        b = true;
    play->startWave();
    EXPECT_TRUE(play->bFirstKillPending);
    EXPECT_EQ(play->maxPlayerDistance, 0.0);
    EXPECT_FALSE(play->bBombUsedInWave);
    EXPECT_EQ(play->waveStartTime, 12.5);
    for (bool b : play->bDroppedThisWave)
        EXPECT_FALSE(b);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(player(i).killsThisWave, 0);
        EXPECT_EQ(player(i).shotsThisWave, 0);
        EXPECT_EQ(player(i).lastPickupTime, 0.0);
    }
}

// Enemies are the one object list left alone. The call also ends the labels, forgets the bomb used
// in the system and respawns active players, while a player who has not joined stays so.
TEST_F(PlayContext, ClearingForANewSystemEmptiesEverythingButTheEnemies) {
    startPlay();
    join(0);
    ObjectList* cleared[] = {play->pEnemyShots,    play->pPlayerShots,   play->pPickups,
                             play->pBackEffects,   play->pMiddleEffects, play->pFrontEffects};
    for (ObjectList* list : cleared)
        list->addChild(new GameObject());
    play->pEnemies->addChild(new GameObject());
    play->pTitleLabel->setText("x", 2.0, 0);
    play->bBombUsedInSystem = true;
    play->clearObjects();
    for (ObjectList* list : cleared)
        EXPECT_EQ(list->first, nullptr);
    EXPECT_NE(play->pEnemies->first, nullptr);
    EXPECT_LE(play->pTitleLabel->timeLeft, 0);
    EXPECT_FALSE(play->bBombUsedInSystem);
    EXPECT_EQ(player(0).state, PlayerData::RESPAWNING);
    EXPECT_EQ(player(1).state, PlayerData::NOT_JOINED);
}

// The game's images are made as they are drawn. At a wave's start, one
// that no draw has used since the wave before last began gives its device
// textures back; drawn again, it is made again. The game's end gives back
// all of them. Frames are numbered here as the frame loop numbers them.
TEST_F(PlayContext, AGameImageUnusedForTwoWavesIsGivenBackAtTheNextWavesStartAndAllAtTheGamesEnd) {
    startPlay();
    auto texture = [](const char* name) {
        return static_cast<Texture*>(qel->pResourceManager->find(name, true));
    };
    Texture* boss = texture("bmp_vorlackBoss"); // a mosaic
    Texture* egg = texture("bmp_egg96");
    ASSERT_TRUE(boss->isParked());
    ASSERT_TRUE(egg->isParked());
    // Rendering records the frame of use, so the frame number must be set before the images are
    // drawn.
    auto drawAt = [](int frame, std::initializer_list<Texture*> drawn) {
        qel->frameCount = frame;
        for (Texture* t : drawn) {
            Renderable r;
            r.pSkin = t->skins[0];
            r.render();
        }
    };
    // The next wave starts at the frame: the last one's enemies shot down,
    // then its announcement.
    auto startWaveAt = [&](int frame) {
        // The first call finds the game already in ADVANCE. Later calls must first finish the
        // running wave to get there.
        if (play->state != ContextGame::ADVANCE) {
            stepUntilSpawnedAndCleared();
            stepUntilState(ContextGame::ADVANCE);
        }
        // The frame is set before the announcement, since that is when the wave start is recorded
        // and unused images are given back.
        qel->frameCount = frame;
        stepUntilState(ContextGame::ANNOUNCE);
    };
    play->wave = 2;
    play->changeState(ContextGame::ADVANCE, 0.0);
    startWaveAt(100); // wave 3
    drawAt(150, {boss, egg});
    EXPECT_FALSE(boss->isParked()) << "made as it is drawn";
    startWaveAt(200);
    drawAt(250, {egg});
    // This is wave 5, and the wave before last, wave 3, began at frame 100. The boss was drawn at
    // 150, after that, so it stays.
    startWaveAt(300);
    EXPECT_FALSE(boss->isParked()) << "drawn in the wave before last";
    // Now the limit is the start of wave 4 at frame 200. The boss, last drawn at 150, falls behind
    // it, while the egg, drawn at 250, does not.
    startWaveAt(400);
    EXPECT_EQ(play->wave, 6);
    EXPECT_TRUE(boss->isParked());
    EXPECT_FALSE(egg->isParked());
    drawAt(450, {boss});
    EXPECT_FALSE(boss->isParked()) << "made again when drawn again";
    // The finished game is removed by the frame loop, and by then even the boss image drawn just
    // before must be given back.
    play->bFinished = true;
    frames(2);
    ASSERT_EQ(game->pGame, nullptr);
    EXPECT_TRUE(boss->isParked());
    EXPECT_TRUE(egg->isParked());
}

// With nobody active the answer is -1, so a caller must check it before using it as an index. With
// one player active it is that player, and with two the pick is random; the bound of 20 in 100
// leaves wide room for chance.
TEST_F(PlayContext, TargetsARandomPlayerWhenBothAreActive) {
    startPlay();
    EXPECT_EQ(play->pickTargetPlayer(), -1);
    EXPECT_EQ(play->countActivePlayers(), 0);
    join(1);
    EXPECT_EQ(play->pickTargetPlayer(), 1);
    join(0);
    EXPECT_EQ(play->countActivePlayers(), 2);
    int seen[2] = {};
    for (int i = 0; i < 100; ++i)
        ++seen[play->pickTargetPlayer()];
    EXPECT_GT(seen[0], 20);
    EXPECT_GT(seen[1], 20);
}

TEST_F(PlayContext, EscapeAndAFocusLossPushOnePauseScreen) {
    startPlay();
    int pauses = 0;
    auto countPauses = [&] {
        pauses = 0;
        for (BasicLink* link = game->contextManager->first; link; link = link->next)
            pauses += dynamic_cast<ContextPause*>(static_cast<QelBase*>(link)) != nullptr;
        return pauses;
    };
    tapKey(DIK_ESCAPE);
    EXPECT_EQ(countPauses(), 1);
    EXPECT_EQ(game->contextManager->first != nullptr && top() != play, true);
    tapKey(DIK_ESCAPE); // closes the pause menu
    frames(2);
    EXPECT_EQ(top(), play);
    EXPECT_EQ(countPauses(), 0);

    // The focus is held off for three frames on purpose: a pause pushed on each inactive frame
    // would count three here.
    qel->bWindowActive = false;
    frames(3);
    EXPECT_EQ(countPauses(), 1) << "frames while the window is inactive push no second one";
    // The flag belongs to the running program and not to the play context, so it is put back
    // before the shutdown.
    qel->bWindowActive = true;
}

// The game is deleted while it still holds a joined player and a live effect. The running-game
// pointer must be null afterwards, and another screen must be left on top.
TEST_F(PlayContext, DeletingTheGameClearsTheRunningGameFirst) {
    startPlay();
    join(0);
    play->pFrontEffects->addChild(new GameObject());
    play->bFinished = true;
    frames(2);
    EXPECT_EQ(game->pGame, nullptr);
    EXPECT_NE(top(), nullptr);
}

} // namespace

namespace {

// Each rookie is given atoms up to a power of a third of the system number, rounded down. In
// system 7 that is 2, so power 1 gets one atom and power 0 gets two. A player already at that
// level gets neither atoms nor a popup.
TEST_F(PlayContext, CharityTopsUpARookiesPowerWithCappedAtoms) {
    startPlay();
    join(0);
    join(1);
    struct Case {
        int system;
        int difficulty;
        int power0, power1;
        int atoms0, atoms1;
    } cases[] = {
        {10, 0, 0, 3, 3, 0}, // 10 / 3 = 3
        {7, 0, 1, 0, 1, 2},
        {2, 0, 0, 0, 0, 0}, // s / 3 = 0 in the first three systems
        {10, 1, 0, 0, 0, 0}, // veterans get none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "system " << c.system << ", difficulty " << c.difficulty);
        clearPopups();
        play->pPickups->deleteChildren();
        play->system = c.system;
        // The wave is kept in line with the system, here always the first of it, so system 10
        // gives wave 101.
        play->wave = c.system * 10 + 1;
        player(0).difficulty = c.difficulty;
        player(1).difficulty = c.difficulty;
        player(0).pCurrentWeapon->power = c.power0;
        player(1).pCurrentWeapon->power = c.power1;
        play->startWave();
        int atoms = 0;
        for (BasicLink* link = play->pPickups->first; link; link = link->next) {
            auto* atom = dynamic_cast<Atom*>(static_cast<QelBase*>(link));
            ASSERT_NE(atom, nullptr);
            EXPECT_TRUE(atom->bCapped);
            // The atoms start above the field, at x 20..619 and with y between -109 and -10.
            EXPECT_GE(atom->x, 20);
            EXPECT_LT(atom->x, 620);
            EXPECT_LE(atom->y, -10);
            EXPECT_GT(atom->y, -110);
            ++atoms;
        }
        EXPECT_EQ(atoms, c.atoms0 + c.atoms1);
        // However many atoms a player gets there is one popup, and it is worth no points.
        PopupSeen charity{text(StringId::BONUSCHARITY), 0, 4};
        EXPECT_EQ(popups(0), c.atoms0 ? std::vector<PopupSeen>{charity} : std::vector<PopupSeen>{});
        EXPECT_EQ(popups(1), c.atoms1 ? std::vector<PopupSeen>{charity} : std::vector<PopupSeen>{});
    }
}

} // namespace
