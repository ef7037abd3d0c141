// Scenery: the seamless sky tile, planets, the burger joint, cutscene props,
// the intro backdrop and the ending pictures.
#include "Characters.h"
#include "Jobs.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace assetgen {

namespace {

// Value noise on a lattice whose period divides the tile, so that the
// result wraps seamlessly in both directions.
class PeriodicNoise {
public:
    // Fills the lattice row by row from a generator with a fixed seed, so the same arguments give
    // the same noise on each run. Both cell counts must be above zero, since at() takes remainders
    // by them.
    PeriodicNoise(int cellsX, int cellsY, uint32_t seed) : cx(cellsX), cy(cellsY), values(size_t(cellsX) * cellsY) {
        Lcg rng(seed);
        for (double& v : values) v = rng.unit();
    }
    // Finds the lattice cell that holds the point, then blends its four corner values, first along
    // x on the upper and lower edges and then along y between the two results.
    double at(double u, double v) const {  // u, v in 0..1
        double x = u * cx, y = v * cy;
        int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        double fx = x - x0, fy = y - y0;
        // Smoothstep easing: the blend weight has zero slope at 0 and 1, so neighbouring cells
        // meet without a visible crease. A fraction of 0.25 becomes 0.0625 * 2.5 = 0.156, while
        // 0.5 stays 0.5.
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        // Wraps both indices, which is what makes the tile seamless: with four cells across, the
        // right neighbour of column 3 is column 0. Adding the count before the second remainder
        // also brings a negative index into range, because % keeps the sign in C++.
        auto val = [&](int i, int j) { return values[size_t(((j % cy) + cy) % cy) * cx + size_t(((i % cx) + cx) % cx)]; };
        double a = val(x0, y0) + (val(x0 + 1, y0) - val(x0, y0)) * fx;
        double b = val(x0, y0 + 1) + (val(x0 + 1, y0 + 1) - val(x0, y0 + 1)) * fx;
        return a + (b - a) * fy;
    }

private:
    int cx, cy;
    std::vector<double> values;
};

// Paints in two passes: noise written straight into the pixel memory, then stars drawn through
// cairo on top. Each pass has to wrap at the tile edges by its own means, the noise through its
// lattice and the stars through shifted copies.
void sky(Output& out) {
    out.jpeg("gfx/qzr/salmonsky-tile.jpg", 640, 480, [](cairo_t* cr) {
        cairo_surface_t* s = cairo_get_target(cr);
        // Cairo may hold pending drawing, so the surface is flushed before its memory is touched
        // directly. The matching cairo_surface_mark_dirty below tells cairo that the pixels
        // changed behind its back; without it the later star drawing could work from stale
        // contents.
        cairo_surface_flush(s);
        uint8_t* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        // Four octaves, each with twice the cells of the one before. The 4 by 3 ratio matches the
        // 640 by 480 tile, so cells are square: 160, 80, 40 and 20 pixels wide. Different seeds
        // keep the layers from repeating one another.
        PeriodicNoise n1(4, 3, 1), n2(8, 6, 2), n3(16, 12, 3), n4(32, 24, 4);
        const Rgb deep = hex(0x1a0e2e), salmon = hex(0x9a4a5a), glow = hex(0xffa07a);
        for (int y = 0; y < 480; ++y) {
            // The stride counts bytes, not pixels, so the row address is worked out on the byte
            // pointer before the cast to 32-bit pixels.
            uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
            for (int x = 0; x < 640; ++x) {
                double u = x / 640.0, v = y / 480.0;
                // The weights add up to 1.00, so the sum stays within the range of a single layer.
                double n = 0.5 * n1.at(u, v) + 0.27 * n2.at(u, v) + 0.15 * n3.at(u, v) + 0.08 * n4.at(u, v);
                // Stretches the middle of the noise range, where a sum of layers tends to gather.
                // Values up to 0.35 become 0 and values from about 0.876 become 1; 0.5 becomes
                // 0.285.
                double t = std::clamp((n - 0.35) * 1.9, 0.0, 1.0);
                // Two joined ramps that meet at plain salmon when t is 0.6. The second stops
                // halfway towards the glow colour: at t = 1 its weight is 0.4 / 0.4 * 0.5 = 0.5,
                // so the brightest cloud is still muted.
                Rgb c = t < 0.6 ? mix(deep, salmon, t / 0.6) : mix(salmon, glow, (t - 0.6) / 0.4 * 0.5);
                // Packs an opaque pixel as alpha, red, green, blue from the high byte down.
                // Channels must lie in 0..1, or one would spill into its neighbour's bits. With
                // full alpha, cairo's premultiplied colours equal the plain ones.
                row[x] = 0xff000000u | (uint32_t(c.r * 255) << 16) | (uint32_t(c.g * 255) << 8) | uint32_t(c.b * 255);
            }
        }
        cairo_surface_mark_dirty(s);
        // Stars, each drawn at its wrapped copies too.
        Lcg rng(99);
        // The random numbers for a star are drawn before the loops over its copies, so the nine
        // copies are identical. A star at x = 639.5 with radius 1.8 is cut by the right edge, and
        // its copy at -0.5 supplies the missing part on the left edge.
        for (int i = 0; i < 260; ++i) {
            double x = rng.range(0, 640), y = rng.range(0, 480);
            // About nine stars in ten are tiny and the rest are larger. Either branch takes one
            // more number from the generator, so the sequence for later stars does not depend on
            // which was chosen.
            double r = rng.unit() < 0.9 ? rng.range(0.4, 0.9) : rng.range(1.0, 1.8);
            double a = rng.range(0.4, 1.0);
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    cairo_arc(cr, x + dx * 640, y + dy * 480, r, 0, 2 * M_PI);
                    cairo_set_source_rgba(cr, 1, 0.95, 0.9, a);
                    cairo_fill(cr);
                }
        }
    });
}

