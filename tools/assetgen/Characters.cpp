/*
 * Paints the game's figures, from rocks and birds to fighters and saucers, as vector art on a
 * cairo context. The figures are built back to front, so the order of the blocks decides what
 * hides what, and roots of wings, feet and feathers are tucked under the body painted later. Birds
 * and rocks take their proportions from a radius, while ships are drawn on a fixed unit grid that
 * is scaled to the requested size. Most parts add a path, fill it while keeping it, then let
 * outline consume it. Callers should arrive with no path pending, because it would be joined to
 * the first shape.
 */
#include "Characters.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

static const Rgb BEAK = {1.0, 0.62, 0.12};

// Adds only the path, clockwise from the top in four curves. The widest point lies a quarter of ry
// below the centre, 5 units for ry = 20, which makes the lower end blunter. Control points next to
// each joint share its horizontal or vertical tangent, so the outline has no corners.
void eggPath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy - ry);
    cairo_curve_to(cr, cx + rx * 0.75, cy - ry, cx + rx, cy - ry * 0.1, cx + rx, cy + ry * 0.25);
    cairo_curve_to(cr, cx + rx, cy + ry * 0.75, cx + rx * 0.55, cy + ry, cx, cy + ry);
    cairo_curve_to(cr, cx - rx * 0.55, cy + ry, cx - rx, cy + ry * 0.75, cx - rx, cy + ry * 0.25);
    cairo_curve_to(cr, cx - rx, cy - ry * 0.1, cx - rx * 0.75, cy - ry, cx, cy - ry);
    cairo_close_path(cr);
}

