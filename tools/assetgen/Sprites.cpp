// Game sprites: the fighters and their flames and shield, the vorlacks in
// all colours and kinds, shots, effects, pickups, rocks and the HUD.
// Rotation sets have frame 0 pointing up and turn clockwise in equal steps,
// as the game's angle-to-frame conversion expects.
#include "Characters.h"
#include "Jobs.h"

#include <cmath>

namespace assetgen {

namespace {

using Paint = std::function<void(cairo_t*)>;

// Makes n frames from one painter that draws the sprite pointing up. Each frame's closure holds
// its own copy of the painter, so a temporary lambda may be passed. The artwork should stay within
// a circle around the frame's centre, as corners are cut off when turned.
std::vector<Frame> rotations(int n, int w, int h, const std::function<void(cairo_t*)>& pointingUp) {
    std::vector<Frame> frames;
    for (int k = 0; k < n; ++k) {
        // For n = 32 a step is 11.25 degrees: frame 8 points right, 16 down and 24 left. k stops
        // short of n, so the last frame does not repeat the first.
        double angle = k * 2 * M_PI / n;
        frames.push_back({w, h, 0, 0, [=](cairo_t* cr) { rotatedAbout(cr, w / 2.0, h / 2.0, angle, pointingUp); }});
    }
    return frames;
}

// Wing position of flap frame i of n: the oscillator walks the frames back
// and forth, so frame 0 is wings fully down and the last fully up.
double wingOf(int i, int n) { return -1.0 + 2.0 * i / (n - 1); }

// Paired by index with VORLACK_FILES below: entry 0 is drawn into the "red" file, entry 7 into
// "pink". Both arrays must keep the same order and length.
const uint32_t VORLACK_COLOURS[8] = {0xf0423c, 0xff9a2a, 0xffd83a, 0x5ad84a, 0x3ad8e0, 0x4a6aff, 0xb05aff, 0xff6ac8};
const char* VORLACK_FILES[8] = {"red", "orange", "yellow", "green", "cyan", "blue", "purple", "pink"};

// The first player's fighter is blue wherever it appears: in play (the load
// list binds "fighter-2.tga" to the first player and "fighter.tga" to the
// second), turning in the cutscenes and from the side on the map and in the
// intro. The second player's is red.
constexpr uint32_t FIRST_PLAYER_HULL = 0x3a7aff;
constexpr uint32_t SECOND_PLAYER_HULL = 0xff4a5a;

void fighters(Output& out) {
    // Paired by index with files: the first player's hull goes into fighter-2.tga, the second's
    // into fighter.tga.
    const uint32_t hulls[2] = {FIRST_PLAYER_HULL, SECOND_PLAYER_HULL};
    const char* files[2] = {"gfx/qzr/fighter-2.tga", "gfx/qzr/fighter.tga"};
    for (int p = 0; p < 2; ++p) {
        std::vector<Frame> frames;
        // Nine banking positions, 0 to 8. The middle one, 4, is the pose used for the turning set
        // below.
        for (int bank = 0; bank < 9; ++bank)
            frames.push_back({48, 48, 0, 0, [=](cairo_t* cr) { drawFighter(cr, 24, 24, 48, hex(hulls[p]), bank); }});
        out.texture(files[p], frames);
    }
    out.texture("gfx/qzr/fighter360.tga",
                rotations(32, 48, 48, [](cairo_t* cr) { drawFighter(cr, 24, 24, 48, hex(FIRST_PLAYER_HULL), 4); }));
    std::vector<Frame> side;
    for (int facing = 0; facing < 2; ++facing)
        side.push_back({64, 32, 0, 0, [facing](cairo_t* cr) {
                            // Frame 0 is the mirror image of frame 1. The shift has to come before
                            // the flip, so that x lands on 64 - x; the other way round the drawing
                            // would fall outside the frame.
                            if (!facing) {
                                cairo_translate(cr, 64, 0);
                                cairo_scale(cr, -1, 1);
                            }
                            drawFighterSide(cr, 32, 16, 64, hex(FIRST_PLAYER_HULL));
                        }});
    out.texture("gfx/qzr/fighter-sideview.tga", side);
}

// Engine flame by thrust level: longer and whiter as the level rises. The
// flame's root sits at the frame's centre, where the sprite is anchored.
void engineFlame(Output& out) {
    std::vector<Frame> frames;
    for (int i = 0; i < 8; ++i) {
        frames.push_back({12, 40, 0, 0, [i](cairo_t* cr) {
                              // The length runs from 4 to 19.4 pixels, so the longest flame ends
                              // at 39.4 in a frame 40 high. A further level or a larger step would
                              // be cut off at the bottom unless the frame grows on both sides of
                              // its centre.
                              double root = 20, len = 4 + i * 2.2;
                              cairo_move_to(cr, 1.5, root - 1);
                              cairo_curve_to(cr, 1.5, root + len * 0.5, 4, root + len * 0.8, 6, root + len);
                              cairo_curve_to(cr, 8, root + len * 0.8, 10.5, root + len * 0.5, 10.5, root - 1);
                              cairo_close_path(cr);
                              // The gradient spans the flame's own length, so the pale root, the
                              // orange middle and the clear tip keep their proportions at each
                              // level.
                              cairo_pattern_t* p = cairo_pattern_create_linear(0, root, 0, root + len);
                              cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.85, 1);
                              cairo_pattern_add_color_stop_rgba(p, 0.35, 1, 0.8, 0.2, 0.95);
                              cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.3, 0.05, 0.0);
                              cairo_set_source(cr, p);
                              cairo_fill(cr);
                              // cairo_set_source takes its own reference, so this drops only ours.
                              // Without it each painting would leak a pattern; the other gradients
                              // here follow the same rule.
                              cairo_pattern_destroy(p);
                          }});
    }
    out.texture("gfx/qzr/engine.tga", frames);
}

