/*
 * Drops an egg straight down until it passes the floor or is shot. A shot egg on the screen is
 * replaced by smoke and a hatchling in the enemy list; the base death then handles scoring.
 */
#include "game/enemies/BigEgg.h"
#include "game/core/Angles.h"

#include "engine/core/engine/QelRandom.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
#include "game/core/ResourceHandle.h"
#include "game/effects/Smoke.h"
#include "game/enemies/VorlackPath.h"
#include "game/play/ContextGame.h"

#include <algorithm>

namespace {

constexpr double FLOOR_Y = 520;


} // namespace

BigEgg::BigEgg(double startX, double startY, int fallSpeed) {
    int s = runningGame().system;
    // Toughness and score grow with the system: system 5 gives 150 hit points and 1500 points.
    hitPoints = (s + 10) * 10;
    score = (s + 10) * 100;
    SpriteObject::x = startX;
    SpriteObject::y = startY;
    speed = fallSpeed;
    pSurface = gameGlobal()->bmp_egg96;
}

BigEgg::~BigEgg() = default;

void BigEgg::update() {
    SpriteObject::y += speed;
    SpriteObject::update();
    // Marking it dead directly bypasses die, so an egg that falls out neither hatches nor scores.
    if (SpriteObject::y > FLOOR_Y)
        bDead = true;
}

void BigEgg::die(int playerIndex) {
    if (isOnScreenX() && isOnScreenY()) {
        ContextGame& game = runningGame();
        double x = SpriteObject::x, y = SpriteObject::y;
        game.pFrontEffects->append(new Smoke(x, y, 35, 2.0, 0.0, TWO_PI));
        gameGlobal()->wav_vorlackPluck->playAt(x);
        // System 0 allows just colour 0, system 3 allows 0 to 3, and from system 7 on the range
        // stays 0 to 7.
        int colour = qelRand() % std::min(game.system + 1, 8);
        auto* hatchling = new VorlackPath(x, y, colour, 0.0);
        // As eggRate is the N of a 1 in N chance, the default 500 becomes 250.
        hatchling->eggRate = eggRate / 2;
        game.pEnemies->append(hatchling);
    }
    Enemy::die(playerIndex);
}
