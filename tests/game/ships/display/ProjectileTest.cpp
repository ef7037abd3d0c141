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

// Minus a quarter turn, as y grows downward on the screen. The digits are those of the nearest
// float widened to double, the same value heading(0) gives in the weapon tests.
constexpr double UP = -1.5707963705062866;
constexpr int DETAIL_HIGH = 1;
constexpr int DETAIL_LOW = 0;

using Shots = ShipsWorld;

TEST_F(Shots, AShotHitsOnlyTheFirstEnemyItOverlapsAndDies) {
    startWorld();
    game->gameData.detailLevel = DETAIL_HIGH;
    Enemy* first = addEnemy(200, 200);
    Enemy* second = addEnemy(202, 200);
    // The shot overlaps both enemies, so the order of the enemy list decides which one is hit. A
    // neutron shot stores its power times 1.25, hence 125 for 100.
    play->pPlayerShots->append(new ShotNeutron(0, 201, 214, UP, 100));
    // One update of the list does it all: the shot moves, finds its enemy, deals its damage, makes
    // its sparks and is taken out of the list.
    play->pPlayerShots->update();
    EXPECT_EQ(first->hitPoints, 100000 - 125);
    EXPECT_EQ(second->hitPoints, 100000);
    EXPECT_TRUE(children(play->pPlayerShots).empty()) << "the shot died and its list removed it";
    EXPECT_EQ(children<Explosion>(play->pFrontEffects).size(), 1u) << "sparks at the high detail level";
}

TEST_F(Shots, VeteranShotsDoHalfDamageAndKeepTheirSprite) {
    startWorld(false, 1);
    auto* crystal = new ShotDefault(0, 100, 100, UP, 200);
    EXPECT_EQ(crystal->power, 100);
    // The sprite is picked by the nominal 200 and not by the halved 100, so a veteran's strong
    // shot still looks strong.
    EXPECT_EQ(crystal->pSurface, SurfaceChain::getSurfByAngle(UP, game->bmp_crystalDouble));
    auto* beam = new ShotLaser(0, 100, 100, UP, 78); // trunc(62.4) = 62, halved
    EXPECT_EQ(beam->power, 31);
    // These two were never appended to a list, so the test owns them and has to delete them
    // itself.
    delete crystal;
    delete beam;
}

TEST_F(Shots, AtOtherDetailLevelsHitsAndMuzzlesMakeNoSparks) {
    startWorld();
    game->gameData.detailLevel = DETAIL_LOW;
    // Stands in the laser's column and right above the crystal, so that both shots can hit it. It
    // has hit points to spare and outlives them, which keeps its own death out of the effect
    // lists.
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
    // The speed grows by 1 in each update, so the steps are 1, 2, 3 and 4 pixels: 100, 99, 97, 94,
    // 90.
    const double ys[] = {99, 97, 94, 90};
    for (double y : ys) {
        play->pPlayerShots->update();
        EXPECT_NEAR(crystal->y, y, 1e-9);
        // The tolerance is wider than for y because UP is a rounded float whose cosine is not
        // quite zero. Over these 10 pixels the crystal drifts sideways by about 4e-7.
        EXPECT_NEAR(crystal->x, 100, 1e-6);
    }
    // Moved far above the top edge by hand, which saves flying it there. The next update has to
    // notice that and drop the shot.
    crystal->y = -100;
    play->pPlayerShots->update();
    EXPECT_TRUE(children(play->pPlayerShots).empty());
}

