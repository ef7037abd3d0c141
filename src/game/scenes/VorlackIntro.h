#pragma once
// The vorlack of the intro: a flapping sprite that flies straight across at
// a constant horizontal speed. Its chain follows the speed it is made with:
// the faster, the bigger, as if nearer (a negative speed flies left with the
// left-facing chain). A panicking vorlack beats its wings twice per update.
// It belongs to the scene it is appended to. Main thread only.
#include "game/core/Oscillator.h"
#include "game/core/SpriteObject.h"

class SurfaceChain;

class VorlackIntro : public SpriteObject {
public:
    // Draws the wing frame's start and direction from the engine's generator.
    VorlackIntro(double x, double y, double speed);
    ~VorlackIntro() override;
    // Wing beat (twice when panicking), that frame, x += speed, then drawn.
    void update() override;

    double speed;
    Oscillator flap;
    SurfaceChain* chain;
    bool bPanic = false;
};
