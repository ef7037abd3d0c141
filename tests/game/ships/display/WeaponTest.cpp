// The three weapons on a running play context: every volley by power level
// and difficulty (count, offsets from the recoiled ship, headings, stored
// power, sprite), the cooldown, and the power-up popups.
#include "game/ships/display/ShipsWorld.h"

#include "game/core/Surface.h"
#include "game/ships/ShotDefault.h"
#include "game/ships/ShotLaser.h"
#include "game/ships/ShotNeutron.h"
#include "game/ships/WeaponDefault.h"
#include "game/ships/WeaponLaser.h"
#include "game/ships/WeaponNeutron.h"
#include "localisation/Language.h"

#include <cmath>
#include <numeric>
#include <string>

using namespace gametest;

namespace {

// Indices into the player's pWeapons, where each weapon keeps its own power and ready time.
constexpr int WEAPON_DEFAULT = 0;
constexpr int WEAPON_NEUTRON = 1;
constexpr int WEAPON_LASER = 2;

// One expected shot of a volley. The offsets count from the ship's position at the moment of
// firing, and nominal is the power before the weapon's own factor and the difficulty divisor are
// applied.
struct Shot {
    int dx, dy;
    double degrees; // from straight up, negative to the left
    int nominal;
};
using Pattern = std::vector<Shot>;

// The patterns of levels 0..9 (9 stands for 9..19) and the top one, as the
// game's design lists them.
Pattern defaultAt(int level) {
    // The powers run from the centre outward: a for the middle shot, b and c for the pair at 9
    // degrees, d and e for the pair at 18. The list order matters, because the test compares shot
    // by shot in the order of firing.
    auto five = [](int a, int b, int c, int d, int e) {
        return Pattern{{0, -25, 0, a}, {-4, -22, -9, b}, {4, -22, 9, c}, {-8, -20, -18, d}, {8, -20, 18, e}};
    };
    switch (level) {
    case 0: return {{0, -25, 0, 100}};
    case 1: return {{-8, -20, 0, 100}, {8, -20, 0, 100}};
    case 2: return {{0, -25, 0, 100}, {-8, -20, 0, 100}, {8, -20, 0, 100}};
    case 3: return {{0, -25, 0, 100}, {-8, -20, -9, 100}, {8, -20, 9, 100}};
    case 4: return {{-3, -22, -6, 100}, {3, -22, 6, 100}, {-8, -20, -18, 100}, {8, -20, 18, 100}};
    case 5: return five(100, 100, 100, 100, 100);
    case 6: return five(200, 100, 100, 100, 100);
    case 7: return five(100, 200, 200, 100, 100);
    case 8: return five(200, 200, 200, 100, 100);
    case 9: return five(200, 200, 200, 200, 200);
    // Row 10, the top pattern: the fan of five at 300 each plus a pair at 45 degrees, seven shots
    // adding up to 2100.
    default: {
        Pattern p = five(300, 300, 300, 300, 300);
        p.push_back({-12, 0, -45, 300});
        p.push_back({12, 0, 45, 300});
        return p;
    }
    }
}

Pattern laserAt(int level) {
    // The sides come first and the centre last. The sides start 10 pixels below the ship's
    // position and the centre 20 above it.
    auto three = [](int side, int centre) { return Pattern{{-12, 10, 0, side}, {12, 10, 0, side}, {0, -20, 0, centre}}; };
    switch (level) {
    case 0: return {{0, -15, 0, 100}};
    case 1: return {{-8, -8, 0, 100}, {8, -8, 0, 100}};
    case 2: return three(100, 100);
    case 3: return three(100, 200);
    case 4: return three(200, 100);
    case 5: return three(200, 200);
    case 6: return three(150, 400);
    // The centre beam drops out at this level and the two strong sides carry the whole 800, so the
    // volley grows in power while the number of beams goes from three to two.
    case 7: return {{-12, 10, 0, 400}, {12, 10, 0, 400}};
    case 8: return three(400, 100);
    case 9: return three(400, 200);
    default: return {{-14, 10, 0, 800}, {14, 10, 0, 800}, {0, -20, 0, 800}};
    }
}

Pattern neutronAt(int level) {
    auto three = [](int side, int centre) { return Pattern{{-10, -8, 0, side}, {10, -8, 0, side}, {0, -20, 0, centre}}; };
    // The outer pair leans out by 180 / 128, about 1.4 degrees. Written as a fraction it is pi /
    // 128 in radians, with no decimal rounding before heading() is applied.
    auto wide = [](int outer, int centre) {
        return Pattern{{-20, 5, -180.0 / 128, outer}, {20, 5, 180.0 / 128, outer}, {0, -20, 0, centre}};
    };
    // a is the angle of the outer pair and b that of the inner one. At level 8 these are 1.875 and
    // 1.2 degrees, at the top level 5.625 and 2.8125.
    auto five = [](double a, double b, int outer, int inner, int centre) {
        return Pattern{{-20, 5, -a, outer}, {20, 5, a, outer}, {-10, -8, -b, inner}, {10, -8, b, inner},
                       {0, -20, 0, centre}};
    };
    switch (level) {
    case 0: return {{0, -20, 0, 100}};
    case 1: return {{-10, -8, 0, 100}, {10, -8, 0, 100}};
    case 2: return three(100, 100);
    case 3: return three(100, 200);
    case 4: return {{-10, -8, 0, 250}, {10, -8, 0, 250}};
    case 5: return three(200, 200);
    case 6: return wide(150, 400);
    case 7: return wide(200, 400);
    case 8: return five(180.0 / 96, 180.0 / 150, 50, 250, 300);
    case 9: return five(180.0 / 96, 180.0 / 150, 100, 250, 400);
    default: return five(180.0 / 32, 180.0 / 64, 400, 300, 800);
    }
}

// The pattern row a power level selects.
int rowOf(int power) { return power >= 20 ? 10 : std::min(power, 9); }

// Turns degrees from straight up into a heading, where up is -90 degrees. The result goes through
// float because the headings are compared for exact equality, and a plain double would differ in
// the last digits.
double heading(double degrees) {
    return static_cast<double>(static_cast<float>((degrees - 90.0) * 3.14159265358979323846 / 180.0));
}

// One parameter set: the power level put on each weapon and the difficulty the world starts with.
struct WeaponCase {
    int power;
    int difficulty;
};

class Volleys : public ShipsWorld, public testing::WithParamInterface<WeaponCase> {};

TEST_P(Volleys, EveryWeaponFiresItsPatternFromTheShip) {
    const WeaponCase c = GetParam();
    startWorld(false, c.difficulty);
    ASSERT_EQ(player(0)->difficulty, c.difficulty);
    // Normal difficulty divides the power by 1 and veteran by 2. The division is on integers, so
    // an odd power loses its half.
    const int divisor = c.difficulty + 1;
    PlayerShip* s = ship(0);
    // fire() is called directly below, without an update of the ship, so there is no recoil and
    // (300, 350) stays the origin of all offsets.
    s->x = 300;
    s->y = 350;
    for (int w : {WEAPON_DEFAULT, WEAPON_NEUTRON, WEAPON_LASER}) {
        SCOPED_TRACE("weapon " + std::to_string(w) + " power " + std::to_string(c.power));
        // Removes the shots of the weapon before, so that the list index and the pattern index
        // mean the same shot.
        play->pPlayerShots->deleteChildren();
        Weapon* weapon = player(0)->pWeapons[w];
        weapon->power = c.power;
        weapon->fire();
        Pattern want = w == WEAPON_DEFAULT   ? defaultAt(rowOf(c.power))
                       : w == WEAPON_NEUTRON ? neutronAt(rowOf(c.power))
                                             : laserAt(rowOf(c.power));
        std::vector<Projectile*> shots = children<Projectile>(play->pPlayerShots);
        // Stops here on a mismatch, since the loop reads one shot for each entry of the pattern.
        ASSERT_EQ(shots.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE("shot " + std::to_string(i));
            Projectile* shot = shots[i];
            EXPECT_EQ(shot->x, 300 + want[i].dx);
            EXPECT_EQ(shot->y, 350 + want[i].dy);
            EXPECT_EQ(shot->playerIndex, 0);
            int nominal = want[i].nominal;
            if (w == WEAPON_DEFAULT) {
                auto* crystal = dynamic_cast<ShotDefault*>(shot);
                ASSERT_NE(crystal, nullptr);
                EXPECT_EQ(crystal->heading, heading(want[i].degrees));
                EXPECT_EQ(crystal->power, nominal / divisor);
                // The choice goes by the nominal power. On veteran a shot of nominal 200 stores
                // 100 and still gets the double crystal.
                SurfaceChain* chain = nominal >= 200 ? game->bmp_crystalDouble : game->bmp_crystal;
                EXPECT_EQ(crystal->pSurface, SurfaceChain::getSurfByAngle(crystal->heading, chain));
            } else if (w == WEAPON_NEUTRON) {
                auto* zigzag = dynamic_cast<ShotNeutron*>(shot);
                ASSERT_NE(zigzag, nullptr);
                EXPECT_EQ(zigzag->heading, heading(want[i].degrees));
                // The factor is applied and cut to an integer first, and the divisor comes after
                // it. A nominal 150 gives 187.5, then 187, and on veteran 93.
                EXPECT_EQ(zigzag->power, static_cast<int>(nominal * 1.25) / divisor);
                // The size grows with the nominal power: the small sprite below 200, the middle
                // one from 200 and the big one from 400.
                Surface* sprite = nominal >= 400   ? game->bmp_zigzagBig
                                  : nominal >= 200 ? game->bmp_zigzag
                                                   : game->bmp_zigzagSmall;
                EXPECT_EQ(zigzag->pSurface, sprite);
            } else {
                auto* beam = dynamic_cast<ShotLaser*>(shot);
                ASSERT_NE(beam, nullptr);
                // The same order with the factor 0.8: a nominal 150 stores 120, on veteran 60.
                EXPECT_EQ(beam->power, static_cast<int>(nominal * 0.8) / divisor);
                // The level is the frame of the laser sprite as well. It too goes by the nominal
                // power, so the difficulty does not change how a beam looks.
                int level = nominal >= 400 ? 2 : nominal >= 200 ? 1 : 0;
                EXPECT_EQ(beam->level, level);
                EXPECT_EQ(beam->pSurface, game->bmp_laser->getSurf(level));
            }
        }
    }
}

// Powers 0 to 9 cover each row once. 19 is the last power that still uses row 9, 20 the first with
// the top pattern, and 21 and 25 show that it stays. Veteran repeats a selection with both edges,
// 19 and 20, and the uneven powers of level 6.
INSTANTIATE_TEST_SUITE_P(PowerLevels, Volleys,
                         testing::Values(WeaponCase{0, 0}, WeaponCase{1, 0}, WeaponCase{2, 0}, WeaponCase{3, 0},
                                         WeaponCase{4, 0}, WeaponCase{5, 0}, WeaponCase{6, 0}, WeaponCase{7, 0},
                                         WeaponCase{8, 0}, WeaponCase{9, 0}, WeaponCase{19, 0}, WeaponCase{20, 0},
                                         WeaponCase{21, 0}, WeaponCase{25, 0}, WeaponCase{0, 1}, WeaponCase{3, 1},
                                         WeaponCase{6, 1}, WeaponCase{8, 1}, WeaponCase{9, 1}, WeaponCase{19, 1},
                                         WeaponCase{20, 1}, WeaponCase{25, 1}));

// The design's own check on the patterns: the nominal power a volley adds
// up to at each level, per weapon.
TEST(VolleyTotals, GrowAsDesigned) {
    // One entry per pattern row, the last for the top pattern. Laser row 6, for example, is 150 +
    // 150 + 400 = 700.
    const int defaults[] = {100, 200, 300, 300, 400, 500, 600, 700, 800, 1000, 2100};
    const int lasers[] = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 2400};
    const int neutrons[] = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1100, 2200};
    auto total = [](const Pattern& p) {
        return std::accumulate(p.begin(), p.end(), 0, [](int sum, const Shot& s) { return sum + s.nominal; });
    };
    for (int row = 0; row <= 10; ++row) {
        // These sums check the tables in this file and fire no weapon. A wrong number typed into a
        // pattern shows up here, apart from any fault in the weapons.
        EXPECT_EQ(total(defaultAt(row)), defaults[row]) << row;
        EXPECT_EQ(total(laserAt(row)), lasers[row]) << row;
        EXPECT_EQ(total(neutronAt(row)), neutrons[row]) << row;
    }
    // Checks the helper against fixed numbers, because the volley tests take their expected
    // headings from it.
    EXPECT_EQ(heading(-9), -1.7278759479522705);
    EXPECT_EQ(heading(0), -1.5707963705062866);
}

