#pragma once
// The flight between planets at the start of every system: the eleven
// planets in a row and the player's fighter, seen from the side, flying from
// the previous system's planet to the new one while the view follows it. It
// waits 2 s at the start, flies at 5 px per update, waits 2 s at the planet
// and finishes; a skip (fire or a click) ends it at once. The system comes
// from the running play context.
//
// The fighter's position is the scene's own mover position. The flame and
// the sky are embedded and die with the scene, which is deleted when popped;
// nothing is allocated per frame. Main thread only.
#include "game/core/PathMover.h"
#include "game/effects/EngineFlame.h"
#include "game/effects/Sky.h"
#include "game/scenes/ContextIntro.h"
#include "game/scenes/ContextScene.h"

class ContextSolarMap : public ContextScene, public PathMover {
public:
    static constexpr int PLANETS = ContextIntro::PLANETS;
    // The states of the flight.
    static constexpr int FLY = 1;
    static constexpr int ARRIVED = 2;
    static constexpr int DONE = 3;
    static constexpr int START = 4;

    ContextSolarMap();
    ~ContextSolarMap() override;
    void script() override;
    void onStateChange() override;
    // The flight has ended: arrived at once.
    void moverEvent() override;

    EngineFlame flame;
    Sky sky;
    int planetX[PLANETS] = {};

private:
    // The point just below planet i.
    PathPoint below(int i) const;
    int system = 0;
};