// The seed fixes the shape: the twelve corner radii are drawn first, then three numbers for each
// of the four spots. Adding or reordering random draws changes the rocks that existing seeds give.
// For size 60, r is 25.2 and the corners lie between about 19.7 and 25.2 from the centre.
void drawRock(cairo_t* cr, double cx, double cy, double size, Rgb colour, uint32_t seed, bool ice) {
    double r = size * 0.42;
    Lcg rng(seed);
    double radii[12];
    for (double& v : radii) v = r * rng.range(0.78, 1.0);
    // Corners are 30 degrees apart; k = 12 wraps to the first radius and returns to the starting
    // corner.
    for (int k = 0; k <= 12; ++k) {
        double a = k * 2 * M_PI / 12;
        double rr = radii[k % 12];
        if (k == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    shadedFill(cr, colour, cx, cy, r);
    outline(cr, std::max(1.2, size / 30));
    for (int k = 0; k < 4; ++k) {
        // A spot reaches at most 0.55 + 0.22 = 0.77 r from the centre, just less than the shortest
        // corner radius of 0.78 r.
        double a = rng.range(0, 2 * M_PI), d = rng.range(0, r * 0.55), spot = r * rng.range(0.12, 0.22);
        ellipsePath(cr, cx + d * std::cos(a), cy + d * std::sin(a), spot, spot);
        setColor(cr, ice ? lighter(colour, 0.5) : darker(colour, 0.25), 0.8);
        cairo_fill(cr);
    }
}

// side is -1 for the left wing and 1 for the right; it mirrors the x coordinates and the turn, so
// both wings beat together. A positive wing raises the tips, by 0.9 radians at 1.
static void wingShape(cairo_t* cr, double cx, double cy, double r, double side, double wing, Rgb colour, double line) {
    cairo_save(cr);
    // The pivot lies 0.8 r from the centre, within the body, which is painted afterwards and hides
    // the wing root.
    cairo_translate(cr, cx + side * r * 0.8, cy);
    cairo_rotate(cr, -side * wing * 0.9);
    cairo_move_to(cr, 0, -r * 0.25);
    cairo_curve_to(cr, side * r * 0.7, -r * 0.55, side * r * 1.05, -r * 0.15, side * r * 1.0, r * 0.2);
    cairo_curve_to(cr, side * r * 0.75, r * 0.1, side * r * 0.8, r * 0.45, side * r * 0.45, r * 0.35);
    cairo_curve_to(cr, side * r * 0.35, r * 0.5, side * r * 0.1, r * 0.45, 0, r * 0.3);
    cairo_close_path(cr);
    shadedFill(cr, darker(colour, 0.1), side * r * 0.5, 0, r * 0.8);
    outline(cr, line, INK);
    cairo_restore(cr);
}

void drawVorlack(cairo_t* cr, double cx, double cy, double r, const VorlackLook& look) {
    // Keeps small figures readable: r = 20 gives a line of 2.2, while r = 8 would give 0.88 and is
    // raised to 1.2.
    double line = std::max(1.2, r * 0.11);
    // Feet first, the body covers their tops.
    for (int side = -1; side <= 1; side += 2) {
        ellipsePath(cr, cx + side * r * 0.38, cy + r * 0.95, r * 0.24, r * 0.13);
        setColor(cr, BEAK);
        cairo_fill_preserve(cr);
        outline(cr, line * 0.8);
    }
    // Crest: three little feathers.
    if (!look.helmet && !look.crown) {
        for (int i = -1; i <= 1; ++i) {
            cairo_save(cr);
            cairo_translate(cr, cx + i * r * 0.18, cy - r * 0.9);
            // The outer feathers lean outwards by 0.45 radians. Their pivots sit slightly below
            // the top of the body, at 0.9 r against 0.95 r, so no gap shows once the body is
            // painted.
            cairo_rotate(cr, i * 0.45);
            ellipsePath(cr, 0, -r * 0.22, r * 0.1, r * 0.26);
            setColor(cr, lighter(look.body, 0.25));
            cairo_fill_preserve(cr);
            outline(cr, line * 0.7);
            cairo_restore(cr);
        }
    }
    wingShape(cr, cx, cy, r, -1, look.wing, look.body, line);
    wingShape(cr, cx, cy, r, 1, look.wing, look.body, line);
    // Has to follow the feet, crest and wings, whose inner ends it covers.
    cartoonEllipse(cr, cx, cy, r, r * 0.95, look.body, line);
    ellipsePath(cr, cx, cy + r * 0.35, r * 0.58, r * 0.5);
    // Slightly transparent, so the shading of the body still shows through the belly patch.
    setColor(cr, lighter(look.body, 0.55), 0.9);
    cairo_fill(cr);
    // Eyes.
    for (int side = -1; side <= 1; side += 2) {
        ellipsePath(cr, cx + side * r * 0.33, cy - r * 0.22, r * 0.27, r * 0.32);
        setColor(cr, {1, 1, 1});
        cairo_fill_preserve(cr);
        outline(cr, line * 0.7);
        // The pupils sit nearer the beak than the centres of the eyes, at 0.27 r instead of 0.33
        // r, and a little lower, so the gaze converges forward.
        ellipsePath(cr, cx + side * r * 0.27, cy - r * 0.16, r * 0.12, r * 0.15);
        setColor(cr, INK);
        cairo_fill(cr);
        ellipsePath(cr, cx + side * r * 0.24, cy - r * 0.21, r * 0.04, r * 0.05);
        setColor(cr, {1, 1, 1});
        cairo_fill(cr);
    }
    if (look.angry) {
        cairo_set_line_width(cr, line * 1.3);
        setColor(cr, INK);
        for (int side = -1; side <= 1; side += 2) {
            // The outer end is higher than the inner one, which gives the frown. The strokes use
            // the round caps that outline left set on the context.
            cairo_move_to(cr, cx + side * r * 0.6, cy - r * 0.62);
            cairo_line_to(cr, cx + side * r * 0.1, cy - r * 0.42);
        }
        cairo_stroke(cr);
    }
    // Beak.
    cairo_move_to(cr, cx - r * 0.2, cy + r * 0.08);
    cairo_line_to(cr, cx + r * 0.2, cy + r * 0.08);
    cairo_line_to(cr, cx, cy + r * 0.4);
    cairo_close_path(cr);
    setColor(cr, BEAK);
    cairo_fill_preserve(cr);
    outline(cr, line * 0.7);
    if (look.helmet) {
        cairo_new_sub_path(cr);
        // With y pointing down, going from pi to 2 pi passes over the top. The flat closing edge
        // at 0.45 r above the centre is covered by the brim, which spans 0.52 r to 0.34 r.
        cairo_arc(cr, cx, cy - r * 0.45, r * 0.78, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        shadedFill(cr, hex(0x5a6b2a), cx, cy - r * 0.7, r * 0.8);
        outline(cr, line);
        roundRectPath(cr, cx - r * 0.95, cy - r * 0.52, r * 1.9, r * 0.18, r * 0.08);
        setColor(cr, hex(0x46541f));
        cairo_fill_preserve(cr);
        outline(cr, line * 0.8);
        // A star on the helmet and a bushy moustache under the beak.
        cairo_save(cr);
        cairo_translate(cr, cx, cy - r * 0.82);
        cairo_move_to(cr, 0, -r * 0.16);
        // Ten points 36 degrees apart, starting at the upper tip; odd steps use the inner radius
        // and even steps the outer one, which yields five tips.
        for (int i = 1; i < 10; ++i) {
            double a = -M_PI / 2 + i * M_PI / 5;
            double rr = (i % 2) ? r * 0.07 : r * 0.16;
            cairo_line_to(cr, rr * std::cos(a), rr * std::sin(a));
        }
        cairo_close_path(cr);
        setColor(cr, hex(0xffd84a));
        cairo_fill(cr);
        cairo_restore(cr);
        for (int side = -1; side <= 1; side += 2) {
            // Each half extends 0.02 r past the middle, so the two join under the beak.
            ellipsePath(cr, cx + side * r * 0.22, cy + r * 0.45, r * 0.24, r * 0.1);
            setColor(cr, hex(0x3a2a20));
            cairo_fill(cr);
        }
    }
    if (look.crown) {
        // The base lies below the top of the body, so the crown sits on the head without a gap. It
        // is independent of the helmet; with both flags set it is painted over it.
        cairo_move_to(cr, cx - r * 0.5, cy - r * 0.75);
        cairo_line_to(cr, cx - r * 0.55, cy - r * 1.2);
        cairo_line_to(cr, cx - r * 0.27, cy - r * 0.98);
        cairo_line_to(cr, cx, cy - r * 1.3);
        cairo_line_to(cr, cx + r * 0.27, cy - r * 0.98);
        cairo_line_to(cr, cx + r * 0.55, cy - r * 1.2);
        cairo_line_to(cr, cx + r * 0.5, cy - r * 0.75);
        cairo_close_path(cr);
        shadedFill(cr, hex(0xffc21a), cx, cy - r, r * 0.6);
        outline(cr, line * 0.8);
        ellipsePath(cr, cx, cy - r * 0.95, r * 0.07, r * 0.07);
        setColor(cr, hex(0xe8203a));
        cairo_fill(cr);
    }
}

// Side view facing right, with a single foot, eye and wing showing.
void drawVorlackSide(cairo_t* cr, double cx, double cy, double r, Rgb body, double wing) {
    double line = std::max(1.2, r * 0.11);
    // Tail feathers.
    for (int i = -1; i <= 1; ++i) {
        cairo_save(cr);
        cairo_translate(cr, cx - r * 0.85, cy - r * 0.1);
        // Adding pi makes the local x axis point backwards, so the feathers fan out to the left
        // around the tail, 0.35 radians apart.
        cairo_rotate(cr, M_PI + i * 0.35);
        ellipsePath(cr, r * 0.3, 0, r * 0.32, r * 0.1);
        setColor(cr, lighter(body, 0.2));
        cairo_fill_preserve(cr);
        outline(cr, line * 0.7);
        cairo_restore(cr);
    }
    ellipsePath(cr, cx + r * 0.1, cy + r * 0.95, r * 0.2, r * 0.1);
    setColor(cr, BEAK);
    cairo_fill_preserve(cr);
    outline(cr, line * 0.7);
    cartoonEllipse(cr, cx, cy, r, r * 0.92, body, line);
    ellipsePath(cr, cx + r * 0.3, cy + r * 0.35, r * 0.5, r * 0.42);
    setColor(cr, lighter(body, 0.55), 0.9);
    cairo_fill(cr);
    // Beak to the right.
    cairo_move_to(cr, cx + r * 0.85, cy - r * 0.15);
    cairo_line_to(cr, cx + r * 1.35, cy + r * 0.02);
    cairo_line_to(cr, cx + r * 0.85, cy + r * 0.2);
    cairo_close_path(cr);
    setColor(cr, BEAK);
    cairo_fill_preserve(cr);
    outline(cr, line * 0.7);
    ellipsePath(cr, cx + r * 0.48, cy - r * 0.3, r * 0.24, r * 0.28);
    setColor(cr, {1, 1, 1});
    cairo_fill_preserve(cr);
    outline(cr, line * 0.7);
    ellipsePath(cr, cx + r * 0.56, cy - r * 0.26, r * 0.1, r * 0.13);
    setColor(cr, INK);
    cairo_fill(cr);
    // The near wing beats about its shoulder.
    cairo_save(cr);
    cairo_translate(cr, cx - r * 0.1, cy - r * 0.05);
    // The resting wing points up and back, and a positive value swings the tip down, whereas in
    // the front view a positive value raises it. At 0.5 the tip is nearly level with the shoulder.
    cairo_rotate(cr, -wing * 1.0);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, -r * 0.3, -r * 0.9, -r * 1.0, -r * 1.0, -r * 1.2, -r * 0.7);
    cairo_curve_to(cr, -r * 0.9, -r * 0.5, -r * 0.7, -r * 0.2, -r * 0.2, r * 0.25);
    cairo_close_path(cr);
    shadedFill(cr, darker(body, 0.1), -r * 0.5, -r * 0.5, r * 0.8);
    outline(cr, line);
    cairo_restore(cr);
}

// Top view with the nose up, on a grid of 48 units. bank runs from 0 to 8 and 4 is level flight.
void drawFighter(cairo_t* cr, double cx, double cy, double size, Rgb hull, int bank) {
    double s = size / 48.0;
    double roll = (bank - 4) / 4.0;  // -1 .. 1
    double line = 1.6 * s;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, s, s);
    // Wings: the one rolled away from the viewer shortens and darkens.
    for (int side = -1; side <= 1; side += 2) {
        // At bank 8 the roll is 1: the left wing has reach 0.5 and ends at x = -10.5, darkened by
        // 0.35, while the right one has reach 1.1 and ends at 23.1. Level flight gives 21 on both
        // sides.
        double reach = 1.0 - 0.5 * std::max(0.0, -side * roll) + 0.1 * std::max(0.0, side * roll);
        double shade = 0.35 * std::max(0.0, -side * roll);
        cairo_move_to(cr, side * 4, -6);
        cairo_line_to(cr, side * 21 * reach, 8);
        cairo_line_to(cr, side * 21 * reach, 14);
        cairo_line_to(cr, side * 5, 12);
        cairo_close_path(cr);
        shadedFill(cr, darker(lighter(hull, 0.15), shade), side * 12, 6, 14);
        outline(cr, line);
        // Wing-tip light.
        ellipsePath(cr, side * 20 * reach, 11, 2.2, 2.2);
        setColor(cr, side < 0 ? hex(0xff4a4a) : hex(0x4aff7a));
        cairo_fill(cr);
    }
    // Engines.
    for (int side = -1; side <= 1; side += 2) {
        // The pods move by at most 1.5 units with the roll. They are painted over the wings, and
        // the hull then overlaps their inner edges.
        roundRectPath(cr, side * 8 - 3 + roll * 1.5, 8, 6, 12, 2);
        shadedFill(cr, hex(0x8890a8), side * 8, 14, 6);
        outline(cr, line);
    }
    // Hull: a sleek teardrop nose up.
    double shift = roll * 3.5;
    // Only the nose slides sideways, up to 3.5 units, while the tail corners stay at -6 and 6, so
    // the hull looks turned instead of merely moved.
    cairo_move_to(cr, shift, -22);
    cairo_curve_to(cr, 6 + shift, -14, 8, 6, 6, 16);
    cairo_line_to(cr, -6, 16);
    cairo_curve_to(cr, -8, 6, -6 + shift, -14, shift, -22);
    cairo_close_path(cr);
    shadedFill(cr, hull, shift - 2, -4, 16);
    outline(cr, line);
    // Stripe and canopy.
    cairo_move_to(cr, shift, -18);
    cairo_line_to(cr, shift * 0.5, 12);
    setColor(cr, {1, 1, 1}, 0.7);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The canopy shifts more than the nose, 4.2 units at full roll, as a part raised above the
    // hull would.
    ellipsePath(cr, shift * 1.2, -6, 3.6, 6.5);
    cairo_pattern_t* glass = cairo_pattern_create_linear(-3, -12, 3, 0);
    cairo_pattern_add_color_stop_rgb(glass, 0, 0.8, 0.97, 1.0);
    cairo_pattern_add_color_stop_rgb(glass, 1, 0.1, 0.35, 0.7);
    cairo_set_source(cr, glass);
    cairo_fill_preserve(cr);
    // Drops only this function's reference; the context holds its own while the pattern is its
    // source.
    cairo_pattern_destroy(glass);
    outline(cr, line * 0.8);
    cairo_restore(cr);
}

// Side view with the nose to the right, on a grid 64 units long. The line width is in grid units
// and therefore grows with the ship: at length 128 it is 3.2.
void drawFighterSide(cairo_t* cr, double cx, double cy, double length, Rgb hull) {
    double s = length / 64.0;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, s, s);
    double line = 1.6;
    // Fin, body, canopy, engine pod.
    cairo_move_to(cr, -26, -2);
    cairo_line_to(cr, -30, -13);
    cairo_line_to(cr, -22, -13);
    cairo_line_to(cr, -12, -3);
    cairo_close_path(cr);
    shadedFill(cr, darker(hull, 0.1), -24, -8, 8);
    outline(cr, line);
    cairo_move_to(cr, 30, 2);
    cairo_curve_to(cr, 20, -7, 0, -7, -28, -4);
    cairo_line_to(cr, -28, 6);
    cairo_curve_to(cr, 0, 8, 20, 7, 30, 2);
    cairo_close_path(cr);
    shadedFill(cr, hull, 0, -2, 24);
    outline(cr, line);
    ellipsePath(cr, 8, -4, 8, 3.5);
    setColor(cr, hex(0x7ad8ff));
    cairo_fill_preserve(cr);
    outline(cr, line * 0.8);
    roundRectPath(cr, -24, 4, 16, 6, 2);
    shadedFill(cr, hex(0x8890a8), -16, 7, 8);
    outline(cr, line);
    cairo_restore(cr);
}

