#pragma once
// A burst of sparks flying out from a point, each drawn by its flight
// direction and fading through four stages as its life runs out. Sparks
// are drawn at their own screen coordinates, not relative to the camera.
// The burst marks itself dead in the first update with no live spark.
#include "game/core/GameObject.h"
#include "game/effects/Sparc.h"

#include <vector>

class Explosion : public GameObject {
public:
    // More than MAXSPARCS sparks or a speed above MAXSPEED is fatal.
    Explosion(double x, double y, int numSparcs, double _maxSpeed, double direction, double spread);
    ~Explosion() override;
    void update() override;

    // The sparks in use (numSparcs of them): a burst of one spark, as a
    // smoking asteroid sends every few frames, is not 250 sparks' worth.
    std::vector<Sparc> sparcs;
    int numSparcs = 0;
};
