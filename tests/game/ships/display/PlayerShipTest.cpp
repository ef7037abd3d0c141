// A player's ship driven by real key events on a running play context:
// steering, banking and the target's bounds, fire and bomb once per press,
// the respawn shield, ramming and enemy shots, pickups, the warp and its
// boost smoke.
#include "game/ships/display/ShipsWorld.h"

#include "engine/media/input/QelInput.h"
#include "game/effects/Smoke.h"
#include "game/enemies/EnemyShot.h"
#include "game/enemies/Pickup.h"
#include "game/ships/Bomb.h"

#include <climits>

using namespace gametest;

namespace {

// A pickup that counts its collections.
class CountingPickup : public Pickup {
public:
    // The pickup borrows a real sprite frame, so it has an outline the ship can touch like that of
    // the other things in these tests.
    explicit CountingPickup(SurfaceChain* chain) { pSurface = chain->getSurf(0); }
    // Counts first and then runs the normal collection, so the usual effect on the player and on
    // the pickup still takes place.
    void onCollected(Ship* ship) override {
        ++collected;
        Pickup::onCollected(ship);
    }
    int collected = 0;
};

// The ship's expected state after one step(). The rows of a table build on each other, so a wrong
// row usually makes the ones below it fail too.
struct Sample {
    int bank, velX, targetX;
};

using Steering = ShipsWorld;

// The trace starts from placeShip(): bank 4 (level), velocity 0, target 320. The first update
// gives bank 4 + 2 - 1 = 5, velocity 0 + 3 - 1 = 2 and target 322. The second gives 6, 4 and 326.
TEST_F(Steering, KeysPushTheTargetAndRollTheShipWithinItsBounds) {
    startWorld();
    // With mouse control on, the same key rolls the ship twice as fast and the bank column would
    // not hold.
    ship(0)->bMouseControl = false;
    hold(DIK_RIGHT);
    // The flags are read by the update after the frame: bank +2 -1, velocity
    // +3 -1 per update up to 10; the target moves by the velocity.
    const Sample trace[] = {{5, 2, 322}, {6, 4, 326}, {7, 6, 332}, {8, 8, 340}, {8, 10, 350}, {8, 10, 360}};
    for (const Sample& s : trace) {
        step();
        EXPECT_EQ(ship(0)->bank, s.bank);
        EXPECT_EQ(ship(0)->velX, s.velX);
        EXPECT_EQ(ship(0)->targetX, s.targetX);
    }
    // The bank is also the index of the sprite frame: 8 is the full roll to the right, 4 is level
    // and 0 is the full roll to the left.
    EXPECT_EQ(ship(0)->pSurface, game->bmp_fighter[0]->getSurf(8));
    // The target stands at 360 and moves 10 per update, so 26 updates bring it to 620. The rest
    // show that it stays there.
    for (int i = 0; i < 40; ++i)
        step();
    EXPECT_EQ(ship(0)->targetX, 620) << "held at the right bound";
    // Checked as a limit and not as an exact place, because the ship eases toward its target and
    // need not have arrived.
    EXPECT_LE(ship(0)->x, 620);
    release(DIK_RIGHT);
    // With the key up, bank and velocity each lose 1 per update. The bank stops at its level value
    // 4 while the velocity is still falling, and the target stays at 620 although the velocity
    // still points to the right.
    const Sample coast[] = {{7, 9, 620}, {6, 8, 620}, {5, 7, 620}, {4, 6, 620}, {4, 5, 620}};
    for (const Sample& s : coast) {
        step();
        EXPECT_EQ(ship(0)->bank, s.bank);
        EXPECT_EQ(ship(0)->velX, s.velX);
        EXPECT_EQ(ship(0)->targetX, s.targetX);
    }
    hold(DIK_UP);
    for (int i = 0; i < 60; ++i)
        step();
    EXPECT_EQ(ship(0)->targetY, 80) << "held at the top bound";
    // The flames follow the vertical keys: thrust 5 while climbing here, 3 while diving further
    // down.
    EXPECT_EQ(ship(0)->flames[0].targetThrust, 5);
    release(DIK_UP);
    hold(DIK_DOWN);
    hold(DIK_LEFT);
    // The way from 620 to 20 is 600 pixels at no more than 10 per update, and the remaining
    // velocity to the right must be used up first, so 100 updates leave room to spare.
    for (int i = 0; i < 100; ++i)
        step();
    EXPECT_EQ(ship(0)->targetY, 400);
    EXPECT_EQ(ship(0)->targetX, 20);
    EXPECT_EQ(ship(0)->bank, 0);
    EXPECT_EQ(ship(0)->flames[0].targetThrust, 3);
    release(DIK_DOWN);
    release(DIK_LEFT);
    step();
}

TEST_F(Steering, AMouseSteeredShipRollsTwiceAsFastAndFollowsTheMouse) {
    startWorld();
    ASSERT_TRUE(ship(0)->bMouseControl);
    hold(DIK_LEFT);
    step();
    EXPECT_EQ(ship(0)->bank, 1) << "4 - 2 - 2 + 1";
    // Another 2 + 2 to the left and 1 back would give -2, but the bank stops at 0, the lowest
    // sprite frame.
    step();
    EXPECT_EQ(ship(0)->bank, 0);
    release(DIK_LEFT);
    step();
    // The delta as the input service hands it out (y counts upward).
    frame();
    // Set after the frame and followed by a direct update(). step() would run another frame, which
    // reads the input again, before the ship could see this delta.
    qel->pQelInput->mouseDelta = {15.7f, 20.9f, 0};
    placeShip(0, 320, 300);
    ship(0)->update();
    // 320 + 15.7 = 335.7, cut to 335.
    EXPECT_EQ(ship(0)->targetX, 335);
    EXPECT_EQ(ship(0)->targetY, 279) << "300 - 20.9, toward zero";
    // Far beyond the range of int, where converting a floating value is undefined in C++, so the
    // bounds have to be applied before the conversion. As y counts upward in the delta, the
    // negative y drives the target down to 400.
    qel->pQelInput->mouseDelta = {1e30f, -1e30f, 0};
    ship(0)->update();
    EXPECT_EQ(ship(0)->targetX, 620) << "a wild delta is held, not wrapped";
    EXPECT_EQ(ship(0)->targetY, 400);
    qel->pQelInput->mouseDelta = {-1e30f, 1e30f, 0};
    ship(0)->update();
    EXPECT_EQ(ship(0)->targetX, 20);
    EXPECT_EQ(ship(0)->targetY, 80);
    // Clears the delta written by hand, so that no wild value is left in the input service at the
    // end of the test.
    qel->pQelInput->mouseDelta = {0, 0, 0};
}

TEST_F(Steering, PlayerOneUsesItsOwnKeysAndNoMouse) {
    startWorld(true);
    EXPECT_FALSE(ship(1)->bMouseControl);
    // Built separately because startWorld() has already moved the ship in play to 320, which hides
    // the place where a new one starts.
    EXPECT_EQ(PlayerShip(1).targetX, 427) << "player 1 starts right of the middle";
    hold(DIK_D);
    step(1);
    // The same first step as for player 0's keys: 0 + 3 - 1.
    EXPECT_EQ(ship(1)->velX, 2);
    release(DIK_D);
    // The button is held during a frame and an update of ship 1. The press must not reach this
    // ship, as the mouse belongs to player 0.
    mouseButton(true);
    step(1);
    EXPECT_FALSE(ship(1)->bFirePressed);
    mouseButton(false);
    step(1);
}

TEST_F(Steering, BindingsOutsideTheKeySlotsAreNeverHeld) {
    startWorld();
    ship(0)->bMouseControl = false;
    // Slot 0 holds player 0's bindings. Even actions get a code past the last key and odd ones a
    // negative code, so both ends of the key table are tried.
    for (int action = 0; action < 6; ++action)
        game->gameData.keyBindings[action][0] = action % 2 ? -7 : NUMKEYS + 40;
    // These keys are bound to fire and right in startWorld(). They are really down, so a binding
    // that fell back to its default would show up as a shot or a moved target.
    hold(DIK_SPACE);
    hold(DIK_RIGHT);
    step();
    step();
    EXPECT_FALSE(ship(0)->bRight || ship(0)->bLeft || ship(0)->bUp || ship(0)->bDown);
    EXPECT_FALSE(ship(0)->bFirePressed || ship(0)->bBombPressed);
    EXPECT_EQ(ship(0)->targetX, 320);
    EXPECT_TRUE(children(play->pPlayerShots).empty());
    release(DIK_SPACE);
    release(DIK_RIGHT);
    step();
}

using Firing = ShipsWorld;

TEST_F(Firing, FireAndBombActOncePerPressAndMouseButtonsCountForPlayerZero) {
    startWorld();
    player(0)->bombs = 1;
    hold(DIK_SPACE);
    // Three updates with the key down. The shot list is not updated in this test, so every volley
    // stays in it and the counts below add up.
    step();
    step();
    step();
    EXPECT_EQ(children(play->pPlayerShots).size(), 1u) << "holding fires one volley";
    release(DIK_SPACE);
    step();
    // Moves the scene clock well past the cooldown of the first volley. Otherwise the mouse press
    // could be refused for coming too early, which would say nothing about the button.
    play->sceneTime = 5;
    mouseButton(true);
    step();
    EXPECT_EQ(children(play->pPlayerShots).size(), 2u) << "mouse button 0 fires";
    mouseButton(false);
    step();

    // Puts the ship back at a known height, since each volley has pushed it down by its recoil.
    // From 400 the bomb's recoil of 10 gives the 410 expected below.
    placeShip(0, 300, 400);
    hold(DIK_B);
    step();
    ASSERT_EQ(children(play->pPlayerShots).size(), 3u);
    // New shots go to the end of the list, so the last child is the one just launched.
    auto* bomb = dynamic_cast<Bomb*>(children(play->pPlayerShots).back());
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->x, 300);
    EXPECT_EQ(bomb->y, 410) << "launched after the recoil";
    EXPECT_EQ(player(0)->bombs, 0);
    // One bomb marks all three spans at once: the wave, the system and the game.
    EXPECT_TRUE(play->bBombUsedInWave && play->bBombUsedInSystem && play->bBombUsedInGame);
    release(DIK_B);
    step();
    // No bombs left: nothing, not even the recoil.
    placeShip(0, 300, 400);
    // The right button is player 0's second way to drop a bomb. It is pressed with none left, so a
    // recoil or a fourth shot would mean that the press had acted before the stock was looked at.
    mouseButton(true, SDL_BUTTON_RIGHT);
    step();
    EXPECT_EQ(ship(0)->y, 400);
    EXPECT_EQ(children(play->pPlayerShots).size(), 3u);
    mouseButton(false, SDL_BUTTON_RIGHT);
    step();
}