// Frame i is the body of system i, outermost first, in the order the map
// and the intro place them: the intro stops at frame 7, the home planet, and
// the last frame is the sun. A ringed frame is twice as wide as the body.
enum class Look { Rocky, Banded, Ringed, Belt, Earth, Sun };

struct PlanetArt {
    // Height of the frame in pixels and the diameter of the body including its margin. It is also
    // the frame's width unless the look is Ringed.
    int size;
    // Colours as 0xRRGGBB. The detail colour paints bands, patches or land, tints every second
    // small rock of the belt, and serves as the outline of the sun.
    uint32_t base, detail;
    Look look;
};

// The index is the frame number in the texture and also feeds the random seed. Inserting or moving
// a row therefore renumbers the frames after it and changes their random details. The loop in
// planets() repeats the count 11.
constexpr PlanetArt PLANETS[11] = {
    {20, 0xe4dcd4, 0xb4a89c, Look::Rocky},    // pluto: small and icy
    {40, 0x3a62e0, 0x2a44b0, Look::Banded},   // neptune: deep blue
    {42, 0x9ae4ee, 0x7ccad8, Look::Banded},   // uranus: pale cyan
    {48, 0xe6cc88, 0xc4a262, Look::Ringed},   // saturn
    {72, 0xdca070, 0xa8643a, Look::Banded},   // jupiter: the largest planet
    {44, 0x8c8478, 0x6c665e, Look::Belt},     // the asteroid belt: a cluster of grey rocks
    {26, 0xd2542e, 0x9a3418, Look::Rocky},    // mars: small and red
    {36, 0x3a7ae8, 0x4ac85a, Look::Earth},    // earth: blue seas, green land
    {34, 0xf0e0a0, 0xd8c27e, Look::Banded},   // venus: pale yellow haze
    {20, 0xa8a8a8, 0x7a7a7a, Look::Rocky},    // mercury: small and grey
    {100, 0xffd84a, 0xff8a2a, Look::Sun},     // the sun
};

// Strokes the whole ellipse; the caller decides which part is seen. The stroke's outer edge
// reaches 1.9r + 0.1r = 2r sideways. For the 48-pixel ringed body r is 22.5, so the ring extends
// 45 pixels from the middle of a frame whose half width is 48.
void ring(cairo_t* cr, double c, double cy, double r, double alpha) {
    ellipsePath(cr, c, cy, r * 1.9, r * 0.45);
    cairo_set_source_rgba(cr, 1, 0.9, 0.6, alpha);
    cairo_set_line_width(cr, r * 0.2);
    cairo_stroke(cr);
}

