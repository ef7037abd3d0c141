#include "game/effects/Sky.h"

#include "game/core/GlobalGame.h"
#include "game/core/Surface.h"

#include <cmath>

namespace {

// One speed step toward the target (integer targets are reached exactly).
double eased(double speed, double target) {
    if (target > speed)
        speed += 1;
    if (target < speed)
        speed -= 1;
    return speed;
}

// The next shake: the opposite sign, one smaller.
int settled(int shake) {
    if (shake > 0)
        return 1 - shake;
    if (shake < 0)
        return -1 - shake;
    return 0;
}

// The offset brought into 0..extent-1; a non-finite one becomes 0 and a huge
// one is reduced in one step first, so the loops below run at most twice.
double wrapped(double v, int extent) {
    if (!std::isfinite(v))
        return 0;
    if (std::fabs(v) > 4.0 * extent)
        v = std::fmod(v, static_cast<double>(extent));
    while (v < 0)
        v += extent;
    while (v > extent - 1)
        v -= extent;
    return v;
}

} // namespace

Sky::Sky(bool followCamera) : SpriteObject(0, 0, nullptr), bFollowCamera(followCamera) {}

Sky::~Sky() = default;

void Sky::update() {
    GlobalGame* game = gameGlobal();
    if (bFollowCamera) {
        x = -game->cameraX;
        y = -game->cameraY;
    } else {
        speedX = eased(speedX, targetSpeedX);
        speedY = eased(speedY, targetSpeedY);
        x -= speedX;
        y -= speedY;
        shakeX = settled(shakeX);
        shakeY = settled(shakeY);
        x += shakeX;
        y += shakeY;
        game->cameraX = shakeX;
        game->cameraY = shakeY;
    }
    x = wrapped(x, FIELD_WIDTH);
    y = wrapped(y, FIELD_HEIGHT);
    Surface* tile = game->bmp_sky;
    const double points[4][2] = {
        {x, y}, {x - FIELD_WIDTH, y}, {x, y - FIELD_HEIGHT}, {x - FIELD_WIDTH, y - FIELD_HEIGHT}};
    // Copies a field apart overlap only when the image is larger than it.
    if (tile->width <= FIELD_WIDTH && tile->height <= FIELD_HEIGHT) {
        tile->drawEach(points, 4);
    } else {
        for (const auto& p : points)
            tile->draw(p[0], p[1]);
    }
}
