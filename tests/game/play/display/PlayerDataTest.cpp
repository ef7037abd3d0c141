// A player's data in a running play context: the kill bonuses on the play
// context's clock, extra lives, food, coins, weapon changes and lost ships
// with and without shared lives.
#include "game/play/display/PlayFixture.h"

#include "game/effects/Sky.h"
#include "game/ships/PlayerShip.h"
#include "game/ships/Weapon.h"

#include <climits>

using namespace gametest;

namespace {

// Tests the rules for score, lives, food, coins and weapons by calling the player's methods
// directly and moving only the play context's clock, in steps of 0.04 seconds. startPlaying brings
// the players in, moves past the early-bird window and clears the popups, so that a test sees just
// what it caused. Results are read from the player's fields and from the popups waiting in the
// HUD, which pile up until clearPopups and so have to be cleared between the rounds of a test.
class PlayerDataTest : public PlayFixture {
protected:
    // The play context's clock past the early-bird window of a wave that
    // started at 0, with player 0 (and player 1 if asked) playing.
    void startPlaying(bool bBoth = false) {
        startPlay();
        join(0);
        if (bBoth)
            join(1);
        play->waveStartTime = 0;
        // Steps do not divide 3.5 evenly: the loop ends after 88 of them, at about 3.52 seconds,
        // if it starts from 0.
        while (play->sceneTime < 3.5)
            step();
        clearPopups();
    }
    void stepSeconds(double seconds) {
        double until = play->sceneTime + seconds;
        // The small tolerance absorbs the rounding of added steps. Without it, one second could
        // take 26 steps instead of 25 when the sum falls just short.
        while (play->sceneTime < until - 1e-9)
            step();
    }
    double stepSecondsUntilPlaying() {
        double from = play->sceneTime;
        // At most 100 steps, 4 seconds, so a player who never comes back fails the check on the
        // time instead of hanging the test.
        for (int i = 0; i < 100 && player(0).state != PlayerData::PLAYING; ++i)
            step();
        return play->sceneTime - from;
    }
    int countOf(int i, StringId title) {
        int n = 0;
        for (const PopupSeen& p : popups(i))
            n += p.title == text(title);
        return n;
    }
};

TEST_F(PlayerDataTest, ANewPlayerHoldsTheFirstWeaponAtPowerZeroWithoutAPopup) {
    startPlay();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(player(i).pCurrentWeapon, player(i).pWeapons[0]);
        EXPECT_EQ(player(i).pCurrentWeapon->power, 0);
        EXPECT_EQ(player(i).score, 0);
        EXPECT_EQ(player(i).lives, 3);
        EXPECT_EQ(player(i).state, PlayerData::NOT_JOINED);
        EXPECT_TRUE(popups(i).empty());
    }
}

TEST_F(PlayerDataTest, ThreeKillsWithinASecondOfEachOtherPayAMultiKillOnceTheChainBreaks) {
    startPlaying();
    // Each kill of a chain is worth 100 points, so 3 pay 300 and 5 pay 500. A gap of 0.9 becomes
    // 23 steps, 0.92 seconds, and still holds the chain; 1.2 breaks it after every kill, and two
    // kills are too few at any gap.
    struct Case {
        double gap;
        int kills;
        int points; // 0: no popup
    } cases[] = {{0.9, 3, 300}, {1.2, 3, 0}, {0.5, 2, 0}, {0.2, 5, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kills << " kills " << c.gap << " s apart");
        clearPopups();
        for (int k = 0; k < c.kills; ++k) {
            if (k > 0)
                stepSeconds(c.gap);
            player(0).registerKill();
        }
        // The bonus is paid when the chain breaks, not at the third kill, so the clock has to run
        // more than a second past the last one.
        stepSeconds(1.1);
        std::vector<PopupSeen> expected;
        if (c.points)
            expected.push_back({text(StringId::BONUSMULTIKILL), c.points, 1});
        EXPECT_EQ(popups(0), expected);
        EXPECT_EQ(player(0).killChain, 0);
    }
}

TEST_F(PlayerDataTest, OnlyTheFirstKillWithinThreeSecondsOfTheWaveStartIsAnEarlyBird) {
    startPlaying();
    for (int system : {0, 10}) {
        SCOPED_TRACE(system);
        clearPopups();
        play->system = system;
        play->startWave();
        stepSeconds(1.0);
        player(0).registerKill();
        stepSeconds(1.0);
        player(0).registerKill();
        // The second kill comes 2 seconds into the wave, still inside the window, yet adds no
        // popup. The bonus grows with the system: 12000 for system 0 and 22000 for system 10.
        EXPECT_EQ(popups(0), (std::vector<PopupSeen>{{text(StringId::BONUSEARLYBIRD), (system + 12) * 1000, 4}}));
        // Paying the bonus sets the start back to 0, which is more than three seconds ago by now,
        // so later kills of the wave are too late.
        EXPECT_EQ(play->waveStartTime, 0.0);
        // Lets the chain of two kills run out, so that it cannot grow into a multi-kill with those
        // of the next round.
        stepSeconds(1.5);
    }
    clearPopups();
    play->startWave();
    stepSeconds(3.1);
    player(0).registerKill();
    EXPECT_EQ(countOf(0, StringId::BONUSEARLYBIRD), 0) << "too late";
}

