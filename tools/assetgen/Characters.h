#pragma once
// The game's cast, drawn with cairo so that every frame of an animation or
// rotation is generated from one description.
#include "Canvas.h"

namespace assetgen {

struct VorlackLook {
    Rgb body;
    double wing = 0;      // -1 wings down .. +1 wings up
    bool angry = false;   // frowning brows
    bool helmet = false;  // the sergeant's helmet and moustache
    bool crown = false;   // the boss's crown
};

// A round vorlack seen from the front, centred at (cx, cy) with body radius r.
void drawVorlack(cairo_t* cr, double cx, double cy, double r, const VorlackLook& look);
// The same creature seen from the side, facing right.
void drawVorlackSide(cairo_t* cr, double cx, double cy, double r, Rgb body, double wing);
// The fighter from above, nose up; bank 0 full left .. 4 level .. 8 full right.
void drawFighter(cairo_t* cr, double cx, double cy, double size, Rgb hull, int bank);
// The fighter from the side, nose to the right.
void drawFighterSide(cairo_t* cr, double cx, double cy, double length, Rgb hull);
// A flying saucer with its ring of lights; phase turns the lights.
void drawSaucer(cairo_t* cr, double cx, double cy, double w, Rgb dome, Rgb hull, double phase, Rgb lights[2]);
// A lumpy rock of the given size centred at (cx, cy), its outline and spots
// from the seed; ice has light spots, stone dark ones.
void drawRock(cairo_t* cr, double cx, double cy, double size, Rgb colour, uint32_t seed, bool ice);
// An egg shape, upright, centred at (cx, cy) with half-height ry.
void eggPath(cairo_t* cr, double cx, double cy, double rx, double ry);

}  // namespace assetgen
