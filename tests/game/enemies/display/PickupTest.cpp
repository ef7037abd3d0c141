// Pickups collected by the ships of a running game: what each kind pays,
// the capped atom's refusal, the gift box's weapon and bonus, and the
// team-play bonus with the conditions that withhold it.
#include "game/enemies/display/RunningGame.h"

#include "engine/core/engine/Qel.h"
#include "game/enemies/Atom.h"
#include "game/enemies/Coin.h"
#include "game/enemies/GiftBox.h"
#include "game/enemies/RoastVorlack.h"
#include "game/enemies/VorlackLeg.h"
#include "game/ships/PlayerShip.h"
#include "game/ships/Weapon.h"
#include "localisation/Language.h"

#include <functional>
#include <memory>
#include <string>

using namespace gametest;

namespace {

// Popup titles are compared with the string looked up by its id, so the tests do not depend on the
// wording of the loaded language. It needs the running game, since it goes through qel.
std::string text(StringId id) { return qel->pLanguage->getString(id); }

// Both players have joined before each test, so every pickup can be checked for its effect on the
// collector and for its silence towards the partner.
class Pickups : public RunningGame {
protected:
    void SetUp() override {
        RunningGame::SetUp();
        startPlay();
        join(0);
        join(1);
    }
    // The pickup collected by player p's ship, as the ship does on contact.
    template <class T> T* collect(T* pickup, int p) {
        // The pickup goes into the list first and is then handed over directly, without waiting
        // for a collision. The list is not updated afterwards, so the returned pointer can still
        // be read after bDead is set.
        play->pPickups->append(pickup);
        pickup->onCollected(play->pPlayerData[p]->pShip);
        return pickup;
    }
    Ship* ship(int p) { return play->pPlayerData[p]->pShip; }
};

TEST_F(Pickups, EachKindPaysItsPointsFoodCoinsAndFlash) {
    struct Row {
        const char* name;
        // A factory instead of a finished object, so each pickup is created in its own turn of the
        // loop.
        std::function<Pickup*()> make;
        int points;
        int food;
        int coins;
        int flashes;
        const char* popup; // the bonus, or none
    };
    const Row rows[] = {
        {"leg", [] { return new VorlackLeg(200, 300); }, 250, 1, 0, 0, nullptr},
        {"coin", [] { return new Coin(200, 300); }, 1750, 0, 1, 1, nullptr},
        {"roast", [] { return new RoastVorlack(200, 300); }, 10000, 10, 0, 0, "appetite"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PlayerData& p = player(1);
        // The rows share one player whose totals keep growing, so each row is judged by the
        // difference from these values.
        int score = p.score, food = p.food, coins = p.coins;
        int flashes = count(play->pMiddleEffects);
        auto before = popups(1).size();
        Pickup* pickup = collect(r.make(), 1);
        EXPECT_TRUE(pickup->bDead);
        EXPECT_EQ(p.score - score, r.points);
        EXPECT_EQ(p.food - food, r.food);
        EXPECT_EQ(p.coins - coins, r.coins);
        EXPECT_EQ(count(play->pMiddleEffects) - flashes, r.flashes);
        // Every kind in the table stamps the time, even those that cannot complete a team-play
        // bonus themselves.
        EXPECT_EQ(p.lastPickupTime, play->sceneTime);
        auto shown = popups(1);
        ASSERT_EQ(shown.size() - before, r.popup ? 1u : 0u);
        if (r.popup) {
            EXPECT_EQ(shown.back()->title, r.popup);
            // The popup shows the full 10000 that the score gained, so the roast pays nothing
            // besides its bonus.
            EXPECT_EQ(shown.back()->points, r.points);
            EXPECT_EQ(shown.back()->hudFrame, 4);
        }
        EXPECT_TRUE(popups(0).empty()) << "nothing for the other player";
    }
}

TEST_F(Pickups, AnAtomPowersUpTheCurrentWeaponWithItsFanfareAndPopup) {
    Weapon* weapon = player(0).pCurrentWeapon;
    weapon->power = 4;
    collect(new Atom(100, 100, false), 0);
    EXPECT_EQ(weapon->power, 5);
    auto shown = popups(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title, text(StringId::BONUSFIREPOWER));
    // The bonus is 1000 times the new power: 5 gives 5000 here, and 3 gives 3000 in the gift box
    // test below.
    EXPECT_EQ(shown[0]->points, 5000);
    EXPECT_EQ(count(play->pMiddleEffects), 1) << "the flash";
}

// The charity's capped atoms raise a weak weapon to 3 and no further; a
// refused atom stays and falls on, for the other player.
TEST_F(Pickups, ACappedAtomIsRefusedFromPower3) {
    player(0).pCurrentWeapon->power = 3;
    player(1).pCurrentWeapon->power = 2;
    auto* atom = collect(new Atom(100, 100, true), 0);
    EXPECT_FALSE(atom->bDead);
    EXPECT_EQ(player(0).pCurrentWeapon->power, 3);
    // A refusal leaves no time stamp, so it cannot count as a pickup for team play.
    EXPECT_EQ(player(0).lastPickupTime, 0);
    EXPECT_TRUE(popups(0).empty());
    EXPECT_EQ(count(play->pMiddleEffects), 0);
    // Called directly and not through collect(), because the atom is already in the pickup list
    // and must not be appended twice.
    atom->onCollected(ship(1));
    EXPECT_TRUE(atom->bDead);
    EXPECT_EQ(player(1).pCurrentWeapon->power, 3);
}

TEST_F(Pickups, AGiftBoxHandsOverItsWeaponAndPaysMoreInLaterSystems) {
    struct Row {
        int system;
        int weapon;
        int points;
    };
    // The bonus is 2000 * (system + 1): system 4 gives 10000 and system 10 gives 22000.
    const Row rows[] = {{0, 2, 2000}, {4, 1, 10000}, {10, 2, 22000}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.system);
        play->system = r.system;
        PlayerData& p = player(0);
        // Back to weapon 0 in each round, as a box with the weapon already in hand would raise its
        // power and add a second popup.
        p.switchWeapon(0);
        p.pCurrentWeapon->power = 6;
        play->pHud[0]->popups.deleteChildren();
        int score = p.score;
        collect(new GiftBox(100, 100, r.weapon), 0);
        EXPECT_EQ(p.pCurrentWeapon, p.pWeapons[r.weapon]);
        EXPECT_EQ(p.pCurrentWeapon->power, 6) << "the power level moves with the player";
        auto shown = popups(0);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->title, text(StringId::BONUSWEAPON));
        EXPECT_EQ(shown[0]->points, r.points);
        EXPECT_EQ(shown[0]->hudFrame, 2);
        // The score rises by exactly the popup's points, so changing weapons pays nothing extra.
        EXPECT_EQ(p.score - score, r.points);
    }
}