using WeaponRules = ShipsWorld;

TEST_F(WeaponRules, APressWithinTheCooldownIsLostWithoutRecoil) {
    startWorld();
    // In the order of pWeapons: default, neutron, laser.
    const double cooldowns[] = {0.15, 0.19, 0.11};
    for (int w = 0; w < 3; ++w) {
        SCOPED_TRACE(w);
        play->pPlayerShots->deleteChildren();
        player(0)->pCurrentWeapon = player(0)->pWeapons[w];
        // The count belongs to the player and not to the weapon, so it starts again at 0 for the
        // two volleys expected of each weapon.
        player(0)->shotsThisWave = 0;
        // 10, 20 and 30 seconds: each weapon starts long after anything the one before it did, so
        // no earlier cooldown can reach into its turn.
        play->sceneTime = 10.0 * (w + 1);
        placeShip(0, 320, 400);
        hold(DIK_SPACE);
        step();
        EXPECT_EQ(ship(0)->y, 410) << "the recoil";
        EXPECT_EQ(children(play->pPlayerShots).size(), 1u);
        // The next shot is allowed at the time of firing plus the cooldown: 10.15 for the default
        // weapon.
        EXPECT_DOUBLE_EQ(player(0)->pCurrentWeapon->readyTime, play->sceneTime + cooldowns[w]);
        // Held: no new press.
        step();
        // The release has to be seen by an update, or the next hold would count as the same long
        // press and be ignored for that reason.
        release(DIK_SPACE);
        step();
        // Pressed again just before the cooldown ends.
        play->sceneTime += cooldowns[w] - 0.01;
        // Undoes the recoil of the first volley, so that a height of 400 afterwards proves that
        // the refused press did not push the ship.
        placeShip(0, 320, 400);
        hold(DIK_SPACE);
        step();
        EXPECT_EQ(ship(0)->y, 400) << "no recoil for a refused press";
        EXPECT_EQ(children(play->pPlayerShots).size(), 1u);
        // The refused press is used up. The key has to go up and down again before the weapon will
        // answer, even once the cooldown is over.
        release(DIK_SPACE);
        step();
        // And once it has run out.
        play->sceneTime += 0.01;
        // The clock is back at the ready time, about 10.15 for the default weapon, and a press at
        // that moment fires.
        hold(DIK_SPACE);
        step();
        release(DIK_SPACE);
        EXPECT_EQ(children(play->pPlayerShots).size(), 2u);
        // Two volleys fired out of three presses: the refused one does not count as a shot.
        EXPECT_EQ(player(0)->shotsThisWave, 2);
        // Lets the ship see the release, so that the next weapon begins with a fresh press.
        step();
    }
}

