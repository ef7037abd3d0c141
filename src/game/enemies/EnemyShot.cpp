/*
 * The base shot starts at the origin without a surface, so a derived constructor has to set both.
 */
#include "game/enemies/EnemyShot.h"

EnemyShot::EnemyShot() : SpriteObject(0, 0, nullptr) {}

EnemyShot::~EnemyShot() = default;

void EnemyShot::touchedByShip(Ship*) {}