void shield(Output& out) {
    std::vector<Frame> frames;
    for (int i = 0; i < 11; ++i) {
        // Runs from 0 to 1 over the 11 frames and drives size and brightness together: the radius
        // grows from 26 to 30, which just fits the 62 pixel frame around its centre at 31.
        double t = i / 10.0;
        frames.push_back({62, 62, 0, 0, [t](cairo_t* cr) {
                              double r = 26 + 4 * t;
                              cairo_pattern_t* p = cairo_pattern_create_radial(31, 31, r * 0.5, 31, 31, r);
                              cairo_pattern_add_color_stop_rgba(p, 0, 0.4, 0.9, 1, 0.0);
                              // The glow is a hollow band: clear at half the radius, strongest at
                              // 0.8 of the way out and clear again at the rim. In the last frame
                              // the strongest part lies at radius 27, just inside the ring stroked
                              // at 28.
                              cairo_pattern_add_color_stop_rgba(p, 0.8, 0.4, 0.9, 1, 0.25 + 0.2 * t);
                              cairo_pattern_add_color_stop_rgba(p, 1, 0.8, 1, 1, 0.0);
                              cairo_arc(cr, 31, 31, r, 0, 2 * M_PI);
                              cairo_set_source(cr, p);
                              cairo_fill(cr);
                              cairo_pattern_destroy(p);
                              cairo_arc(cr, 31, 31, r - 2, 0, 2 * M_PI);
                              cairo_set_source_rgba(cr, 0.7, 1, 1, 0.35 + 0.45 * t);
                              cairo_set_line_width(cr, 1.5);
                              cairo_stroke(cr);
                              // A short highlight at the upper left, as y points down and negative
                              // angles lie above the centre. The stroke before it has cleared the
                              // path; otherwise cairo_arc would join this arc to the ring with a
                              // line.
                              cairo_arc(cr, 31, 31, r - 7, -2.4, -1.7);
                              cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
                              cairo_set_line_width(cr, 2.5);
                              cairo_stroke(cr);
                          }});
    }
    out.texture("gfx/qzr/shield2.tga", frames);
}

void vorlackColours(Output& out) {
    for (int c = 0; c < 8; ++c) {
        std::vector<Frame> frames;
        for (int i = 0; i < 8; ++i) {
            // The wing value steps by 2/7: -1 for frame 0, about -0.14 for frame 3 and 1 for frame
            // 7. The look is then copied into the frame's closure.
            VorlackLook look{hex(VORLACK_COLOURS[c]), wingOf(i, 8)};
            frames.push_back({40, 40, 0, 0, [look](cairo_t* cr) { drawVorlack(cr, 20, 21, 11.5, look); }});
        }
        // Starting from a std::string is what makes the joining work, since two plain character
        // pointers cannot be added.
        out.texture(std::string("gfx/qzr/vorlack-") + VORLACK_FILES[c] + ".tga", frames);
    }
}

// 32 headings x 8 wing frames; frame = heading x 8 + wing.
void vorlackAttack(Output& out) {
    std::vector<Frame> frames;
    // The heading loop must stay outside the wing loop to give the frame order above: heading 8
    // with wing frame 3 is frame 67 of 256.
    for (int h = 0; h < 32; ++h)
        for (int i = 0; i < 8; ++i) {
            double angle = h * 2 * M_PI / 32;
            VorlackLook look{hex(0xe0306a), wingOf(i, 8), true};
            frames.push_back({40, 40, 0, 0, [=](cairo_t* cr) {
                                  rotatedAbout(cr, 20, 20, angle, [&](cairo_t* c) { drawVorlack(c, 20, 21, 11.5, look); });
                              }});
        }
    out.texture("gfx/qzr/vorlack-attack.tga", frames);
}

void vorlackKinds(Output& out) {
    // The three sets are built in one loop, so frame i has the same wing phase in each, although
    // the umbrella's wings move only half as far.
    std::vector<Frame> sarge, boss, umbrella;
    for (int i = 0; i < 8; ++i) {
        double wing = wingOf(i, 8);
        VorlackLook s{hex(0x8a9a3a), wing, true, true};
        sarge.push_back({56, 56, 0, 0, [s](cairo_t* cr) { drawVorlack(cr, 28, 30, 16, s); }});
        VorlackLook b{hex(0x8a3ad8), wing, true, false, true};
        boss.push_back({128, 112, 0, 0, [b](cairo_t* cr) { drawVorlack(cr, 64, 62, 36, b); }});
        VorlackLook u{hex(0xffd83a), wing * 0.5};
        // Half a sine cycle over the eight frames: -0.12 radians at frame 0, about -0.03 at frame
        // 3 and +0.12 at frame 7. Played back and forth, the swing slows at both ends as a
        // pendulum does.
        double sway = 0.12 * std::sin(i * M_PI / 7 - M_PI / 2);
        umbrella.push_back({48, 64, 0, 0, [u, sway](cairo_t* cr) {
                                // Canopy, handle and creature are all drawn inside the one
                                // rotation, so they sway as a single piece about (24, 40), between
                                // the canopy and the creature.
                                rotatedAbout(cr, 24, 40, sway, [&](cairo_t* c) {
                                    // Canopy with alternating panels, handle to the creature.
                                    for (int k = 0; k < 6; ++k) {
                                        // Six wedges of 30 degrees cover the upper half circle, as
                                        // angles from pi to 2 pi lie above the centre when y
                                        // points down. Starting each at the centre and closing the
                                        // path makes it a wedge and not a mere sliver.
                                        double a0 = M_PI + k * M_PI / 6, a1 = a0 + M_PI / 6;
                                        cairo_move_to(c, 24, 22);
                                        cairo_arc(c, 24, 22, 21, a0, a1);
                                        cairo_close_path(c);
                                        setColor(c, (k % 2) ? hex(0xffffff) : hex(0xff3a5a));
                                        cairo_fill(c);
                                    }
                                    // The canopy's edge is drawn over the finished panels, as a
                                    // later panel would otherwise paint over part of the line.
                                    cairo_arc(c, 24, 22, 21, M_PI, 2 * M_PI);
                                    outline(c, 1.6);
                                    cairo_move_to(c, 24, 2);
                                    cairo_line_to(c, 24, 36);
                                    outline(c, 1.6);
                                    drawVorlack(c, 24, 49, 10, u);
                                });
                            }});
    }
    out.texture("gfx/qzr/vorlack-sarge.tga", sarge);
    out.texture("gfx/qzr/vorlack-boss.tga", boss);
    out.texture("gfx/qzr/umbrella.tga", umbrella);
}