// Works in layers: back of the ring, shaded disc, surface details clipped to the disc, outline,
// then the front of the ring. The belt takes its own path and returns early, since it has no disc.
void paintPlanet(cairo_t* cr, const PlanetArt& p, int w, uint32_t seed) {
    // The 1.5 pixel inset leaves room for the outline, which is centred on the edge of the disc
    // and would otherwise be cut by the frame.
    double c = w / 2.0, cy = p.size / 2.0, r = p.size / 2.0 - 1.5;
    Lcg rng(seed);
    if (p.look == Look::Belt) {
        // Rocks of several sizes around the middle, the big ones last, in front.
        for (int k = 0; k < 8; ++k) {
            // The angle, distance and size are drawn in this order, so reordering them changes the
            // picture. Adding k * 0.5 makes later rocks tend to be larger, though the random part
            // can still outweigh it.
            double a = rng.range(0, 2 * M_PI), d = rng.range(0.4, 0.75) * r, size = rng.range(9, 14) + k * 0.5;
            // Each rock gets its own seed in a block of 16 for this frame: the belt has seed 105,
            // so these rocks use 1680 to 1687 and the central one 1695. Frames with neighbouring
            // seeds cannot share a value.
            drawRock(cr, c + d * std::cos(a), cy + d * 0.8 * std::sin(a), size, mix(hex(p.base), hex(p.detail), k % 2),
                     seed * 16 + uint32_t(k), false);
        }
        drawRock(cr, c, cy, r * 0.9, hex(p.base), seed * 16 + 15, false);
        return;
    }
    // The full ring goes down first, and the disc painted next hides the part behind the planet.
    if (p.look == Look::Ringed) ring(cr, c, cy, r, 0.7);
    cairo_arc(cr, c, cy, r, 0, 2 * M_PI);
    shadedFill(cr, hex(p.base), c, cy, r);
    // The shaded fill leaves the circle as the current path, as the outline calls elsewhere rely
    // on. It is dropped here so that the clip below starts from a clean circle.
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_arc(cr, c, cy, r, 0, 2 * M_PI);
    cairo_clip(cr);
    switch (p.look) {
    case Look::Banded:
    case Look::Ringed:
        for (int b = 0; b < 4; ++b) {
            // Bands start at three quarters and one quarter of the radius above the centre, and
            // the same below, each shifted by up to 2 pixels. On the smallest banded body r is
            // 15.5: starts are 7.75 apart, at worst 3.75, and the bands are 3.41 high, so the
            // translucent strips do not overlap.
            double y = cy - r + (b + 0.5) * r / 2 + rng.range(-2, 2);
            cairo_rectangle(cr, 0, y, w, r * 0.22);
            setColor(cr, hex(p.detail), 0.55);
            cairo_fill(cr);
        }
        break;
    case Look::Rocky:
        for (int k = 0; k < 4; ++k) {
            // Drawn in this order (last coordinate first): the picture depends on it.
            double dy = rng.range(-r, r), dx = rng.range(-r, r);
            // The centres stay within 0.6r on each axis, but a diagonal one can lie 0.85r out, so
            // a patch may cross the edge and be trimmed by the clip.
            ellipsePath(cr, c + dx * 0.6, cy + dy * 0.6, r * 0.3, r * 0.2);
            setColor(cr, hex(p.detail), 0.7);
            cairo_fill(cr);
        }
        break;
    case Look::Earth:
        // Two continents and a polar cap, then a few white clouds.
        ellipsePath(cr, c - r * 0.35, cy - r * 0.15, r * 0.32, r * 0.45);
        ellipsePath(cr, c + r * 0.4, cy + r * 0.25, r * 0.3, r * 0.35);
        setColor(cr, hex(p.detail));
        cairo_fill(cr);
        // The cap is centred on the top edge of the disc, so the clip leaves just its lower half.
        ellipsePath(cr, c, cy - r, r * 0.5, r * 0.18);
        setColor(cr, hex(0xf4f8ff));
        cairo_fill(cr);
        for (int k = 0; k < 3; ++k) {
            double dy = rng.range(-0.6, 0.6) * r, dx = rng.range(-0.5, 0.5) * r;
            ellipsePath(cr, c + dx, cy + dy, r * 0.28, r * 0.07);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
            cairo_fill(cr);
        }
        break;
    // The sun reaches this with a plain shaded disc, and the belt has already returned.
    default:
        break;
    }
    // The clip must go before the outline is drawn, or the outer half of the line would be lost.
    // The circle is then traced again because cairo_clip and the fills consumed the path.
    cairo_restore(cr);
    cairo_arc(cr, c, cy, r, 0, 2 * M_PI);
    if (p.look == Look::Sun) outline(cr, 2.0, hex(p.detail));
    else outline(cr, 1.6);
    if (p.look == Look::Ringed) {
        // The front half of the ring passes over the planet.
        cairo_save(cr);
        // Limits the second ring to the half of the frame below the centre. Outside the disc this
        // lies over the first ring, giving a coverage of 1 - 0.3 * 0.1 = 0.97; across the planet
        // it is 0.9.
        cairo_rectangle(cr, 0, cy, w, p.size);
        cairo_clip(cr);
        ring(cr, c, cy, r, 0.9);
        cairo_restore(cr);
    }
}

void planets(Output& out) {
    std::vector<Frame> frames;
    for (int i = 0; i < 11; ++i) {
        const PlanetArt& p = PLANETS[i];
        int w = p.look == Look::Ringed ? p.size * 2 : p.size;
        // The painter may refer to p because that names an element of the constant table, which
        // lasts for the whole program. The width and index are loop locals and are copied. Seeds
        // run from 100 to 110.
        frames.push_back({w, p.size, 0, 0, [&p, w, i](cairo_t* cr) { paintPlanet(cr, p, w, uint32_t(100 + i)); }});
    }
    out.texture("gfx/qzr/planet.tga", frames);
}

