// The window icon: the player's fighter on a round night-sky badge. It sits
// beside the program rather than in the data archive, because the window
// needs it before the archive is mounted.
#include "Characters.h"
#include "Jobs.h"

#include <cmath>

namespace assetgen {

namespace {

constexpr int ICON_SIZE = 64;

}  // namespace

void writeIcon(const std::string& file) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ICON_SIZE, ICON_SIZE);
    cairo_t* cr = cairo_create(image);
    const double c = ICON_SIZE / 2.0;

    // Badge: a dark disc with a lighter rim, its corners left transparent.
    cairo_arc(cr, c, c, c - 2, 0, 2 * M_PI);
    cairo_pattern_t* sky = cairo_pattern_create_radial(c - 8, c - 10, 2, c, c, c);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.26, 0.2, 0.5);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.07, 0.05, 0.16);
    cairo_set_source(cr, sky);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(sky);
    outline(cr, 3, hex(0xb8b0ff));

    // A few stars, placed by a fixed seed so the icon never changes.
    Lcg rng(64);
    for (int k = 0; k < 9; ++k) {
        double a = rng.range(0, 2 * M_PI), d = rng.range(12, c - 7), r = rng.range(0.6, 1.3);
        ellipsePath(cr, c + d * std::cos(a), c + d * std::sin(a), r, r);
        cairo_set_source_rgba(cr, 1, 1, 0.9, 0.85);
        cairo_fill(cr);
    }

    // The fighter, nose up, with its two engine flames.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, c + side * 8 - 2.5, c + 18);
        cairo_curve_to(cr, c + side * 8 - 2, c + 24, c + side * 8, c + 27, c + side * 8, c + 29);
        cairo_curve_to(cr, c + side * 8, c + 27, c + side * 8 + 2, c + 24, c + side * 8 + 2.5, c + 18);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 0.75, 0.2, 0.95);
        cairo_fill(cr);
    }
    drawFighter(cr, c, c - 1, 46, hex(0x3a7aff), 4);

    cairo_destroy(cr);
    writeBmp(file, image);
    cairo_surface_destroy(image);
}

}  // namespace assetgen