void vorlackIntro(Output& out) {
    struct Size {
        const char* file;
        int px;
        bool left;
    };
    // The sizes share one drawing, whose position and scale are fractions of px: for 80 pixels the
    // creature is placed at (36.8, 44) with a size of 22.4. A new size needs only a new row and
    // the array length.
    const Size sizes[4] = {{"gfx/qzr/vorlack-intro40.tga", 40, false},
                           {"gfx/qzr/vorlack-intro40Left.tga", 40, true},
                           {"gfx/qzr/vorlack-intro80.tga", 80, false},
                           {"gfx/qzr/vorlack-intro160.tga", 160, false}};
    for (const Size& s : sizes) {
        std::vector<Frame> frames;
        for (int i = 0; i < 8; ++i) {
            // Unlike wingOf, this runs through a whole cycle: 0 at frame 0, 1 at frame 2, 0 at
            // frame 4 and -1 at frame 6. Frame 7 leads back into frame 0, so the set repeats when
            // played forwards.
            double wing = std::sin(i * 2 * M_PI / 8);
            int px = s.px;
            bool left = s.left;
            frames.push_back({px, px, 0, 0, [=](cairo_t* cr) {
                                  // Mirrors the drawing within its own width, shift first and flip
                                  // second, as for the fighter's side view.
                                  if (left) {
                                      cairo_translate(cr, px, 0);
                                      cairo_scale(cr, -1, 1);
                                  }
                                  drawVorlackSide(cr, px * 0.46, px * 0.55, px * 0.28, hex(0xf0423c), wing);
                              }});
        }
        out.texture(s.file, frames);
    }
}

void eggs(Output& out) {
    // Frame 0 flies; frames 1.. splat on the ground and fade.
    std::vector<Frame> frames;
    // The flying egg's frame is cut tight: its size is its hit radius.
    frames.push_back({14, 18, 0, 0, [](cairo_t* cr) {
                          eggPath(cr, 7, 9, 6, 8);
                          shadedFill(cr, hex(0xfff2d8), 7, 9, 8);
                          outline(cr, 1.3);
                      }});
    for (int i = 1; i <= 6; ++i) {
        double t = i / 6.0;
        frames.push_back({24, 24, 0, 0, [t](cairo_t* cr) {
                              // Full strength up to t = 0.7, so only the last two frames fade: to
                              // about 0.62 in frame 5 and 0.14 in frame 6. The splat is still
                              // faintly visible at the end.
                              double fade = t < 0.7 ? 1.0 : 1.0 - (t - 0.7) / 0.35;
                              // Everything up to the matching pop is drawn at full strength into a
                              // group and faded as one picture. Fading the shapes one by one would
                              // let the puddle show through the yolk and the shell.
                              cairo_push_group(cr);
                              // Seeded anew in every painting, so all splat frames get the same
                              // numbers: the drops keep their directions and only move outwards.
                              // One generator shared by the frames would make them jump about.
                              Lcg rng(77);
                              // The puddle spreads until t = 0.5, the third splat frame, where it
                              // reaches 11 by 5 pixels, and then keeps its size. The drops are
                              // added to the same path and filled with it in one go.
                              ellipsePath(cr, 12, 16, 5 + 6 * std::min(1.0, t * 2), 2.5 + 2.5 * std::min(1.0, t * 2));
                              for (int k = 0; k < 6; ++k) {
                                  double a = rng.range(0, 2 * M_PI), d = (6 + 5 * t) * rng.range(0.7, 1.0);
                                  // The vertical distance is cut to 0.4 so that the drops lie on
                                  // flat ground seen at an angle.
                                  ellipsePath(cr, 12 + d * std::cos(a), 16 + 0.4 * d * std::sin(a), 1.6, 1.2);
                              }
                              setColor(cr, hex(0xfffaf0));
                              cairo_fill(cr);
                              ellipsePath(cr, 12, 15.5, 3.2, 2.4);
                              setColor(cr, hex(0xffb21a));
                              cairo_fill_preserve(cr);
                              outline(cr, 1.0, hex(0xc07a10));
                              // Shell pieces thrown aside.
                              for (int side = -1; side <= 1; side += 2) {
                                  // The two shell pieces are mirror images through side; over the
                                  // splat they drift outwards by 4 pixels and up by 3.
                                  cairo_move_to(cr, 12 + side * (5 + 4 * t), 12 - 3 * t);
                                  cairo_rel_line_to(cr, side * 3, -2);
                                  cairo_rel_line_to(cr, 0, 3);
                                  cairo_close_path(cr);
                                  setColor(cr, hex(0xfff2d8));
                                  cairo_fill_preserve(cr);
                                  outline(cr, 0.8);
                              }
                              cairo_pop_group_to_source(cr);
                              cairo_paint_with_alpha(cr, std::max(0.0, fade));
                          }});
    }
    out.texture("gfx/qzr/egg.tga", frames);
    out.texture("gfx/qzr/egg96.tga", {Frame{72, 96, 0, 0, [](cairo_t* cr) {
                                             eggPath(cr, 36, 49, 32, 44);
                                             shadedFill(cr, hex(0xfff0d0), 36, 49, 44);
                                             outline(cr, 3);
                                             for (int k = 0; k < 5; ++k) {
                                                 // Five spots in a zigzag: x goes 20, 29, 38, 47, 56
                                                 // while y alternates between 40 and 58.
                                                 ellipsePath(cr, 20 + k * 9, 40 + (k % 2) * 18, 4, 3);
                                                 setColor(cr, hex(0xe8a0d8), 0.8);
                                                 cairo_fill(cr);
                                             }
                                         }}});
    // The mother egg cracks a little more with every phase.
    std::vector<Frame> mother;
    for (int phase = 0; phase < 7; ++phase) {
        mother.push_back({128, 144, 0, 0, [phase](cairo_t* cr) {
                              eggPath(cr, 64, 74, 58, 68);
                              shadedFill(cr, mix(hex(0xffe8c0), hex(0xff9a8a), phase / 6.0), 64, 74, 68);
                              outline(cr, 4);
                              for (int k = 0; k < 7; ++k) {
                                  // The remainders scatter seven spots without a random generator:
                                  // k = 1 gives (67, 93) and k = 2 gives (34, 66). They do not
                                  // depend on the phase, so the spots stay put while the egg
                                  // changes.
                                  ellipsePath(cr, 30 + (k * 37) % 70, 40 + (k * 53) % 80, 7, 5);
                                  setColor(cr, hex(0xb86ad8), 0.6);
                                  cairo_fill(cr);
                              }
                              // The same seed in each phase makes the cracks add up: phase 3
                              // repeats the two cracks of phase 2 and adds a third. Each crack
                              // takes ten numbers, two for its start and two for each of four
                              // segments; a count that varied with the phase would move the older
                              // cracks.
                              Lcg rng(4242);
                              for (int c = 0; c < phase; ++c) {
                                  double x = rng.range(30, 98), y = rng.range(30, 110);
                                  cairo_move_to(cr, x, y);
                                  for (int s = 0; s < 4; ++s) {
                                      x += rng.range(-9, 9);
                                      y += rng.range(4, 10);
                                      cairo_line_to(cr, x, y);
                                  }
                                  outline(cr, 2.2);
                              }
                              if (phase >= 3) {
                                  // An eye peers out of the biggest crack.
                                  double open = (phase - 2) / 4.0;
                                  // open is 0.25 in phase 3 and 1 in phase 6, so the eye grows
                                  // from 2.25 to 9 pixels in half height while its width stays the
                                  // same. The test for phase 3 keeps the height above zero, which
                                  // phase 2 would give.
                                  ellipsePath(cr, 64, 66, 12, 9 * open);
                                  setColor(cr, {1, 1, 1});
                                  cairo_fill_preserve(cr);
                                  outline(cr, 2);
                                  ellipsePath(cr, 64, 67, 5, 5 * open);
                                  setColor(cr, hex(0xd8203a));
                                  cairo_fill(cr);
                              }
                          }});
    }
    out.texture("gfx/qzr/motherEgg.tga", mother);
}

