#pragma once
// One spark or smoke puff of a burst, and the launch and flight that
// Explosion and Smoke share: every spark starts at the burst's point, flies
// at a random speed up to the maximum in a random direction within the cone,
// and lives as long as its speed, less toward the edges of a narrow cone.
#include <cmath>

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

// One update of a burst: each live spark (life > 0) moves by its velocity,
// takes the frame of `frames` that its spent life has reached,
// trunc(frames * (MAXSPEED - life) / MAXSPEED) with its life before this
// update, loses SPARC_DECAY of its life and is handed with that frame to
// draw(const Sparc&, int). Returns whether any spark was alive.
template <typename Draw>
bool advanceSparcs(Sparc* sparcs, int count, int frames, Draw draw) {
    bool bAlive = false;
    for (int i = 0; i < count; ++i) {
        Sparc& s = sparcs[i];
        if (!(s.life > 0))
            continue;
        bAlive = true;
        s.x += s.vx;
        s.y += s.vy;
        int frame = static_cast<int>(std::trunc(frames * (MAXSPEED - s.life) / MAXSPEED));
        s.life -= SPARC_DECAY;
        draw(static_cast<const Sparc&>(s), frame);
    }
    return bAlive;
}
