#pragma once
// One spark or smoke puff of a burst, and the launch that Explosion and
// Smoke share: every spark starts at the burst's point, flies at a random
// speed up to the maximum in a random direction within the cone, and lives
// as long as its speed, less toward the edges of a narrow cone.
constexpr int MAXSPARCS = 250;
// The largest spark speed, and the full life the fade is measured against.
constexpr double MAXSPEED = 5.0;
// Life lost per update.
constexpr double SPARC_DECAY = 0.125;

struct Sparc {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double life = 0;
    int heading = 0; // frame 0..31 of the flight direction (explosions only)
};

// Launches count sparks from (x, y): direction is the cone's centre in
// radians (y downward), spread its full width (2 pi or more: all round).
// Draws two random numbers per spark, the angle's then the speed's. With
// bHeading each spark also keeps the frame of its flight direction.
void launchSparcs(Sparc* sparcs, int count, double x, double y, double maxSpeed, double direction, double spread,
                  bool bHeading);