// Draws in its own coordinates around (0, 0), about 66 units wide, then moves and scales them to
// the requested place. At scale 1.35 it is roughly 89 pixels wide. The saved state keeps this
// transform from leaking into the caller's drawing.
void burgerIcon(cairo_t* cr, double cx, double cy, double s) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, s, s);
    cairo_move_to(cr, -30, -2);
    cairo_curve_to(cr, -30, -28, 30, -28, 30, -2);
    cairo_close_path(cr);
    shadedFill(cr, hex(0xe89a3a), 0, -10, 30);
    outline(cr, 2.5);
    // The layers are painted from top to bottom and each starts one unit above the end of the
    // last: this one ends at 5 and the next starts at 4, that one ends at 13 and the lower bun
    // starts at 12. No gap shows between them.
    roundRectPath(cr, -33, -2, 66, 7, 3);
    setColor(cr, hex(0x5ad83a));
    cairo_fill_preserve(cr);
    outline(cr, 2);
    roundRectPath(cr, -31, 4, 62, 9, 4);
    setColor(cr, hex(0x7a3a1a));
    cairo_fill_preserve(cr);
    outline(cr, 2);
    roundRectPath(cr, -30, 12, 60, 10, 5);
    shadedFill(cr, hex(0xe89a3a), 0, 16, 30);
    outline(cr, 2.5);
    for (int k = 0; k < 5; ++k) {
        // The seeds on the bun alternate between two heights, -14 and -10, so that they do not
        // form a straight row.
        ellipsePath(cr, -18 + k * 9, -14 + (k % 2) * 4, 1.6, 1);
        setColor(cr, hex(0xfff0c8));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// The roadside burger joint: a sign on a little diner whose neon border
// chases round in three frames.
void burgerJoint(Output& out) {
    std::vector<Frame> frames;
    for (int f = 0; f < 3; ++f) {
        // Only the lamp pattern uses the frame number, so the building and the sign stay still
        // while the animation runs.
        frames.push_back({256, 176, 0, 0, [f](cairo_t* cr) {
                              roundRectPath(cr, 30, 110, 196, 62, 6);
                              shadedFill(cr, hex(0xd8e0f0), 128, 130, 100);
                              outline(cr, 3);
                              for (int k = 0; k < 4; ++k) {
                                  roundRectPath(cr, 44 + k * 44, 124, 30, 24, 3);
                                  setColor(cr, hex(0xffe89a));
                                  cairo_fill_preserve(cr);
                                  outline(cr, 2);
                              }
                              cairo_rectangle(cr, 30, 104, 196, 10);
                              for (int k = 0; k < 14; ++k) {
                                  cairo_rectangle(cr, 30 + k * 14, 104, 7, 10);
                              }
                              setColor(cr, hex(0xff3a4a));
                              cairo_fill(cr);
                              roundRectPath(cr, 48, 6, 160, 92, 18);
                              setColor(cr, hex(0x2a1a4a));
                              cairo_fill_preserve(cr);
                              outline(cr, 3);
                              burgerIcon(cr, 128, 54, 1.35);
                              // Places 24 lamps clockwise along a 140 by 80 rectangle just inside
                              // the sign. The long sides take a third of the circuit each and the
                              // short sides a sixth, which gives 8 lamps 17.5 pixels apart and 4
                              // lamps 20 pixels apart.
                              for (int k = 0; k < 24; ++k) {
                                  double t = k / 24.0;
                                  double x, y;
                                  // The factors 3 and 6 turn the share of the circuit spent on a
                                  // side into 0..1. Lamp 8 has t = 0.33333, just past the rounded
                                  // limit, so it falls to the next branch and lands on the top
                                  // right corner.
                                  if (t < 0.3333) { x = 58 + t * 3 * 140; y = 12; }
                                  else if (t < 0.5) { x = 198; y = 12 + (t - 0.3333) * 6 * 80; }
                                  else if (t < 0.8333) { x = 198 - (t - 0.5) * 3 * 140; y = 92; }
                                  else { x = 58; y = 92 - (t - 0.8333) * 6 * 80; }
                                  // One lamp in three is lit. Frame 0 lights 0, 3, 6 and so on,
                                  // frame 1 lights 2, 5, 8, and frame 2 lights 1, 4, 7, so the
                                  // light runs backwards along the numbering. The lamp count must
                                  // stay a multiple of 3, or the pattern would break at lamp 0.
                                  bool lit = (k + f) % 3 == 0;
                                  ellipsePath(cr, x, y, 2.6, 2.6);
                                  setColor(cr, lit ? hex(0xfff65a) : hex(0x8a6a3a));
                                  cairo_fill(cr);
                              }
                          }});
    }
    out.texture("gfx/qzr/burgerjoint.tga", frames);
}

// Draws a pole 6 units wide centred on x, with bottom below top. Callers draw it before the sign,
// whose board then covers the upper end of the pole.
void post(cairo_t* cr, double x, double top, double bottom) {
    roundRectPath(cr, x - 3, top, 6, bottom - top, 2);
    shadedFill(cr, hex(0xa8b0c0), x, (top + bottom) / 2, 6);
    outline(cr, 1.6);
}

void cutsceneProps(Output& out) {
    out.texture("gfx/qzr/cutscene_signattention.tga", {Frame{96, 128, 0, 0, [](cairo_t* cr) {
                    post(cr, 48, 60, 126);
                    cairo_move_to(cr, 48, 6);
                    cairo_line_to(cr, 90, 78);
                    cairo_line_to(cr, 6, 78);
                    cairo_close_path(cr);
                    setColor(cr, hex(0xe8203a));
                    cairo_fill_preserve(cr);
                    outline(cr, 3);
                    cairo_move_to(cr, 48, 22);
                    cairo_line_to(cr, 76, 70);
                    cairo_line_to(cr, 20, 70);
                    cairo_close_path(cr);
                    setColor(cr, {1, 1, 1});
                    cairo_fill(cr);
                    // The bar and the dot of the exclamation mark are gathered in one path and
                    // filled together.
                    roundRectPath(cr, 45, 34, 6, 22, 3);
                    ellipsePath(cr, 48, 63, 3.5, 3.5);
                    setColor(cr, INK);
                    cairo_fill(cr);
                }}});
    std::vector<Frame> light;
    for (int f = 0; f < 2; ++f)
        light.push_back({40, 128, 0, 0, [f](cairo_t* cr) {
                             post(cr, 20, 80, 126);
                             roundRectPath(cr, 4, 2, 32, 84, 8);
                             shadedFill(cr, hex(0x3a3a48), 20, 40, 30);
                             outline(cr, 2.5);
                             const uint32_t on[3] = {0xff2a2a, 0xffc21a, 0x3aff5a};
                             for (int k = 0; k < 3; ++k) {
                                 // Frame 0 lights the top lamp and frame 1 the bottom one. The
                                 // middle lamp is dark in both frames.
                                 bool lit = (f == 0 && k == 0) || (f == 1 && k == 2);
                                 Rgb c = hex(on[k]);
                                 ellipsePath(cr, 20, 16 + k * 27, 10, 10);
                                 setColor(cr, lit ? c : darker(c, 0.7));
                                 cairo_fill_preserve(cr);
                                 outline(cr, 1.5);
                                 if (lit) {
                                     ellipsePath(cr, 17, 13 + k * 27, 3, 3);
                                     cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
                                     cairo_fill(cr);
                                 }
                             }
                         }});
    out.texture("gfx/qzr/cutscene_trafficlight.tga", light);
    std::vector<Frame> pig;
    for (int f = 0; f < 4; ++f) {
        // Gives 0, 1, 0 and -1 over the four frames, up to rounding, so the cycle swings one way,
        // returns to rest, swings the other way and loops smoothly.
        double kick = std::sin(f * M_PI / 2);
        pig.push_back({64, 48, 0, 0, [kick](cairo_t* cr) {
                           for (int k = 0; k < 4; ++k) {
                               // Neighbouring legs swing in opposite directions by up to 4 pixels.
                               // They are drawn before the body so that it hides their upper ends.
                               double x = 18 + k * 9, sway = (k % 2 ? 1 : -1) * kick * 4;
                               cairo_move_to(cr, x, 30);
                               cairo_line_to(cr, x + sway, 42);
                               outline(cr, 4.5, hex(0xe87aa0));
                           }
                           ellipsePath(cr, 32, 26, 20, 13);
                           shadedFill(cr, hex(0xffa0c0), 32, 26, 20);
                           outline(cr, 2);
                           for (int side = -1; side <= 1; side += 2) {
                               cairo_move_to(cr, 44 + side * 4, 16);
                               // The tip moves with the kick while the two base points stay put,
                               // so the ears flap but remain attached to the head.
                               cairo_line_to(cr, 44 + side * 7 + kick * 2, 6);
                               cairo_line_to(cr, 44 + side * 9, 15);
                               cairo_close_path(cr);
                               setColor(cr, hex(0xff8ab0));
                               cairo_fill_preserve(cr);
                               outline(cr, 1.5);
                           }
                           ellipsePath(cr, 52, 27, 5, 4);
                           setColor(cr, hex(0xff7aa0));
                           cairo_fill_preserve(cr);
                           outline(cr, 1.5);
                           ellipsePath(cr, 44, 21, 2, 2.5);
                           setColor(cr, INK);
                           cairo_fill(cr);
                           cairo_move_to(cr, 12, 24);
                           cairo_curve_to(cr, 6, 20, 10, 14, 6, 12);
                           outline(cr, 1.5);
                       }});
    }
    out.texture("gfx/qzr/pig-falling.tga", pig);
    out.texture("gfx/qzr/cutscene_gaspump.tga", {Frame{96, 160, 0, 0, [](cairo_t* cr) {
                    roundRectPath(cr, 14, 10, 56, 146, 10);
                    shadedFill(cr, hex(0xe83a3a), 40, 70, 60);
                    outline(cr, 3);
                    roundRectPath(cr, 22, 24, 40, 30, 4);
                    setColor(cr, hex(0xf0f8ff));
                    cairo_fill_preserve(cr);
                    outline(cr, 2);
                    for (int k = 0; k < 3; ++k) {
                        cairo_rectangle(cr, 27 + k * 11, 32, 8, 12);
                        setColor(cr, INK);
                        cairo_fill(cr);
                    }
                    ellipsePath(cr, 42, 90, 14, 14);
                    setColor(cr, {1, 1, 1});
                    cairo_fill_preserve(cr);
                    outline(cr, 2);
                    ellipsePath(cr, 42, 90, 6, 6);
                    setColor(cr, hex(0xffc21a));
                    cairo_fill(cr);
                    // The hose is an open curve stroked with a thick line. Its end at (80, 120)
                    // lies inside the nozzle, which is drawn afterwards and covers it.
                    cairo_move_to(cr, 70, 60);
                    cairo_curve_to(cr, 92, 64, 92, 110, 80, 120);
                    outline(cr, 4);
                    roundRectPath(cr, 72, 116, 14, 22, 3);
                    shadedFill(cr, hex(0x4a4a58), 79, 126, 10);
                    outline(cr, 2);
                    roundRectPath(cr, 8, 150, 68, 8, 2);
                    setColor(cr, hex(0x6a6a78));
                    cairo_fill_preserve(cr);
                    outline(cr, 2);
                }}});
}

// Scenery of the later systems' cutscenes and the pursuer they share.
void laterCutscenes(Output& out) {
    out.texture("gfx/qzr/cutscene_roadblock.tga", {Frame{192, 96, 0, 0, [](cairo_t* cr) {
                    for (int side = 0; side < 2; ++side) post(cr, 30 + side * 132, 30, 92);
                    roundRectPath(cr, 6, 22, 180, 30, 5);
                    cairo_save(cr);
                    // Keeps the board's path for the fill that follows and confines the slanted
                    // stripes to the board.
                    cairo_clip_preserve(cr);
                    setColor(cr, {1, 1, 1});
                    cairo_fill_preserve(cr);
                    // The stripes lean 30 pixels over the height of the board, so the row must
                    // begin left of it: stripe -1 has its foot at x = -20 but its top at 10 to 20.
                    // Stripes that fall outside are clipped away.
                    for (int k = -2; k < 12; ++k) {
                        cairo_move_to(cr, k * 20, 52);
                        cairo_rel_line_to(cr, 10, 0);
                        cairo_rel_line_to(cr, 30, -30);
                        cairo_rel_line_to(cr, -10, 0);
                        cairo_close_path(cr);
                    }
                    setColor(cr, hex(0xe8203a));
                    cairo_fill(cr);
                    cairo_restore(cr);
                    // The path is traced again after the fill used it up, and the outline comes
                    // after the restore so that the clip does not trim its outer half.
                    roundRectPath(cr, 6, 22, 180, 30, 5);
                    outline(cr, 3);
                    for (int side = 0; side < 2; ++side) {
                        ellipsePath(cr, 30 + side * 132, 14, 7, 7);
                        setColor(cr, hex(0xffa21a));
                        cairo_fill_preserve(cr);
                        outline(cr, 2);
                    }
                }}});
    out.texture("gfx/qzr/cutscene_billboard.tga", {Frame{224, 144, 0, 0, [](cairo_t* cr) {
                    post(cr, 60, 90, 142);
                    post(cr, 164, 90, 142);
                    roundRectPath(cr, 6, 6, 212, 96, 6);
                    shadedFill(cr, hex(0x5ac8ff), 112, 50, 110);
                    outline(cr, 3);
                    burgerIcon(cr, 70, 56, 1.0);
                    drawVorlack(cr, 160, 56, 26, VorlackLook{hex(0xffd83a), 0.8});
                }}});
    out.texture("gfx/qzr/cutscene_garage.tga", {Frame{192, 144, 0, 0, [](cairo_t* cr) {
                    cairo_move_to(cr, 10, 56);
                    cairo_line_to(cr, 96, 10);
                    cairo_line_to(cr, 182, 56);
                    cairo_close_path(cr);
                    shadedFill(cr, hex(0x3a6ad8), 96, 40, 90);
                    outline(cr, 3);
                    roundRectPath(cr, 20, 54, 152, 86, 4);
                    shadedFill(cr, hex(0xe8d8b8), 96, 90, 90);
                    outline(cr, 3);
                    roundRectPath(cr, 44, 72, 104, 68, 3);
                    setColor(cr, hex(0x5a5a68));
                    cairo_fill_preserve(cr);
                    outline(cr, 2.5);
                    // The five door lines, at y = 83 to 127, are collected into one path and
                    // stroked once after the loop.
                    for (int k = 1; k < 6; ++k) {
                        cairo_move_to(cr, 44, 72 + k * 11);
                        cairo_line_to(cr, 148, 72 + k * 11);
                    }
                    outline(cr, 1.5, hex(0x3a3a48));
                    // A spanner on the gable.
                    cairo_save(cr);
                    // The tool is drawn lying flat around its own centre and then turned by 0.7
                    // radians, about 40 degrees anticlockwise on screen. The head at x = 18 with
                    // radius 6 overlaps the shaft, which ends at 16.
                    cairo_translate(cr, 96, 38);
                    cairo_rotate(cr, -0.7);
                    roundRectPath(cr, -16, -3, 32, 6, 3);
                    setColor(cr, hex(0xd8d8e8));
                    cairo_fill_preserve(cr);
                    outline(cr, 1.5);
                    cairo_arc(cr, 18, 0, 6, 0, 2 * M_PI);
                    setColor(cr, hex(0xd8d8e8));
                    cairo_fill_preserve(cr);
                    outline(cr, 1.5);
                    cairo_restore(cr);
                }}});
    out.texture("gfx/qzr/cutscene_crossing.tga", {Frame{96, 128, 0, 0, [](cairo_t* cr) {
                    post(cr, 48, 70, 126);
                    roundRectPath(cr, 8, 6, 80, 80, 8);
                    setColor(cr, hex(0x2a6ae8));
                    cairo_fill_preserve(cr);
                    outline(cr, 3);
                    cairo_move_to(cr, 48, 14);
                    cairo_line_to(cr, 80, 76);
                    cairo_line_to(cr, 16, 76);
                    cairo_close_path(cr);
                    setColor(cr, {1, 1, 1});
                    cairo_fill(cr);
                    // The temporary array lives until the end of this full expression, so its
                    // pointer is valid during the call but must not be kept after it.
                    drawSaucer(cr, 48, 56, 40, hex(0x9ae8ff), hex(0x3a3a48), 0.2,
                               std::array<Rgb, 2>{hex(0xffffff), hex(0xffffff)}.data());
                }}});
    out.texture("gfx/qzr/cutscene_speedtrap.tga", {Frame{96, 144, 0, 0, [](cairo_t* cr) {
                    post(cr, 48, 60, 142);
                    roundRectPath(cr, 16, 10, 64, 56, 8);
                    shadedFill(cr, hex(0xffd21a), 48, 36, 40);
                    outline(cr, 3);
                    ellipsePath(cr, 48, 38, 16, 16);
                    setColor(cr, INK);
                    cairo_fill(cr);
                    ellipsePath(cr, 48, 38, 9, 9);
                    setColor(cr, hex(0x6a9aff));
                    cairo_fill(cr);
                    ellipsePath(cr, 44, 34, 3, 3);
                    setColor(cr, {1, 1, 1});
                    cairo_fill(cr);
                    roundRectPath(cr, 58, 14, 14, 8, 2);
                    setColor(cr, {1, 1, 1});
                    cairo_fill_preserve(cr);
                    outline(cr, 1.5);
                }}});
    std::vector<Frame> police;
    for (int f = 0; f < 2; ++f)
        police.push_back({64, 48, 0, 0, [f](cairo_t* cr) {
                              // The two colours trade places between frames, so the saucer's own
                              // lights alternate in step with the lamps above it.
                              Rgb lights[2] = {f ? hex(0x3a6aff) : hex(0xff2a3a), f ? hex(0xff2a3a) : hex(0x3a6aff)};
                              drawSaucer(cr, 32, 30, 62, hex(0xc8d8ff), hex(0x2a3a8a), f * 0.5, lights);
                              for (int side = 0; side < 2; ++side) {
                                  // Frame 0 lights the red lamp on the left and frame 1 the blue
                                  // one on the right. The unlit lamp stays faintly visible, and
                                  // the lit one gets a larger translucent halo.
                                  bool lit = side == f;
                                  ellipsePath(cr, 26 + side * 12, 12, 5, 4);
                                  setColor(cr, side ? hex(0x3a6aff) : hex(0xff2a3a), lit ? 1.0 : 0.35);
                                  cairo_fill_preserve(cr);
                                  outline(cr, 1.2);
                                  if (lit) {
                                      cairo_arc(cr, 26 + side * 12, 12, 9, 0, 2 * M_PI);
                                      setColor(cr, side ? hex(0x6a9aff) : hex(0xff6a7a), 0.35);
                                      cairo_fill(cr);
                                  }
                              }
                          }});
    out.texture("gfx/qzr/cutscene_police.tga", police);
}

void backdrops(Output& out) {
    // Intro backdrop: a dusk horizon with the home planet's curve.
    out.jpeg("gfx/qzr/logo2.jpg", 640, 480, [](cairo_t* cr) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 480);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.05, 0.03, 0.15);
        cairo_pattern_add_color_stop_rgb(p, 0.6, 0.35, 0.15, 0.35);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.95, 0.55, 0.4);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        // Cairo's context holds its own reference to the source, so the local one can be released
        // here.
        cairo_pattern_destroy(p);
        Lcg rng(5);
        for (int i = 0; i < 150; ++i) {
            // Drawn in this order (last coordinate first): the picture depends on it.
            double r = rng.range(0.5, 1.4), y = rng.range(0, 300), x = rng.range(0, 640);
            cairo_arc(cr, x, y, r, 0, 2 * M_PI);
            // The opacity is a fourth draw per star, taken after the position, so adding or
            // removing a draw in this loop shifts the stars that follow.
            cairo_set_source_rgba(cr, 1, 1, 1, rng.range(0.3, 0.9));
            cairo_fill(cr);
        }
        // A huge circle centred far below the picture leaves just a shallow arc in view. Its crest
        // is at 1400 - 1020 = 380, and at the left and right edges it has dropped to about 431.
        // The gradient below starts at 380 to match the crest, so the two should be changed
        // together.
        cairo_arc(cr, 320, 1400, 1020, 0, 2 * M_PI);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 380, 0, 480);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.25, 0.45, 0.85);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.08, 0.12, 0.3);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    });
    out.jpeg("gfx/qzr/ending.jpg", 640, 480, [](cairo_t* cr) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 480);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.2, 0.5, 0.95);
        cairo_pattern_add_color_stop_rgb(p, 0.7, 1.0, 0.75, 0.5);
        cairo_pattern_add_color_stop_rgb(p, 1, 1.0, 0.9, 0.6);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        cairo_arc(cr, 470, 330, 70, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 0.95, 0.6, 0.9);
        cairo_fill(cr);
        // The hills are painted from back to front, each 40 pixels lower than the last and with
        // longer waves. The first also hides the lower part of the sun, which reaches down to y =
        // 400.
        for (int k = 0; k < 3; ++k) {
            cairo_move_to(cr, 0, 480);
            // Steps of 20 divide 640 exactly, so the last point falls on the right edge and the
            // shape can close straight down to the corner.
            for (int x = 0; x <= 640; x += 20)
                cairo_line_to(cr, x, 360 + k * 40 + 20 * std::sin(x / (90.0 + k * 30) + k));
            cairo_line_to(cr, 640, 480);
            cairo_close_path(cr);
            // The divisor is a double so that the middle hill gets 0.5; whole-number division
            // would give it the colour of the first.
            Rgb hill = mix(hex(0x6ac85a), hex(0x2a7a3a), k / 2.0);
            setColor(cr, hill);
            cairo_fill(cr);
        }
    });
    out.texture("gfx/qzr/endingOverlay.tga", {Frame{256, 64, 0, 0, [](cairo_t* cr) {
                    cairo_move_to(cr, 4, 14);
                    cairo_curve_to(cr, 90, 30, 166, 30, 252, 14);
                    cairo_line_to(cr, 240, 34);
                    cairo_line_to(cr, 252, 54);
                    cairo_curve_to(cr, 166, 40, 90, 40, 4, 54);
                    cairo_line_to(cr, 16, 34);
                    cairo_close_path(cr);
                    shadedFill(cr, hex(0xe8203a), 128, 34, 120);
                    outline(cr, 3);
                    for (int k = 0; k < 5; ++k) {
                        double x = 64 + k * 32, y = 34;
                        cairo_move_to(cr, x, y - 8);
                        for (int i = 1; i < 10; ++i) {
                            // The ten corners are 36 degrees apart, starting from the top. Odd
                            // ones use the inner radius 3.5 and even ones the outer radius 8,
                            // which makes a five-pointed star. The starting point above is corner
                            // 0, so the loop begins at 1.
                            double a = -M_PI / 2 + i * M_PI / 5, r = (i % 2) ? 3.5 : 8;
                            cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
                        }
                        cairo_close_path(cr);
                        setColor(cr, hex(0xffe84a));
                        cairo_fill(cr);
                    }
                }}});
    out.texture("gfx/qzr/endingEarthPan.tga", {Frame{256, 256, 0, 0, [](cairo_t* cr) {
                    cairo_arc(cr, 128, 128, 120, 0, 2 * M_PI);
                    shadedFill(cr, hex(0x2a7ae8), 128, 128, 120);
                    // The shaded circle is discarded before the clip is built, the same sequence
                    // as in paintPlanet. The clip is needed because a centre near a corner of the
                    // random range can lie 152 pixels out, beyond the radius of 120.
                    cairo_new_path(cr);
                    cairo_save(cr);
                    cairo_arc(cr, 128, 128, 120, 0, 2 * M_PI);
                    cairo_clip(cr);
                    Lcg rng(31);
                    for (int k = 0; k < 9; ++k) {
                        // Drawn in this order (last coordinate first): the picture depends on it.
                        double ry = rng.range(10, 28), rx = rng.range(16, 40), y = rng.range(20, 236), x = rng.range(20, 236);
                        ellipsePath(cr, x, y, rx, ry);
                        setColor(cr, hex(0x4ab84a));
                        cairo_fill(cr);
                    }
                    // The clouds continue the generator used for the land, so changing the number
                    // of land patches also moves the clouds.
                    for (int k = 0; k < 7; ++k) {
                        // Drawn in this order (last coordinate first): the picture depends on it.
                        double ry = rng.range(4, 9), rx = rng.range(20, 50), y = rng.range(20, 236), x = rng.range(20, 236);
                        ellipsePath(cr, x, y, rx, ry);
                        cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
                        cairo_fill(cr);
                    }
                    cairo_restore(cr);
                    cairo_arc(cr, 128, 128, 120, 0, 2 * M_PI);
                    outline(cr, 3);
                }}});
}

}  // namespace

// Appends the six painters with their labels to the caller's list and keeps what is already there.
// Nothing is drawn here; the functions are stored to be called later with an Output.
void addSceneJobs(std::vector<Job>& jobs) {
    jobs.push_back({"sky", sky});
    jobs.push_back({"planets", planets});
    jobs.push_back({"burger joint", burgerJoint});
    jobs.push_back({"cutscene props", cutsceneProps});
    jobs.push_back({"later cutscenes", laterCutscenes});
    jobs.push_back({"backdrops", backdrops});
}

}  // namespace assetgen
