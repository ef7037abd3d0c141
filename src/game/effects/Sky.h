#pragma once
// The tiled background of every game screen: one 640 x 480 image drawn
// four times so that it covers the screen at any offset. A scrolling sky
// eases its speed toward a target by one pixel per update and moves by
// minus its speed; its shake alternates in sign and shrinks by one each
// update (5 gives -4, 3, -2, 1, 0), moves the sky and becomes the game
// camera, so every camera-relative sprite shakes with it. A sky that
// follows the camera is fixed in the game world instead: it neither
// scrolls nor shakes. Drawn at screen coordinates; never dies.
#include "game/core/SpriteObject.h"

class Sky : public SpriteObject {
public:
    explicit Sky(bool followCamera);
    ~Sky() override;
    void update() override;

    double speedX = 0;
    double speedY = 0;
    double targetSpeedX = 0;
    double targetSpeedY = 0;
    int shakeX = 0;
    int shakeY = 0;
    bool bFollowCamera = false;
};