void saucers(Output& out) {
    std::vector<Frame> frames;
    for (int i = 0; i < 8; ++i) {
        frames.push_back({64, 32, 0, 0, [i](cairo_t* cr) {
                              Rgb lights[2] = {hex(0xffe84a), hex(0x4affe0)};
                              // The value steps from 0 to 0.875 and stops short of 1, so no frame
                              // is given the full turn as well as the start.
                              drawSaucer(cr, 32, 17, 62, hex(0x9ae8ff), hex(0xa8b0c8), i / 8.0, lights);
                          }});
    }
    out.texture("gfx/qzr/flyingsaucer.tga", frames);
}

// Spark streaks: 4 fade stages of 32 headings each.
void sparks(Output& out) {
    std::vector<Frame> frames;
    const uint32_t stageColour[4] = {0xfffbe0, 0xffd23a, 0xff7a1a, 0xb02a10};
    // Stages are the outer order, so a frame's index is stage x 32 + heading; heading 8 of stage 2
    // is frame 72.
    for (int stage = 0; stage < 4; ++stage) {
        Rgb c = hex(stageColour[stage]);
        // Each stage is smaller than the last: the length goes 7, 5.7, 4.4, 3.1 and the width 3.2
        // down to 1.7. The opacity below falls from 1 to 0.46 with it.
        double len = 7 - stage * 1.3, width = 3.2 - stage * 0.5;
        // The vector returned by rotations lives until the loop ends, so the reference is valid
        // throughout and push_back copies each frame out of it.
        for (Frame& f : rotations(32, 16, 16, [=](cairo_t* cr) {
                 ellipsePath(cr, 8, 8, width * 0.5, len * 0.5 + 0.5);
                 setColor(cr, c, 1.0 - stage * 0.18);
                 cairo_fill(cr);
                 // The white core sits ahead of the centre, towards the heading, by a fifth of the
                 // length. It fades faster than the streak, from 0.8 to 0.2, so old sparks lose
                 // their bright tip.
                 ellipsePath(cr, 8, 8 - len * 0.2, width * 0.25, len * 0.25);
                 setColor(cr, {1, 1, 1}, 0.8 - stage * 0.2);
                 cairo_fill(cr);
             }))
            frames.push_back(f);
    }
    out.texture("gfx/qzr/sparc.tga", frames);
}

void smoke(Output& out) {
    std::vector<Frame> puffs;
    for (int i = 0; i < 20; ++i) {
        double t = i / 19.0;
        puffs.push_back({32, 32, 0, 0, [t](cairo_t* cr) {
                             // Restarting from the same seed gives the five blobs the same
                             // directions in each frame, so the puff swells instead of flickering.
                             Lcg rng(9);
                             // Grows from 4 to 13. At the end a blob's centre is at most 6.5 from
                             // the middle and its radius is 9.1, together 15.6, so the puff still
                             // fits the half width of 16.
                             double r = 4 + 9 * t;
                             // Falls from 0.9 to 0.05, so the last frame is a faint trace and not
                             // quite empty.
                             double alpha = 0.85 * (1 - t) + 0.05;
                             for (int k = 0; k < 5; ++k) {
                                 double a = rng.range(0, 2 * M_PI), d = rng.range(0, r * 0.5);
                                 double cx = 16 + d * std::cos(a), cy = 16 + d * std::sin(a);
                                 // The gradient's inner point is moved up and to the left of the
                                 // blob's centre, which makes each blob look lit from there. The
                                 // grey darkens with age, from 0.85 to 0.5.
                                 cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.2, cy - r * 0.2, 0, cx, cy, r * 0.7);
                                 double g = 0.85 - 0.35 * t;
                                 cairo_pattern_add_color_stop_rgba(p, 0, g + 0.1, g + 0.1, g + 0.12, alpha);
                                 cairo_pattern_add_color_stop_rgba(p, 1, g - 0.2, g - 0.2, g - 0.15, 0);
                                 cairo_arc(cr, cx, cy, r * 0.7, 0, 2 * M_PI);
                                 cairo_set_source(cr, p);
                                 cairo_fill(cr);
                                 cairo_pattern_destroy(p);
                             }
                         }});
    }
    out.texture("gfx/qzr/smoke.tga", puffs);
    std::vector<Frame> bubble;
    for (int i = 0; i < 8; ++i) {
        double t = i / 7.0;
        bubble.push_back({32, 32, 0, 0, [t](cairo_t* cr) {
                              // The ring grows from 4 to 15 as its opacity falls to zero. In the
                              // last frame t is 1, so ring and dots are fully clear and the bubble
                              // is gone.
                              double r = 4 + 11 * t;
                              cairo_arc(cr, 16, 16, r, 0, 2 * M_PI);
                              cairo_set_source_rgba(cr, 1, 0.95, 0.5, 1 - t);
                              cairo_set_line_width(cr, 2.5 - 1.5 * t);
                              cairo_stroke(cr);
                              for (int k = 0; k < 6; ++k) {
                                  // Six dots 60 degrees apart; adding t turns them by one radian
                                  // in all while they travel out just beyond the ring.
                                  double a = k * M_PI / 3 + t;
                                  double d = r * 1.1;
                                  ellipsePath(cr, 16 + d * std::cos(a), 16 + d * std::sin(a), 1.5, 1.5);
                                  cairo_set_source_rgba(cr, 1, 1, 1, 1 - t);
                                  cairo_fill(cr);
                              }
                          }});
    }
    out.texture("gfx/qzr/smokeBubble.tga", bubble);
}