TEST_F(Shots, TheLaserHitsTheNearestEnemyAboveItsColumn) {
    startWorld();
    // The enemies' collision circle: centre (cx, cy) from an enemy at the
    // origin, radius r. The beam's column is x = 300.
    double cx, cy, r;
    // Asking for the circle at the origin gives its offset from an enemy's position, so the places
    // below follow the sprite and are not fixed numbers.
    game->bmp_vorlackIntro40->getSurf(0)->bounds(0, 0, cx, cy, r);
    ASSERT_GT(r, 1);
    // With the centre at offset 0 and radius 8 this is 292: the circle then spans 284 to 300 and
    // its right side lies on the beam.
    const double edge = 300 - cx - r; // the circle just reaches the column
    // In the column: one below the ship, one above the top edge, two above
    // the ship of which the lower one is nearer (and a later one level with
    // it); one just beside the column.
    Enemy* below = addEnemy(300, 350);
    Enemy* offTop = addEnemy(300, -5);
    Enemy* far = addEnemy(300, 100);
    // Touching the column counts as being in it, so this enemy is a target although its centre is
    // a full radius to the left.
    Enemy* near = addEnemy(edge, 200);
    // One pixel further left the circle ends at 299. The enemy is nearer to the ship than the
    // target, so it would be hit first if the column test were too wide.
    Enemy* beside = addEnemy(edge - 1, 250);
    // At the same height as the target but later in the list: on a tie the earlier enemy keeps the
    // hit.
    Enemy* tieLater = addEnemy(300, 200);
    play->pPlayerShots->append(new ShotLaser(0, 300, 300, UP, 400)); // stores 320
    play->pPlayerShots->update();
    EXPECT_EQ(near->hitPoints, 100000 - 320);
    for (Enemy* e : {below, offTop, far, beside, tieLater})
        EXPECT_EQ(e->hitPoints, 100000);
    EXPECT_TRUE(children(play->pPlayerShots).empty()) << "a beam lasts one update";
}

TEST_F(Shots, ALaserWithNothingAboveHitsNothing) {
    startWorld();
    Enemy* below = addEnemy(300, 350);
    play->pPlayerShots->append(new ShotLaser(0, 300, 300, UP, 100));
    play->pPlayerShots->update();
    EXPECT_EQ(below->hitPoints, 100000);
    // The beam goes after its one update whether or not it found a target.
    EXPECT_TRUE(children(play->pPlayerShots).empty());
}

using TheBomb = ShipsWorld;

TEST_F(TheBomb, BlastsEveryEnemyClearsTheShotsAndShakesTheSky) {
    startWorld();
    Enemy* onScreen = addEnemy(100, 100, 2500);
    // Far outside the screen, with 500 hit points more than the blast takes, so the remainder
    // shows the exact damage: 3000 - 2500.
    Enemy* offScreen = addEnemy(-300, -300, 3000);
    Enemy* dying = addEnemy(500, 100, 2000);
    dying->hitPoints = 2000;
    play->pEnemyShots->append(new EnemyShot());
    play->pPlayerShots->append(new Bomb(0, 320, 400));
    int updates = 0;
    auto flying = [&] { return !children(play->pPlayerShots).empty(); };
    // The cap of 200 keeps the test from hanging should the bomb never go off. The ASSERT after
    // the loop then reports it.
    while (flying() && updates < 200) {
        play->pPlayerShots->update();
        ++updates;
        // Checked while the bomb is still in the list, since the update that removes it is also
        // the one that clears the enemy shots.
        if (flying()) {
            EXPECT_EQ(children(play->pEnemyShots).size(), 1u) << "nothing cleared before the blast";
        }
    }
    ASSERT_FALSE(flying()) << "the bomb detonates";
    // The flight from (320, 400) to the blast takes this many updates, the last one included. A
    // change to the bomb's speed or to its zone moves the number.
    EXPECT_EQ(updates, 39);
    EXPECT_TRUE(onScreen->bDead) << "2500 kills 2500 hit points";
    EXPECT_EQ(offScreen->hitPoints, 500) << "off the screen too";
    EXPECT_TRUE(dying->bDead);
    EXPECT_TRUE(children(play->pEnemyShots).empty());
    EXPECT_EQ(play->pSky->shakeY, 15);
    std::vector<Explosion*> blasts = children<Explosion>(play->pFrontEffects);
    ASSERT_FALSE(blasts.empty());
    // The bomb's own explosion comes last in the list. Those of the enemies it killed may stand
    // before it, so the size is read from the back.
    EXPECT_EQ(blasts.back()->numSparcs, 200);
    // The back effects are not updated here, so no smoke fades away and their number equals the
    // number of updates.
    EXPECT_EQ(static_cast<int>(children(play->pBackEffects).size()), updates) << "a smoke trail every update";
}

