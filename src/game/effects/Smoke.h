#pragma once
// A burst of smoke puffs: the sparks of an explosion, each drawn with the
// frame of the smoke chain that its spent life has reached, so fast puffs
// start on a later frame and every puff shows the last frame in its last
// update. Drawn at screen coordinates; dies with its last puff.
#include "game/core/GameObject.h"
#include "game/effects/Sparc.h"

#include <vector>

class Smoke : public GameObject {
public:
    // More than MAXSPARCS puffs or a speed above MAXSPEED is fatal.
    Smoke(double x, double y, int numSparcs, double _maxSpeed, double direction, double spread);
    ~Smoke() override;
    void update() override;

    // The sparks in use (numSparcs of them): a burst of one spark, as a
    // smoking asteroid sends every few frames, is not 250 sparks' worth.
    std::vector<Sparc> sparcs;
    int numSparcs = 0;
};
