#pragma once
// The camera of the blender screens: it rests at a base position and glides
// from there along a chain of queued moves (its children, CameraMove
// objects, walked in order), and it can roll in a shake that decays to
// nothing. Unlike the plain camera it keeps fractional eye and target
// positions (only the device's texel alignment is added), so its glides are
// smooth. With no moves and no shake it shows what the plain camera shows.
// It reports the Camera class record. Owned by its screen; main thread only.
#include "engine/media/drawing/Camera.h"

class BlenderCamera : public Camera {
public:
    // The base position is the eye the plain camera starts with.
    BlenderCamera();
    ~BlenderCamera() override;

    // After the screen's contents were ticked: base position, then the moves
    // (a move that completes deletes the one before it), eye and target, the
    // shake's roll, and the aligned values.
    void update(double time, double dt) override;

    // Rolls the camera for duration seconds, swinging at 32 radians per
    // second of shake time with a strength falling linearly from amplitude
    // x duration to 0.
    void startShake(double duration, double amplitude);

    D3DXVECTOR3 basePosition{0, 0, 0};
    double shakeDuration = 0;
    double shakeTime = 0;
    double shakeAmplitude = 0;
};