void feather(Output& out) {
    std::vector<Frame> frames;
    for (int i = 0; i < 8; ++i) {
        // Tilts evenly from -0.6 to +0.6 radians, about 34 degrees each way, with both ends
        // included. Frames 0 and 7 are opposite extremes, so playing the set back and forth gives
        // a smooth rocking.
        double angle = -0.6 + 1.2 * i / 7;
        frames.push_back({16, 16, 0, 0, [angle](cairo_t* cr) {
                              rotatedAbout(cr, 8, 8, angle, [](cairo_t* c) {
                                  cairo_move_to(c, 8, 1);
                                  cairo_curve_to(c, 12, 4, 11, 11, 8, 15);
                                  cairo_curve_to(c, 5, 11, 4, 4, 8, 1);
                                  cairo_close_path(c);
                                  setColor(c, hex(0xfff4e8));
                                  cairo_fill_preserve(c);
                                  outline(c, 1.0, hex(0x6a5060));
                                  cairo_move_to(c, 8, 3);
                                  cairo_line_to(c, 8, 15);
                                  outline(c, 0.8, hex(0x6a5060));
                              });
                          }});
    }
    out.texture("gfx/qzr/feather.tga", frames);
}

void shots(Output& out) {
    // Draws in a 16 x 16 square with its centre at (8, 8). It serves both the single and the
    // double shot, so a change here alters both.
    Paint crystal = [](cairo_t* cr) {
        cairo_move_to(cr, 8, 1);
        cairo_line_to(cr, 11, 8);
        cairo_line_to(cr, 8, 15);
        cairo_line_to(cr, 5, 8);
        cairo_close_path(cr);
        shadedFill(cr, hex(0x5af0ff), 8, 7, 7);
        outline(cr, 1.0, hex(0x1a4a8a));
    };
    // 32 headings, the steps of the game's angle-to-frame rule: the intro
    // shows frame 24 as a shot flying left.
    out.texture("gfx/qzr/crystal2.tga", rotations(32, 16, 16, crystal));
    // Only 16 headings here, 22.5 degrees apart, so a frame number for the 32-step crystal does
    // not fit this set.
    out.texture("gfx/qzr/crystal-double.tga", rotations(16, 24, 24, [crystal](cairo_t* cr) {
                    for (int side = -1; side <= 1; side += 2) {
                        cairo_save(cr);
                        // Puts the crystals' centres at x = 7 and x = 17, five pixels either side
                        // of the frame's centre, and at y = 12. Save and restore undo the shift
                        // each time; without them the second crystal would start from the first
                        // one's position.
                        cairo_translate(cr, 4 + side * 5, 4);
                        crystal(cr);
                        cairo_restore(cr);
                    }
                }));
    // Laser beam pieces: a glowing vertical strip per power level; the game
    // stretches them to the beam's length.
    std::vector<Frame> laser;
    const int widths[3] = {8, 12, 16};
    for (int level = 0; level < 3; ++level) {
        int w = widths[level];
        laser.push_back({w, 32, 0, 0, [w, level](cairo_t* cr) {
                             // The gradient runs across the beam only, so each row of pixels is
                             // alike and stretching the piece lengthwise does not distort it. Both
                             // edges are fully clear and the middle is white at each level.
                             cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
                             Rgb glow = level == 2 ? hex(0xff4ad8) : level == 1 ? hex(0xff7a3a) : hex(0xff3a3a);
                             cairo_pattern_add_color_stop_rgba(p, 0, glow.r, glow.g, glow.b, 0);
                             cairo_pattern_add_color_stop_rgba(p, 0.3, glow.r, glow.g, glow.b, 0.8);
                             cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 1);
                             cairo_pattern_add_color_stop_rgba(p, 0.7, glow.r, glow.g, glow.b, 0.8);
                             cairo_pattern_add_color_stop_rgba(p, 1, glow.r, glow.g, glow.b, 0);
                             cairo_rectangle(cr, 0, 0, w, 32);
                             cairo_set_source(cr, p);
                             cairo_fill(cr);
                             cairo_pattern_destroy(p);
                         }});
    }
    out.texture("gfx/qzr/laser.tga", laser);
    // Neutron bolts: crackling balls of three sizes.
    auto bolt = [](int size, Rgb colour, uint32_t seed) {
        // The painter captures size, colour and seed by value, as it outlives this call. Centre
        // and radius are worked out from size, so one recipe serves all three bolts.
        return Frame{size, size, 0, 0, [=](cairo_t* cr) {
                         double c = size / 2.0, r = size * 0.42;
                         cairo_pattern_t* p = cairo_pattern_create_radial(c, c, 0, c, c, r);
                         cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
                         cairo_pattern_add_color_stop_rgba(p, 0.5, colour.r, colour.g, colour.b, 0.9);
                         cairo_pattern_add_color_stop_rgba(p, 1, colour.r, colour.g, colour.b, 0);
                         cairo_arc(cr, c, c, r, 0, 2 * M_PI);
                         cairo_set_source(cr, p);
                         cairo_fill(cr);
                         cairo_pattern_destroy(p);
                         Lcg rng(seed);
                         cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
                         // The lower limit keeps the small bolt's arcs visible: 12 / 14 would be
                         // 0.86, so it gets 1, while the 24 pixel bolt gets about 1.7.
                         cairo_set_line_width(cr, std::max(1.0, size / 14.0));
                         for (int k = 0; k < 4; ++k) {
                             double a = rng.range(0, 2 * M_PI);
                             cairo_move_to(cr, c, c);
                             // Each arc goes out from the centre in three equal steps to the
                             // glow's edge. Every point is bent by up to half a radian from the
                             // arc's own direction and not from the previous point, so the arc is
                             // jagged but does not curl away.
                             for (int s = 1; s <= 3; ++s) {
                                 double d = r * s / 3.0, wob = rng.range(-0.5, 0.5);
                                 cairo_line_to(cr, c + d * std::cos(a + wob), c + d * std::sin(a + wob));
                             }
                             cairo_stroke(cr);
                         }
                     }};
    };
    out.texture("gfx/qzr/zigzag.tga", {bolt(16, hex(0x5aff7a), 1)});
    out.texture("gfx/qzr/zigzag-small.tga", {bolt(12, hex(0x5aff7a), 2)});
    out.texture("gfx/qzr/zigzag-big.tga", {bolt(24, hex(0x5aff7a), 3)});
    out.texture("gfx/qzr/zigzag-purple.tga", rotations(16, 16, 16, [](cairo_t* cr) {
                    cairo_move_to(cr, 8, 1);
                    cairo_line_to(cr, 11, 5);
                    cairo_line_to(cr, 6, 8);
                    cairo_line_to(cr, 11, 11);
                    cairo_line_to(cr, 8, 15);
                    cairo_set_source_rgba(cr, 0.75, 0.3, 1, 0.6);
                    cairo_set_line_width(cr, 4);
                    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                    // Keeps the path, so the same zigzag is stroked twice: first wide and faint as
                    // a glow, then thin and bright on top. The order matters, as the wide stroke
                    // would dull the thin one.
                    cairo_stroke_preserve(cr);
                    cairo_set_source_rgba(cr, 1, 0.9, 1, 1);
                    cairo_set_line_width(cr, 1.5);
                    cairo_stroke(cr);
                }));
    out.texture("gfx/qzr/missile.tga", rotations(32, 24, 24, [](cairo_t* cr) {
                    cairo_move_to(cr, 12, 2);
                    cairo_curve_to(cr, 15, 5, 15, 9, 15, 17);
                    cairo_line_to(cr, 9, 17);
                    cairo_curve_to(cr, 9, 9, 9, 5, 12, 2);
                    cairo_close_path(cr);
                    shadedFill(cr, hex(0xe8e8f0), 12, 9, 8);
                    outline(cr, 1.2);
                    // side mirrors each fin about x = 12, the missile's axis.
                    for (int side = -1; side <= 1; side += 2) {
                        cairo_move_to(cr, 12 + side * 3, 13);
                        cairo_line_to(cr, 12 + side * 7, 19);
                        cairo_line_to(cr, 12 + side * 3, 18);
                        cairo_close_path(cr);
                        setColor(cr, hex(0xff3a3a));
                        cairo_fill_preserve(cr);
                        outline(cr, 1.0);
                    }
                    // The exhaust reaches y = 23 in a frame 24 high, so a longer flame would be
                    // cut off, in this frame as in the turned ones.
                    ellipsePath(cr, 12, 20.5, 2, 2.5);
                    setColor(cr, hex(0xffc23a));
                    cairo_fill(cr);
                }));
}