TEST_F(Pickups, AGiftBoxOfTheWeaponInHandAlsoPowersItUp) {
    PlayerData& p = player(1);
    p.pCurrentWeapon->power = 2;
    collect(new GiftBox(100, 100, 0), 1);
    EXPECT_EQ(p.pCurrentWeapon, p.pWeapons[0]);
    EXPECT_EQ(p.pCurrentWeapon->power, 3);
    auto shown = popups(1);
    // The power-up is announced first and the weapon second, each with a popup of its own.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->title, text(StringId::BONUSFIREPOWER));
    EXPECT_EQ(shown[0]->points, 3000);
    EXPECT_EQ(shown[1]->title, text(StringId::BONUSWEAPON));
}

// Both players stamp the time of every pickup; only an atom or a gift box
// taken within a quarter second of the partner's last pickup, in a wave in
// which the ships were more than 64 pixels apart, pays both 25000.
TEST_F(Pickups, TeamPlayPaysBothWhenTheyPickUpTogetherFarApart) {
    struct Row {
        const char* name;
        double distance;
        double delay;
        std::function<Pickup*()> second;
        bool bPaid;
    };
    // Both limits are exclusive: a distance of exactly 64 or a delay of exactly 0.25 s pays
    // nothing. 0.25 has an exact binary form, so that row really tests the boundary.
    const Row rows[] = {
        {"gift box 0.2 s later", 100, 0.2, [] { return new GiftBox(100, 100, 1); }, true},
        {"atom 0.2 s later", 100, 0.2, [] { return new Atom(100, 100, false); }, true},
        {"ships never far apart", 64, 0.2, [] { return new GiftBox(100, 100, 1); }, false},
        {"a quarter second later", 100, 0.25, [] { return new GiftBox(100, 100, 1); }, false},
        {"a leg second", 100, 0.2, [] { return new VorlackLeg(100, 100); }, false},
        {"a coin second", 100, 0.2, [] { return new Coin(100, 100); }, false},
        {"a roast second", 100, 0.2, [] { return new RoastVorlack(100, 100); }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        play->pHud[0]->popups.deleteChildren();
        play->pHud[1]->popups.deleteChildren();
        play->maxPlayerDistance = r.distance;
        play->sceneTime = 200;
        // The first pickup is a coin, which stamps player 0's time at 200 but cannot trigger the
        // bonus on its own.
        collect(new Coin(100, 100), 0);
        play->sceneTime = 200 + r.delay;
        collect(r.second(), 1);
        // Boxes and atoms also raise popups for weapon and power, so the team bonus is picked out
        // by its title.
        int teamPopups = 0;
        for (int p = 0; p < 2; ++p)
            for (ScorePopup* popup : popups(p))
                if (popup->title == text(StringId::BONUSTEAMPLAY)) {
                    ++teamPopups;
                    EXPECT_EQ(popup->points, 25000);
                    EXPECT_EQ(popup->hudFrame, 5);
                }
        // One popup for each player when it is paid.
        EXPECT_EQ(teamPopups, r.bPaid ? 2 : 0);
        // Payment resets the partner's stamp to 0, so the same earlier pickup cannot earn the
        // bonus again; otherwise the 200 from the coin stays.
        EXPECT_EQ(player(0).lastPickupTime, r.bPaid ? 0.0 : 200.0);
    }
}

TEST_F(Pickups, TeamPlayNeedsBothPlayersActive) {
    play->pPlayerData[1]->changeState(PlayerData::OUT, 0.0);
    play->maxPlayerDistance = 100;
    play->sceneTime = 200;
    collect(new Atom(100, 100, false), 0);
    // The stamp is set by hand because the player who is out collects nothing. Time and distance
    // now both qualify for the second atom, which leaves the player's state as the one reason to
    // withhold the bonus.
    player(1).lastPickupTime = 200;
    collect(new Atom(100, 100, false), 0);
    for (ScorePopup* popup : popups(0))
        EXPECT_NE(popup->title, text(StringId::BONUSTEAMPLAY));
}

} // namespace