TEST_F(WeaponRules, PowerUpsAnnounceFirepowerOrMaxPower) {
    startWorld();
    // The titles are read from the language in use and not written out here, so the test holds for
    // whatever language is loaded.
    const std::string firepower = qel->pLanguage->getString(StringId::BONUSFIREPOWER);
    const std::string maxPower = qel->pLanguage->getString(StringId::BONUSMAXPOWER);
    // One power-up: the power before it, the amount added, and the popup it has to bring up.
    struct Step {
        int from, by;
        std::string title;
        int points, frame;
    };
    // A normal step pays 1000 times the new power: 18 + 1 gives 19000. Reaching 20 or jumping over
    // it from below pays 100000 under the other title, so 18 + 3 counts as well. Above 20 the
    // normal rule returns, as 20 + 1 gives 21000.
    const Step steps[] = {
        {0, 1, firepower, 1000, 2},       {18, 1, firepower, 19000, 2}, {19, 1, maxPower, 100000, 4},
        {20, 1, firepower, 21000, 2},     {18, 3, maxPower, 100000, 4}, {21, 1, firepower, 22000, 2},
        {25, 1, firepower, 26000, 2},
    };
    Weapon* weapon = player(0)->pWeapons[0];
    for (const Step& s : steps) {
        SCOPED_TRACE(s.from);
        // Set directly, so that each row stands alone and does not depend on the power the row
        // before it left.
        weapon->power = s.from;
        int scoreBefore = player(0)->score;
        // The earlier popups are still in the list, so the test looks for one more than before and
        // reads the newest from the back.
        std::size_t shown = popups(0).size();
        weapon->powerUp(s.by);
        EXPECT_EQ(weapon->power, s.from + s.by);
        std::vector<ScorePopup*> now = popups(0);
        ASSERT_EQ(now.size(), shown + 1);
        EXPECT_EQ(now.back()->title, s.title);
        EXPECT_EQ(now.back()->points, s.points);
        EXPECT_EQ(now.back()->hudFrame, s.frame);
        EXPECT_EQ(now.back()->playerIndex, 0);
        EXPECT_EQ(player(0)->score, scoreBefore + s.points) << "the popup pays its points";
    }
    // The news goes to the display of the player who owns the weapon. The other one gets no popup.
    EXPECT_TRUE(popups(1).empty());
}

TEST_F(WeaponRules, ATopLevelWeaponKeepsFiringTheTopPattern) {
    startWorld();
    Weapon* weapon = player(0)->pWeapons[2];
    // The first power with the top pattern and two far beyond it. No power may run past the end of
    // the patterns.
    for (int power : {20, 40, 1000}) {
        play->pPlayerShots->deleteChildren();
        weapon->power = power;
        weapon->fire();
        std::vector<ShotLaser*> beams = children<ShotLaser>(play->pPlayerShots);
        ASSERT_EQ(beams.size(), 3u);
        // The left side beam comes first, 14 pixels from the ship, which tells this pattern from
        // the lower ones with their 8 or 12.
        EXPECT_EQ(beams[0]->x, ship(0)->x - 14);
        // The centre beam comes last, with a nominal 800 times 0.8. The world runs at normal
        // difficulty, so nothing is halved.
        EXPECT_EQ(beams[2]->power, 640);
    }
}

} // namespace