void pickups(Output& out) {
    std::vector<Frame> coin;
    for (int i = 0; i < 8; ++i) {
        // The width follows half a turn over eight frames: 1, 0.92, 0.71, 0.38, then 0.12 edge-on
        // and back up to 0.92, which leads into frame 0 again. The lower limit keeps the edge-on
        // coin visible where the cosine is zero.
        double squash = std::max(0.12, std::fabs(std::cos(i * M_PI / 8)));
        coin.push_back({16, 16, 0, 0, [squash](cairo_t* cr) {
                            ellipsePath(cr, 8, 8, 7 * squash, 7);
                            shadedFill(cr, hex(0xffc81a), 8, 8, 7);
                            outline(cr, 1.2, hex(0x7a4a00));
                            // The inner ring is left out in frames 3 to 5, where the coin is too
                            // narrow to show it.
                            if (squash > 0.5) {
                                ellipsePath(cr, 8, 8, 3.5 * squash, 4);
                                cairo_set_source_rgba(cr, 1, 1, 0.8, 0.8);
                                cairo_set_line_width(cr, 1.0);
                                cairo_stroke(cr);
                            }
                        }});
    }
    out.texture("gfx/qzr/coin.tga", coin);

    const uint32_t boxes[3] = {0xf0423c, 0x4ad84a, 0xffd83a};
    const char* boxFiles[3] = {"gfx/qzr/giftbox-red.tga", "gfx/qzr/giftbox-green.tga", "gfx/qzr/giftbox-yellow.tga"};
    for (int b = 0; b < 3; ++b) {
        std::vector<Frame> frames;
        for (int i = 0; i < 8; ++i) {
            double bob = std::sin(i * 2 * M_PI / 8);
            Rgb c = hex(boxes[b]);
            // The yellow box, index 2, gets a blue ribbon, since white would hardly stand out on
            // it.
            Rgb ribbon = b == 2 ? hex(0x3a6aff) : hex(0xffffff);
            frames.push_back({24, 24, 0, 0, [=](cairo_t* cr) {
                                  // Moves the whole box between 0 and 2 pixels down. Its lower
                                  // edge then reaches y = 23, which leaves one pixel for the
                                  // outline.
                                  cairo_translate(cr, 0, 1 + bob);
                                  roundRectPath(cr, 4, 9, 16, 12, 2);
                                  shadedFill(cr, c, 10, 13, 10);
                                  outline(cr, 1.3);
                                  roundRectPath(cr, 3, 6, 18, 5, 1.5);
                                  shadedFill(cr, lighter(c, 0.15), 10, 7, 9);
                                  outline(cr, 1.3);
                                  setColor(cr, ribbon);
                                  cairo_rectangle(cr, 10.5, 6, 3, 15);
                                  cairo_fill(cr);
                                  for (int side = -1; side <= 1; side += 2) {
                                      ellipsePath(cr, 12 + side * 3.5, 4, 3.2, 2.2);
                                      setColor(cr, ribbon);
                                      cairo_fill_preserve(cr);
                                      outline(cr, 1.0);
                                  }
                                  // A glint sweeps across the lid.
                                  double gx = 2 + (bob + 1) * 9;
                                  // gx follows the same sine as the bobbing: 2 at the top of the
                                  // movement, 11 in the middle and 20 at the bottom. The glint
                                  // thus runs across and back once per cycle and needs no phase of
                                  // its own.
                                  cairo_move_to(cr, gx, 7);
                                  cairo_line_to(cr, gx + 2, 7);
                                  cairo_line_to(cr, gx, 10);
                                  cairo_close_path(cr);
                                  cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
                                  cairo_fill(cr);
                              }});
        }
        out.texture(boxFiles[b], frames);
    }

    std::vector<Frame> atom;
    for (int i = 0; i < 8; ++i) {
        double phase = i * 2 * M_PI / 8;
        atom.push_back({24, 24, 0, 0, [phase](cairo_t* cr) {
                            for (int k = 0; k < 3; ++k) {
                                // Each orbit is turned a further 60 degrees inside its own save
                                // and restore; otherwise the shift to the centre would pile up and
                                // carry the later orbits out of the frame.
                                cairo_save(cr);
                                cairo_translate(cr, 12, 12);
                                cairo_rotate(cr, k * M_PI / 3);
                                ellipsePath(cr, 0, 0, 10, 3.8);
                                cairo_set_source_rgba(cr, 0.5, 0.9, 1, 0.9);
                                cairo_set_line_width(cr, 1.2);
                                cairo_stroke(cr);
                                double a = phase + k * 2.1;
                                // Uses the radii of the ellipse stroked above, within the same
                                // rotation, so the electron stays on its orbit; change both
                                // together. The offset of 2.1 radians per orbit, about a third of
                                // a turn, keeps the three from moving as one.
                                ellipsePath(cr, 10 * std::cos(a), 3.8 * std::sin(a), 1.8, 1.8);
                                setColor(cr, {1, 1, 1});
                                cairo_fill(cr);
                                cairo_restore(cr);
                            }
                            // Drawn after the orbits so that the nucleus covers the place where
                            // they cross.
                            cartoonEllipse(cr, 12, 12, 4, 4, hex(0xff5a3a), 1.0);
                        }});
    }
    out.texture("gfx/qzr/atom.tga", atom);

    out.texture("gfx/qzr/vorlackLegB.tga", rotations(16, 24, 24, [](cairo_t* cr) {
                    ellipsePath(cr, 12, 9, 6, 7);
                    shadedFill(cr, hex(0xc8782a), 12, 9, 7);
                    outline(cr, 1.2);
                    cairo_move_to(cr, 12, 15);
                    cairo_line_to(cr, 12, 21);
                    outline(cr, 3.2, hex(0xf8f0e0));
                    for (int side = -1; side <= 1; side += 2) {
                        ellipsePath(cr, 12 + side * 1.8, 21.5, 1.8, 1.6);
                        setColor(cr, hex(0xf8f0e0));
                        cairo_fill(cr);
                    }
                }));
    out.texture("gfx/qzr/roastvorlack.tga", {Frame{32, 32, 0, 0, [](cairo_t* cr) {
                                                  // The plate is painted first, then the roast over
                                                  // it, and the highlight last.
                                                  ellipsePath(cr, 16, 26, 14, 4);
                                                  setColor(cr, hex(0xe8e8f0));
                                                  cairo_fill_preserve(cr);
                                                  outline(cr, 1.2);
                                                  ellipsePath(cr, 16, 17, 11, 8);
                                                  shadedFill(cr, hex(0xc86a1a), 16, 17, 11);
                                                  outline(cr, 1.4);
                                                  for (int side = -1; side <= 1; side += 2) {
                                                      cairo_move_to(cr, 16 + side * 8, 14);
                                                      cairo_line_to(cr, 16 + side * 13, 8);
                                                      outline(cr, 3, hex(0xf8f0e0));
                                                  }
                                                  ellipsePath(cr, 13, 14, 4, 2);
                                                  cairo_set_source_rgba(cr, 1, 1, 0.8, 0.6);
                                                  cairo_fill(cr);
                                              }}});
}