using Collisions = ShipsWorld;

TEST_F(Collisions, TheRespawnShieldProtectsUntilItsLastUpdateAndStillCollectsPickups) {
    startWorld();
    // Goes through the respawn state first, then back into play with the last argument true. That
    // entry brings the ship in from below with its shield up, which the next three checks confirm.
    player(0)->changeState(PlayerData::RESPAWNING, 0.0);
    player(0)->changeState(PlayerData::PLAYING, 0.0, true);
    EXPECT_EQ(ship(0)->y, 500) << "below the field";
    EXPECT_EQ(ship(0)->targetY, 400);
    EXPECT_EQ(ship(0)->protectionFrames, 50);
    Enemy* enemy = addEnemy(0, 0);
    auto* shot = new EnemyShot();
    shot->pSurface = game->bmp_vorlackIntro40->getSurf(0);
    play->pEnemyShots->append(shot);
    auto* pickup = new CountingPickup(game->bmp_vorlackIntro40);
    play->pPickups->append(pickup);
    // Everything where the ship will be after this update's easing.
    auto putOnShip = [&](SpriteObject& thing) {
        thing.x = ship(0)->x;
        // The ship covers half of the remaining way in each update: from 500 toward 400 it goes to
        // 450, then 425. The things are put where it will be, because the touch is looked for
        // after the move.
        thing.y = (ship(0)->y + ship(0)->targetY) / 2;
    };
    // The shield counts down by one per update, so 49 updates take it from 50 to 1, one short of
    // its end.
    for (int i = 0; i < 49; ++i) {
        putOnShip(*enemy);
        putOnShip(*shot);
        putOnShip(*pickup);
        // The pickup list is not updated here, so the pickup stays in it. Clearing the flag lets
        // the ship collect it anew in every round.
        pickup->bDead = false;
        step();
        ASSERT_EQ(player(0)->state, PlayerData::PLAYING) << "update " << i;
        EXPECT_EQ(pickup->collected, i + 1);
    }
    EXPECT_EQ(ship(0)->protectionFrames, 1);
    // The shield works both ways: the ship was not hurt, and 49 rounds of contact did the enemy no
    // ramming damage.
    EXPECT_EQ(enemy->hitPoints, 100000);
    // The shield's last update: it runs out before the ship looks for
    // enemies, which touch it now.
    putOnShip(*enemy);
    // The shot touches the ship in the same update as the enemy, which is what makes the check on
    // a single lost life meaningful.
    putOnShip(*shot);
    int lives = player(0)->lives;
    step();
    EXPECT_EQ(ship(0)->protectionFrames, 0);
    EXPECT_EQ(player(0)->state, PlayerData::RESPAWNING);
    EXPECT_EQ(player(0)->lives, lives - 1) << "one life for both touches";
    EXPECT_EQ(enemy->hitPoints, 100000 - 500) << "ramming deals 500";
    EXPECT_FALSE(shot->bDead) << "an enemy shot flies on";
}