TEST_F(PlayerDataTest, TheFirstKillOfAWaveWithTwoPlayersPaysItsKiller) {
    startPlaying(true);
    play->startWave();
    // Past the early-bird window, so the first-kill bonus stands alone. The three kills that
    // follow fall in one step, but no player gets more than two, too few for a multi-kill.
    stepSeconds(3.5);
    player(1).registerKill();
    player(0).registerKill();
    player(1).registerKill();
    EXPECT_EQ(popups(1), (std::vector<PopupSeen>{{text(StringId::BONUSFIRSTKILL), 7000, 5}}));
    EXPECT_TRUE(popups(0).empty());
    EXPECT_EQ(player(1).killsThisWave, 2);
    EXPECT_EQ(player(0).killsThisWave, 1);
}

TEST_F(PlayerDataTest, CrossingTheNextLifeScoreGivesOneLifeAndAPopupOfFiftyThousand) {
    startPlaying();
    player(0).score = 999990;
    player(0).addScore(100);
    EXPECT_EQ(player(0).lives, 4);
    EXPECT_EQ(player(0).score, 999990 + 100 + 50000);
    EXPECT_EQ(player(0).nextLifeScore, 2000000);
    EXPECT_EQ(popups(0), (std::vector<PopupSeen>{{text(StringId::BONUSEXTRALIFE), 50000, 3}}));

    // The popup's own points may reach the following score.
    clearPopups();
    player(0).score = 1960000;
    player(0).addScore(45000);
    EXPECT_EQ(player(0).lives, 5);
    EXPECT_EQ(player(0).nextLifeScore, 3000000);
    // Reaching the mark exactly is enough: 2999990 and 10 make 3000000, and the popup adds its
    // 50000 to that.
    player(0).score = 2999990;
    player(0).addScore(10);
    EXPECT_EQ(player(0).lives, 6);
    EXPECT_EQ(player(0).score, 3050000);
    EXPECT_EQ(player(0).nextLifeScore, 4000000);
}

TEST_F(PlayerDataTest, TheScoreStopsAtTheLargestNumberAndSoDoTheExtraLives) {
    startPlaying();
    // Adding 100 would overflow an int, so the sum has to be capped before it is stored. The cap
    // lies above the next-life score, which gives one last life.
    player(0).score = INT_MAX - 10;
    player(0).nextLifeScore = INT_MAX - 5;
    player(0).addScore(100);
    EXPECT_EQ(player(0).score, INT_MAX);
    EXPECT_EQ(player(0).lives, 4) << "the score reached the last possible life";
    int lives = player(0).lives;
    for (int i = 0; i < 3; ++i)
        player(0).addScore(2000000);
    EXPECT_EQ(player(0).score, INT_MAX);
    EXPECT_EQ(player(0).lives, lives) << "no life once the next-life score cannot grow";
}

TEST_F(PlayerDataTest, TwentyFiveFoodGiveABombAndTheSurplusIsLost) {
    startPlaying();
    player(0).addFood(10);
    for (int i = 0; i < 14; ++i)
        player(0).addFood(1);
    // 10 and 14 make 24, one short of a bomb.
    EXPECT_EQ(player(0).bombs, 0);
    player(0).addFood(1);
    EXPECT_EQ(player(0).bombs, 1);
    EXPECT_EQ(player(0).food, 0);
    player(0).addFood(10);
    player(0).addFood(10);
    player(0).addFood(10);
    EXPECT_EQ(player(0).bombs, 2);
    EXPECT_EQ(player(0).food, 0) << "30 food: five were lost";
    EXPECT_TRUE(popups(0).empty());
}

TEST_F(PlayerDataTest, AHundredCoinsAreATreasure) {
    startPlaying();
    player(0).addCoins(99);
    EXPECT_TRUE(popups(0).empty());
    // Taken after the first 99 coins, so the difference below is the treasure alone.
    int score = player(0).score;
    player(0).addCoins(1);
    EXPECT_EQ(popups(0), (std::vector<PopupSeen>{{text(StringId::BONUSTREASURE), 75000, 4}}));
    EXPECT_EQ(player(0).coins, 0);
    EXPECT_EQ(player(0).score, score + 75000);
}