// Rocks: a lumpy outline from a fixed seed, turned through 16 frames.
Paint rock(double size, Rgb colour, uint32_t seed, bool ice) {
    // The closure has its own copies of the arguments, so it can outlive this call. The rock is
    // centred at size / 2, so size must equal the frame size given to rotations or the rock would
    // wobble as it turns.
    return [=](cairo_t* cr) { drawRock(cr, size / 2, size / 2, size, colour, seed, ice); };
}

void asteroids(Output& out) {
    // The seed belongs to the set and not to the frame: all 16 frames show one outline at
    // different angles, while the four kinds have different shapes.
    out.texture("gfx/qzr/asteroid-small-rock.tga", rotations(16, 24, 24, rock(24, hex(0x9a8070), 11, false)));
    out.texture("gfx/qzr/asteroid-big-rock.tga", rotations(16, 48, 48, rock(48, hex(0x8a7060), 12, false)));
    out.texture("gfx/qzr/asteroid-small-ice.tga", rotations(16, 24, 24, rock(24, hex(0x8ac8f0), 13, true)));
    out.texture("gfx/qzr/asteroid-big-ice.tga", rotations(16, 48, 48, rock(48, hex(0x7ab8e8), 14, true)));
}

// HUD: frame 0 is the score panel shown half off the top and bottom edges;
// frames 1 to 5 are the popup plates (skill, weapon, life, treasure, team).
// A popup is drawn centred on its place and prints its name from 38 pixels
// on one side of the centre to its points ending 66 pixels on the other, so
// a plate must reach past 66 on both sides; the column steps 20 pixels.
constexpr int POPUP_WIDTH = 140;
// Two pixels less than the column's step of 20, so stacked plates do not touch.
constexpr int POPUP_HEIGHT = 18;

