/*
 * Works out the view afresh on each update, starting from the base position and blending through
 * the queued moves in order. Progress and delay live in the moves, so position can be rebuilt
 * without drifting. The shake changes only the roll, and the texel alignment goes only into the
 * aligned values.
 */
#include "frontend/screens/BlenderCamera.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/media/graphics/QelGraphics.h"
#include "frontend/screens/CameraMove.h"

#include <cmath>

namespace {

D3DXVECTOR3 texelAlignment() {
    return qel && qel->pQelGraphics ? qel->pQelGraphics->texelAlignment : D3DXVECTOR3{0.5f, -0.5f, 0.0f};
}

} // namespace

BlenderCamera::BlenderCamera() { basePosition = position; }

BlenderCamera::~BlenderCamera() = default;

void BlenderCamera::update(double time, double dt) {
    D3DXVECTOR3 pos = basePosition;
    BasicLink* previous = nullptr;
    BasicLink* next = nullptr;
    for (BasicLink* link = first; link; link = next) {
        next = link->next;
        auto* move = dynamic_cast<CameraMove*>(link);
        if (!move)
            continue;
        // The update that uses up the delay does not start the move: with a delay of 0.05 and a dt
        // of 0.1, it begins on the next update.
        if (move->delay > 0) {
            move->delay -= dt;
        } else {
            move->tick(time, dt);
            // pos is both start and result, so each move begins where the ones before it left the
            // camera.
            vectorInterpolate(pos, move->destination, move->mode, move->progress, pos);
            if (previous && move->progress >= 1.0f) {
                remove(previous);
                previous->destroy();
            }
        }
        previous = link;
    }

    position = pos;
    target.x = pos.x;
    target.y = pos.y;

    if (shakeDuration > shakeTime) {
        shakeTime += dt;
        if (shakeTime < 0)
            shakeTime = 0;
        // Held to the duration so that the last factor is 0 and the roll ends at 0.
        if (shakeTime > shakeDuration)
            shakeTime = shakeDuration;
        roll = static_cast<float>(std::cos(32.0 * shakeTime) * (shakeDuration - shakeTime) * shakeAmplitude);
    }

    D3DXVECTOR3 a = texelAlignment();
    alignedEye = {position.x + a.x, position.y + a.y, position.z};
    alignedTarget = {pos.x + a.x, pos.y + a.y, target.z};
}

void BlenderCamera::startShake(double duration, double amplitude) {
    shakeDuration = duration;
    shakeAmplitude = amplitude;
    shakeTime = 0;
}
