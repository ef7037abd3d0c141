#pragma once
// A rock that drifts in a straight line at a fixed velocity, trailing smoke
// at the high detail level. Without bBounce it is removed once it has left
// the field moving outward; with it, it reflects at the field's edges and
// only ends by being destroyed. A destroyed rock may split into fragments,
// each sizeStep smaller, which inherit how it bounces and splits.
//
// The rock moves its sprite itself; the mover part stays unused. Owned by
// the list it is appended to: the enemy list, or the front effects for the
// decorative rocks no shot can reach. Main thread only.
#include "game/enemies/Enemy.h"

class Asteroid : public Enemy {
public:
    // Sizes from this one on draw the big rock.
    static constexpr int BIG_SIZE = 8;

    // Heading in radians (0 right, pi/2 down); the speed is drawn from
    // speedBase to speedBase + speedRange. Type 0 is the plain rock, type 1
    // the second kind.
    Asteroid(double x, double y, int type, int size, double heading, double speedBase, double speedRange);
    ~Asteroid() override;
    void update() override;
    // The explosion, the fragments, then the plain death.
    void die(int playerIndex) override;

    int asteroidType;
    double velX;
    double velY;
    double speed;
    bool bBounce = false;
    int size;
    int sizeStep = 4;
    int fragments = 0;
    double spread;
};