// lights must point to two colours. A phase step of 1 turns the ring by one light, 60 degrees,
// which swaps the alternating colours, so a seamless loop needs a phase range of 2.
void drawSaucer(cairo_t* cr, double cx, double cy, double w, Rgb dome, Rgb hull, double phase, Rgb lights[2]) {
    double s = w / 64.0;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, s, s);
    // The dome comes before the hull, whose upper edge then covers its lower part.
    ellipsePath(cr, 0, -3, 13, 11);
    cairo_pattern_t* glass = cairo_pattern_create_radial(-4, -9, 1, 0, -3, 13);
    cairo_pattern_add_color_stop_rgba(glass, 0, 1, 1, 1, 0.95);
    cairo_pattern_add_color_stop_rgba(glass, 1, dome.r, dome.g, dome.b, 0.9);
    cairo_set_source(cr, glass);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(glass);
    outline(cr, 1.6);
    ellipsePath(cr, 0, 4, 30, 8);
    shadedFill(cr, hull, 0, 2, 30);
    outline(cr, 1.8);
    for (int i = 0; i < 6; ++i) {
        // The sine places a light across the hull and the cosine is its depth, 1 being nearest to
        // the viewer and lowest on the rim. At phase 0 the lights at 0, 60 and 300 degrees are
        // drawn, at x = 0, 20.8 and -20.8, and the other three are skipped.
        double a = phase * 2 * M_PI / 6 + i * 2 * M_PI / 6;
        double x = 24 * std::sin(a);
        if (std::cos(a) < -0.2) continue;  // lights on the far side are hidden
        ellipsePath(cr, x, 5 + 2.5 * std::cos(a), 2.6, 2.2);
        setColor(cr, lights[i % 2]);
        cairo_fill_preserve(cr);
        outline(cr, 0.8);
    }
    cairo_restore(cr);
}

}  // namespace assetgen