TEST_F(Collisions, RammingKillsAWeakEnemyForThePlayer) {
    startWorld();
    // Placed exactly on the resting ship, with 500 hit points, so that the 500 of ramming damage
    // is just enough to kill it.
    Enemy* enemy = addEnemy(320, 400, 500);
    enemy->score = 1000;
    int score = player(0)->score;
    step();
    EXPECT_TRUE(enemy->bDead);
    // A lower limit, so that points added on top of the enemy's own score do not break the test.
    EXPECT_GE(player(0)->score, score + 1000);
    EXPECT_EQ(player(0)->killsThisWave, 1);
    // The kill does not save the ship: ramming costs the player a life even when the enemy dies of
    // it.
    EXPECT_EQ(player(0)->state, PlayerData::RESPAWNING);
}

TEST_F(Collisions, TheFirstShipTakesAPickupBothTouch) {
    startWorld(true);
    placeShip(1, 320, 400);
    auto* pickup = new CountingPickup(game->bmp_vorlackIntro40);
    pickup->x = 320;
    pickup->y = 400;
    play->pPickups->append(pickup);
    // One frame for both ships and then the two updates in player order. Calling step() for each
    // would run a second frame between them.
    frame();
    ship(0)->update();
    ship(1)->update();
    // The pickup is still in the list when ship 1 updates, so this would be 2 if a ship could take
    // a pickup that is already taken.
    EXPECT_EQ(pickup->collected, 1);
}

