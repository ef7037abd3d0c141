// Player shots and the bomb against enemies on a running play context: the
// first hit only, damage by difficulty, sparks by detail level, the laser's
// choice of target, and the bomb's blast.
#include "game/ships/display/ShipsWorld.h"

#include "game/core/Surface.h"
#include "game/effects/Explosion.h"
#include "game/effects/Sky.h"
#include "game/enemies/EnemyShot.h"
#include "game/ships/Bomb.h"
#include "game/ships/ShotDefault.h"
#include "game/ships/ShotLaser.h"
#include "game/ships/ShotNeutron.h"

using namespace gametest;

namespace {

constexpr double UP = -1.5707963705062866;
constexpr int DETAIL_HIGH = 1;
constexpr int DETAIL_LOW = 0;

using Shots = ShipsWorld;

TEST_F(Shots, AShotHitsOnlyTheFirstEnemyItOverlapsAndDies) {
    startWorld();
    game->gameData.detailLevel = DETAIL_HIGH;
    Enemy* first = addEnemy(200, 200);
    Enemy* second = addEnemy(202, 200);
    auto* shot = new ShotNeutron(0, 201, 214, UP, 100);
    play->pPlayerShots->append(shot);
    play->pPlayerShots->update();
    EXPECT_EQ(first->hitPoints, 100000 - 125);
    EXPECT_EQ(second->hitPoints, 100000);
    EXPECT_TRUE(shot->bDead);
    EXPECT_EQ(children<Explosion>(play->pFrontEffects).size(), 1u) << "sparks at the high detail level";
}

TEST_F(Shots, VeteranShotsDoHalfDamageAndKeepTheirSprite) {
    startWorld(false, 1);
    auto* crystal = new ShotDefault(0, 100, 100, UP, 200);
    EXPECT_EQ(crystal->power, 100);
    EXPECT_EQ(crystal->pSurface, SurfaceChain::getSurfByAngle(UP, game->bmp_crystalDouble));
    auto* beam = new ShotLaser(0, 100, 100, UP, 78); // trunc(62.4) = 62, halved
    EXPECT_EQ(beam->power, 31);
    delete crystal;
    delete beam;
}

TEST_F(Shots, AtOtherDetailLevelsHitsAndMuzzlesMakeNoSparks) {
    startWorld();
    game->gameData.detailLevel = DETAIL_LOW;
    addEnemy(200, 100);
    play->pPlayerShots->append(new ShotLaser(0, 200, 300, UP, 100));
    play->pPlayerShots->append(new ShotDefault(0, 200, 110, UP, 100));
    play->pPlayerShots->update();
    EXPECT_TRUE(children(play->pMiddleEffects).empty());
    EXPECT_TRUE(children(play->pFrontEffects).empty());
}

TEST_F(Shots, ACrystalAcceleratesAndDiesOffTheScreen) {
    startWorld();
    auto* crystal = new ShotDefault(0, 100, 100, UP, 100);
    play->pPlayerShots->append(crystal);
    const double ys[] = {99, 97, 94, 90};
    for (double y : ys) {
        play->pPlayerShots->update();
        EXPECT_NEAR(crystal->y, y, 1e-9);
        EXPECT_NEAR(crystal->x, 100, 1e-6);
    }
    crystal->y = -100;
    play->pPlayerShots->update();
    EXPECT_TRUE(children(play->pPlayerShots).empty());
}

TEST_F(Shots, TheLaserHitsTheNearestEnemyAboveItsColumn) {
    startWorld();
    // The enemies' collision circle: centre (cx, cy) from an enemy at the
    // origin, radius r. The beam's column is x = 300.
    double cx, cy, r;
    game->bmp_vorlackIntro40->getSurf(0)->bounds(0, 0, cx, cy, r);
    ASSERT_GT(r, 1);
    const double edge = 300 - cx - r; // the circle just reaches the column
    // In the column: one below the ship, one above the top edge, two above
    // the ship of which the lower one is nearer (and a later one level with
    // it); one just beside the column.
    Enemy* below = addEnemy(300, 350);
    Enemy* offTop = addEnemy(300, -5);
    Enemy* far = addEnemy(300, 100);
    Enemy* near = addEnemy(edge, 200);
    Enemy* beside = addEnemy(edge - 1, 250);
    Enemy* tieLater = addEnemy(300, 200);
    auto* beam = new ShotLaser(0, 300, 300, UP, 400); // stores 320
    play->pPlayerShots->append(beam);
    play->pPlayerShots->update();
    EXPECT_EQ(near->hitPoints, 100000 - 320);
    for (Enemy* e : {below, offTop, far, beside, tieLater})
        EXPECT_EQ(e->hitPoints, 100000);
    EXPECT_TRUE(beam->bDead) << "a beam lasts one update";
}

TEST_F(Shots, ALaserWithNothingAboveHitsNothing) {
    startWorld();
    Enemy* below = addEnemy(300, 350);
    play->pPlayerShots->append(new ShotLaser(0, 300, 300, UP, 100));
    play->pPlayerShots->update();
    EXPECT_EQ(below->hitPoints, 100000);
    EXPECT_TRUE(children(play->pPlayerShots).empty() || children(play->pPlayerShots).front()->bDead);
}

using TheBomb = ShipsWorld;

TEST_F(TheBomb, BlastsEveryEnemyClearsTheShotsAndShakesTheSky) {
    startWorld();
    Enemy* onScreen = addEnemy(100, 100, 2500);
    Enemy* offScreen = addEnemy(-300, -300, 3000);
    Enemy* dying = addEnemy(500, 100, 2000);
    dying->hitPoints = 2000;
    play->pEnemyShots->append(new EnemyShot());
    auto* bomb = new Bomb(0, 320, 400);
    play->pPlayerShots->append(bomb);
    int updates = 0;
    while (!bomb->bDead && updates < 200) {
        play->pPlayerShots->update();
        ++updates;
        if (!bomb->bDead) {
            EXPECT_EQ(children(play->pEnemyShots).size(), 1u) << "nothing cleared before the blast";
        }
    }
    ASSERT_TRUE(bomb->bDead) << "the bomb detonates";
    EXPECT_TRUE(onScreen->bDead) << "2500 kills 2500 hit points";
    EXPECT_EQ(offScreen->hitPoints, 500) << "off the screen too";
    EXPECT_TRUE(dying->bDead);
    EXPECT_TRUE(children(play->pEnemyShots).empty());
    EXPECT_EQ(play->pSky->shakeY, 15);
    std::vector<Explosion*> blasts = children<Explosion>(play->pFrontEffects);
    ASSERT_FALSE(blasts.empty());
    EXPECT_EQ(blasts.back()->numSparcs, 200);
    EXPECT_EQ(static_cast<int>(children(play->pBackEffects).size()), updates) << "a smoke trail every update";
}

TEST_F(TheBomb, DamageIsNotHalvedOnVeteran) {
    startWorld(false, 1);
    Enemy* enemy = addEnemy(100, 100, 10000);
    auto* bomb = new Bomb(0, 320, 210);
    play->pPlayerShots->append(bomb);
    for (int i = 0; i < 50 && !bomb->bDead; ++i)
        play->pPlayerShots->update();
    EXPECT_EQ(enemy->hitPoints, 7500);
}

} // namespace