TEST_F(TheBomb, DamageIsNotHalvedOnVeteran) {
    startWorld(false, 1);
    Enemy* enemy = addEnemy(100, 100, 10000);
    // Starts close enough to its zone to go off in the first update, which leaves the damage as
    // the point of the test.
    play->pPlayerShots->append(new Bomb(0, 320, 210));
    play->pPlayerShots->update();
    EXPECT_TRUE(children(play->pPlayerShots).empty()) << "in the zone after one update";
    // 10000 - 2500. Halved like a shot's power it would have been 1250, leaving 8750.
    EXPECT_EQ(enemy->hitPoints, 7500);
}

} // namespace

namespace {

constexpr UColor BEAM = 0xFF20E040u;

// Runs a list in the render pass of the screen it belongs to.
class ListRunner : public GameObject {
public:
    // Keeps a plain pointer. The list still belongs to the play context and must outlive the
    // frames in which this object runs.
    explicit ListRunner(ObjectList* l) : list(l) {}
    void update() override { list->update(); }
    ObjectList* list;
};

class LaserBeam : public ShipsWorld {
protected:
    void SetUp() override {
        ShipsWorld::SetUp();
        // Three frames of 8 x 32 in one colour, one frame per beam level. It has to be registered
        // here, before startWorld() starts the program and its graphics are loaded.
        textures["bmp_laser"] = [] { return solidTexture(3, 8, 32, BEAM); };
    }
    // The rows of game column x that show the beam: mostly its green (the
    // filtered ends of a stretched frame fade into the black).
    std::vector<int> beamRows(const MemoryImageFile& image, int x) {
        // Rows are gathered from the top down, so front() is the upper end of the beam and back()
        // the lower. The limit 0x70 is half of the beam's green 0xE0, so a row counts when at
        // least half of the colour is left.
        std::vector<int> rows;
        for (int y = 0; y < 480; ++y)
            if (((pixel(image, x, y).argb >> 8) & 0xFF) >= 0x70)
                rows.push_back(y);
        return rows;
    }
};

TEST_F(LaserBeam, ReachesFromTheShipUpToItsTarget) {
    startWorld();
    // Opaque black has no green at all, so nothing but the beam can pass the limit in beamRows().
    stage->clearColor = 0xFF000000u;
    // The beam lasts one update, so that update has to happen inside the frame whose image is
    // read. The stage runs the list for that reason, and the test does not update it itself.
    stage->addChild(new ListRunner(play->pPlayerShots));
    addEnemy(300, 100);
    play->pPlayerShots->append(new ShotLaser(0, 300, 300, UP, 100));
    frame();
    auto image = backBuffer();
    std::vector<int> rows = beamRows(*image, 300);
    ASSERT_FALSE(rows.empty()) << "the beam was drawn";
    EXPECT_NEAR(rows.front(), 100, 1) << "up to the target";
    EXPECT_NEAR(rows.back(), 299, 1) << "from the ship";
    EXPECT_EQ(static_cast<int>(rows.size()), rows.back() - rows.front() + 1) << "one unbroken beam";
    // The frame is 8 pixels wide and centred on x = 300, so it covers columns 296 to 303. Both
    // edge columns are checked from the inside, and 294 and 305 from the outside.
    EXPECT_TRUE(beamRows(*image, 296 - 2).empty()) << "as wide as its frame";
    EXPECT_FALSE(beamRows(*image, 296).empty());
    EXPECT_FALSE(beamRows(*image, 303).empty());
    EXPECT_TRUE(beamRows(*image, 305).empty());
}

TEST_F(LaserBeam, WithNothingAboveItEndsAboveTheTopEdge) {
    startWorld();
    stage->clearColor = 0xFF000000u;
    stage->addChild(new ListRunner(play->pPlayerShots));
    play->pPlayerShots->append(new ShotLaser(0, 300, 300, UP, 100));
    frame();
    auto image = backBuffer();
    std::vector<int> rows = beamRows(*image, 300);
    ASSERT_FALSE(rows.empty());
    // Without a target the beam runs past the top edge, so even the first row has its full colour
    // and not a faded end.
    EXPECT_EQ(rows.front(), 0) << "through the top edge";
    EXPECT_NEAR(rows.back(), 299, 4) << "from the ship (a longer stretch fades over more rows)";
}

} // namespace