TEST_F(PlayerDataTest, TheWeaponInHandPowersUpAndAnotherTakesThePowerLevel) {
    startPlaying();
    // Weapon 0 is the one already in hand, so picking it again raises its power instead of
    // changing weapons.
    player(0).switchWeapon(0);
    EXPECT_EQ(player(0).pCurrentWeapon->power, 1);
    EXPECT_EQ(popups(0), (std::vector<PopupSeen>{{text(StringId::BONUSFIREPOWER), 1000, 2}}));
    clearPopups();
    player(0).pCurrentWeapon->power = 6;
    player(0).switchWeapon(2);
    EXPECT_EQ(player(0).pCurrentWeapon, player(0).pWeapons[2]);
    EXPECT_EQ(player(0).pCurrentWeapon->power, 6);
    EXPECT_TRUE(popups(0).empty());
}

TEST_F(PlayerDataTest, AWeaponIndexOutsideTheThreeIsFatal) {
    startPlaying();
    // A death test runs the statement in a child process, so the abort does not end the test
    // program. Index 3 is the first one past the valid 0 to 2.
    EXPECT_DEATH(player(0).switchWeapon(3), "Statement: index>=0 && index<MAXWEAPONS");
}

TEST_F(PlayerDataTest, ALostShipCostsALifeAndHalfThePowerAndComesBackShielded) {
    startPlaying();
    // Halving rounds down: 7 becomes 3, and 1 becomes 0. The player starts with 3 lives, so
    // neither of the two losses is the last.
    struct Case {
        int power;
        int halved;
    } cases[] = {{7, 3}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        int lives = player(0).lives;
        player(0).pCurrentWeapon->power = c.power;
        player(0).shipDestroyed();
        EXPECT_EQ(player(0).pCurrentWeapon->power, c.halved);
        EXPECT_EQ(player(0).lives, lives - 1);
        EXPECT_EQ(player(0).state, PlayerData::RESPAWNING);
        EXPECT_EQ(play->pSky->shakeY, 10);
        int effects = 0;
        for (BasicLink* link = play->pFrontEffects->first; link; link = link->next)
            ++effects;
        EXPECT_EQ(effects, 2) << "smoke and an explosion";
        // Cleared so that the next round counts only its own two effects.
        play->pFrontEffects->deleteChildren();

        player(0).shipDestroyed();
        EXPECT_EQ(player(0).lives, lives - 1) << "no second loss while away";
        // 1.5 seconds is 37.5 steps, so the return can only fall on a step next to it; one step of
        // difference is allowed.
        EXPECT_NEAR(stepSecondsUntilPlaying(), 1.5, STEP + 1e-9);
        // The step that brought the ship back has already used up one update of the shield.
        EXPECT_EQ(player(0).pShip->protectionFrames, PlayerShip::PROTECTION_UPDATES - 1);
    }
}

TEST_F(PlayerDataTest, TheLastLifeIsLentByAPartnerWithSharedLives) {
    // Only the first case meets all three conditions: lives are shared, the partner is playing and
    // has more than one life. A partner on the last life keeps it.
    struct Case {
        bool bShared;
        int partnerLives;
        bool bPartnerActive;
        bool bRescued;
    } cases[] = {{true, 2, true, true}, {true, 1, true, false}, {false, 3, true, false}, {true, 3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shared " << c.bShared << ", partner " << c.partnerLives);
        startPlaying(c.bPartnerActive);
        game->gameData.bSharedLives = c.bShared;
        player(0).lives = 1;
        player(1).lives = c.partnerLives;
        player(0).shipDestroyed();
        if (c.bRescued) {
            EXPECT_EQ(player(0).state, PlayerData::RESPAWNING);
            // The loss takes the count from 1 to 0 and the lent life puts it back to 1.
            EXPECT_EQ(player(0).lives, 1) << "comes back with the lent life";
            EXPECT_EQ(player(1).lives, c.partnerLives - 1);
            EXPECT_EQ(popups(1), (std::vector<PopupSeen>{{text(StringId::BONUSLIFEASSIST), 50000, 3}}));
            EXPECT_TRUE(popups(0).empty());
        } else {
            EXPECT_EQ(player(0).state, PlayerData::OUT);
            EXPECT_EQ(player(0).lives, 0);
            EXPECT_EQ(player(1).lives, c.partnerLives);
            EXPECT_TRUE(popups(1).empty());
            // The game is over only when nobody is left playing; an active partner carries on
            // alone.
            EXPECT_EQ(play->state == ContextGame::GAME_OVER, !c.bPartnerActive);
        }
        // Each case starts the program anew, so this one has to be shut down first.
        shutDown();
    }
}

} // namespace
