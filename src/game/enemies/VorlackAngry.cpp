/*
 * Adds a one-time change of temper to the wandering vorlack. The first hit changes speed and egg
 * rate and sets a flag, which update reads to step the wings twice more before the normal update.
 */
#include "game/enemies/VorlackAngry.h"

#include "game/enemies/VorlackFormation.h"

namespace {

constexpr double ANGRY_SPEED_GAIN = 5.0;
constexpr int ANGRY_EGG_FACTOR = 4;

} // namespace

VorlackAngry::VorlackAngry(double x, double y, int colour, double wait) : VorlackPath(x, y, colour, wait) {}

VorlackAngry::~VorlackAngry() = default;

void VorlackAngry::update() {
    if (bAngry) {
        flap.step();
        flap.step();
    }
    VorlackPath::update();
}

void VorlackAngry::hit(int damage, int playerIndex) {
    if (!bAngry) {
        speed += ANGRY_SPEED_GAIN;
        // A rate of 500 becomes 125. The flag keeps later hits from dividing it again.
        eggRate /= ANGRY_EGG_FACTOR;
        bAngry = true;
        VorlackPath::moverEvent();
    }
    VorlackFormation::knockUpHit(*this, damage, playerIndex);
}