void hud(Output& out) {
    std::vector<Frame> frames;
    frames.push_back({200, 40, 0, 0, [](cairo_t* cr) {
                          roundRectPath(cr, 1.5, 1.5, 197, 37, 14);
                          cairo_set_source_rgba(cr, 0.12, 0.1, 0.3, 0.75);
                          cairo_fill_preserve(cr);
                          cairo_set_source_rgba(cr, 0.7, 0.65, 1, 0.9);
                          cairo_set_line_width(cr, 2);
                          cairo_stroke(cr);
                      }});
    // In the order of frames 1 to 5, so plates[0] is frame 1, the skill plate. Reordering the
    // colours would give popups the wrong plate.
    const uint32_t plates[5] = {0x3a8aff, 0xff8a2a, 0xff3a5a, 0xffc81a, 0x3ad86a};
    for (int i = 0; i < 5; ++i) {
        Rgb c = hex(plates[i]);
        frames.push_back({POPUP_WIDTH, POPUP_HEIGHT, 0, 0, [c](cairo_t* cr) {
                              // Inset by one pixel so that the outline is not cut off at the
                              // frame's edge. The fill keeps this path, and the outline then
                              // follows the same shape.
                              roundRectPath(cr, 1, 1, POPUP_WIDTH - 2, POPUP_HEIGHT - 2, 7);
                              cairo_pattern_t* p = cairo_pattern_create_linear(0, 1, 0, POPUP_HEIGHT - 1);
                              cairo_pattern_add_color_stop_rgba(p, 0, lighter(c, 0.3).r, lighter(c, 0.3).g, lighter(c, 0.3).b, 0.85);
                              cairo_pattern_add_color_stop_rgba(p, 1, darker(c, 0.4).r, darker(c, 0.4).g, darker(c, 0.4).b, 0.85);
                              cairo_set_source(cr, p);
                              cairo_fill_preserve(cr);
                              cairo_pattern_destroy(p);
                              outline(cr, 1.2);
                          }});
    }
    out.texture("gfx/qzr/hud.tga", frames);
    out.texture("gfx/qzr/heart.tga", {Frame{11, 10, 0, 0, [](cairo_t* cr) {
                                           // Starts at the lower tip, goes up the left lobe to the
                                           // notch at (5.5, 3) and comes down the right one. The
                                           // right side's points mirror the left's about x = 5.5,
                                           // such as 3 and 8, so an edit to one side needs its
                                           // match on the other.
                                           cairo_move_to(cr, 5.5, 9);
                                           cairo_curve_to(cr, 0, 5, 0.5, 0.5, 3, 0.8);
                                           cairo_curve_to(cr, 4.5, 1, 5.5, 2.5, 5.5, 3);
                                           cairo_curve_to(cr, 5.5, 2.5, 6.5, 1, 8, 0.8);
                                           cairo_curve_to(cr, 10.5, 0.5, 11, 5, 5.5, 9);
                                           cairo_close_path(cr);
                                           shadedFill(cr, hex(0xff3a5a), 4, 4, 5);
                                           outline(cr, 0.9);
                                       }}});
    out.texture("gfx/qzr/iconbomb.tga", {Frame{11, 11, 0, 0, [](cairo_t* cr) {
                                              ellipsePath(cr, 5, 6.5, 4, 4);
                                              shadedFill(cr, hex(0x4a4a60), 5, 6.5, 4);
                                              outline(cr, 0.9);
                                              cairo_move_to(cr, 7, 3);
                                              cairo_curve_to(cr, 8, 1, 9, 1, 10, 1.5);
                                              outline(cr, 1.0, hex(0xc8a060));
                                              ellipsePath(cr, 10, 1.5, 1.2, 1.2);
                                              setColor(cr, hex(0xffd83a));
                                              cairo_fill(cr);
                                          }}});
    std::vector<Frame> halftone;
    for (int i = 0; i < 4; ++i) {
        halftone.push_back({32, 32, 0, 0, [i](cairo_t* cr) {
                                // The radii are 0.8, 1.7, 2.6 and 3.5. The dots stand 8 pixels
                                // apart, so even the largest do not touch, and the half step of 4
                                // at the edges lets the tile repeat without a break in the
                                // pattern.
                                double r = 0.8 + i * 0.9;
                                for (int y = 0; y < 4; ++y)
                                    for (int x = 0; x < 4; ++x) {
                                        ellipsePath(cr, 4 + x * 8, 4 + y * 8, r, r);
                                        setColor(cr, {0, 0, 0});
                                        cairo_fill(cr);
                                    }
                            }});
    }
    out.texture("gfx/qzr/halftone32.tga", halftone);
}

}  // namespace

// Each entry pairs a label with a function that builds its frames from constants and local values
// and hands them to the Output. None uses another's results, so the painters themselves do not
// depend on this order. A new sprite function has to be listed here to be run.
void addSpriteJobs(std::vector<Job>& jobs) {
    jobs.push_back({"vorlack attack", vorlackAttack});
    jobs.push_back({"sparks", sparks});
    jobs.push_back({"vorlack colours", vorlackColours});
    jobs.push_back({"vorlack kinds", vorlackKinds});
    jobs.push_back({"vorlack intro", vorlackIntro});
    jobs.push_back({"fighters", fighters});
    jobs.push_back({"engine flame", engineFlame});
    jobs.push_back({"shield", shield});
    jobs.push_back({"eggs", eggs});
    jobs.push_back({"saucers", saucers});
    jobs.push_back({"smoke", smoke});
    jobs.push_back({"feather", feather});
    jobs.push_back({"shots", shots});
    jobs.push_back({"pickups", pickups});
    jobs.push_back({"asteroids", asteroids});
    jobs.push_back({"hud", hud});
}

}  // namespace assetgen