TEST_F(Collisions, TheWarpBoostsBothFlames) {
    startWorld();
    EXPECT_TRUE(ship(0)->flames[0].bBoost && ship(0)->flames[1].bBoost) << "boosting when built";
    ship(0)->setWarp(false);
    EXPECT_FALSE(ship(0)->flames[0].bBoost || ship(0)->flames[1].bBoost);
    ship(0)->setWarp(true);
    EXPECT_TRUE(ship(0)->flames[0].bBoost && ship(0)->flames[1].bBoost);
}

// Each update of a boosting ship at the high detail level puffs one smoke of
// five puffs from each flame into the middle effects (under the ships); at
// the low level, or once the warp is over, there is none.
TEST_F(Collisions, ABoostingShipPuffsSmokeIntoTheMiddleEffectsAtHighDetail) {
    startWorld();
    ship(0)->setWarp(true);
    struct Case {
        int detailLevel;
        bool bWarp;
        std::size_t smokesAfter;
    };
    // The counts are running totals, since the effects list is not updated: two smokes, then four,
    // then still four when either the detail level or the warp is off.
    const Case cases[] = {{1, true, 2}, {1, true, 4}, {0, true, 4}, {1, false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "detail " << c.detailLevel << (c.bWarp ? ", warp" : ", no warp"));
        game->gameData.detailLevel = c.detailLevel;
        ship(0)->setWarp(c.bWarp);
        ship(0)->update();
        std::vector<Smoke*> smokes = children<Smoke>(play->pMiddleEffects);
        // Has to stop the test on a mismatch, because the loop below computes its indices from the
        // expected count.
        ASSERT_EQ(smokes.size(), c.smokesAfter);
        // The newest two, in flame order, start where their flames are.
        for (int k = 0; k < 2; ++k) {
            // After a case without smoke, these are still the pair from the last boosting update.
            // They match all the same, because the ship is at rest and its flames have not moved.
            const Smoke* smoke = smokes[c.smokesAfter - 2 + static_cast<std::size_t>(k)];
            EXPECT_EQ(smoke->numSparcs, 5);
            EXPECT_EQ(smoke->sparcs[0].x, ship(0)->flames[k].x);
            EXPECT_EQ(smoke->sparcs[0].y, ship(0)->flames[k].y);
        }
    }
    // Smoke in the front list would lie over the ships, so the other two lists must stay empty.
    EXPECT_TRUE(children(play->pFrontEffects).empty());
    EXPECT_TRUE(children(play->pBackEffects).empty());
}

} // namespace
