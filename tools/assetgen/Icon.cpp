// The game's icon: the player's fighter on a round night-sky badge. The
// window icon (a BMP) sits beside the program rather than in the data
// archive, because the window needs it before the archive is mounted; the
// same drawing makes the desktop's theme icons, PNGs at fixed sizes and one
// SVG, which is read back through librsvg and must draw the same picture.
#include "Characters.h"
#include "Jobs.h"
#include "Svg.h"

#include <cairo-svg.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace assetgen {

namespace {

// The drawing's own units: the badge fills a square of this side.
constexpr int ICON_UNITS = 64;
constexpr int WINDOW_ICON_SIZE = 64;
// Below this size a star would be a smudge smaller than a pixel.
constexpr int STARS_FROM_SIZE = 32;
// The largest mean difference per colour channel (0..255) allowed between
// the SVG as librsvg draws it and cairo's own picture at the same size.
constexpr double SVG_MEAN_DIFFERENCE = 2.0;

// Draws the icon into a square of size pixels at the origin of cr.
void drawIcon(cairo_t* cr, int size) {
    cairo_save(cr);
    cairo_scale(cr, size / double(ICON_UNITS), size / double(ICON_UNITS));
    const double c = ICON_UNITS / 2.0;
    // Small icons keep the rim and the fighter readable: a thicker rim and
    // a larger ship, no stars.
    const bool bSmall = size < STARS_FROM_SIZE;

    // Badge: a dark disc with a lighter rim, its corners left transparent.
    cairo_arc(cr, c, c, c - 2, 0, 2 * M_PI);
    cairo_pattern_t* sky = cairo_pattern_create_radial(c - 8, c - 10, 2, c, c, c);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.26, 0.2, 0.5);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.07, 0.05, 0.16);
    cairo_set_source(cr, sky);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(sky);
    outline(cr, bSmall ? 4 : 3, hex(0xb8b0ff));

    // A few stars, placed by a fixed seed so the icon never changes.
    Lcg rng(64);
    for (int k = 0; k < 9 && !bSmall; ++k) {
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
    drawFighter(cr, c, c - 1, bSmall ? 50 : 46, hex(0x3a7aff), 4);
    cairo_restore(cr);
}

cairo_surface_t* iconImage(int size) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(image);
    drawIcon(cr, size);
    cairo_destroy(cr);
    return image;
}

void check(cairo_status_t status, const std::string& what) {
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(what + ": " + cairo_status_to_string(status));
}

// The mean difference per channel of two ARGB images of one size.
double meanDifference(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    double total = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 4; ++x)
            total += std::abs(int(pa[y * sa + x]) - int(pb[y * sb + x]));
    return total / (double(w) * h * 4);
}

void writeSvgIcon(const std::string& file) {
    cairo_surface_t* svg = cairo_svg_surface_create(file.c_str(), ICON_UNITS, ICON_UNITS);
    cairo_svg_surface_set_document_unit(svg, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(svg);
    drawIcon(cr, ICON_UNITS);
    check(cairo_status(cr), file);
    cairo_destroy(cr);
    cairo_surface_finish(svg);
    check(cairo_surface_status(svg), file);
    cairo_surface_destroy(svg);

    // A theme draws the SVG with librsvg: it must show the same picture.
    const int size = 128;
    cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* back = cairo_create(drawn);
    renderSvgFile(back, file, 0, 0, size, size);
    cairo_destroy(back);
    cairo_surface_t* expected = iconImage(size);
    const double difference = meanDifference(drawn, expected);
    cairo_surface_destroy(drawn);
    cairo_surface_destroy(expected);
    if (difference > SVG_MEAN_DIFFERENCE)
        throw std::runtime_error(file + " draws another picture through librsvg (mean difference " +
                                 std::to_string(difference) + ")");
}

}  // namespace

void writeIcon(const std::string& file) {
    cairo_surface_t* image = iconImage(WINDOW_ICON_SIZE);
    writeBmp(file, image);
    cairo_surface_destroy(image);
}

void writeIconPng(const std::string& file, int size) {
    cairo_surface_t* image = iconImage(size);
    check(cairo_surface_write_to_png(image, file.c_str()), file);
    cairo_surface_destroy(image);
}

void writeThemeIcons(const std::string& folder, const std::string& name, const std::vector<int>& sizes) {
    namespace fs = std::filesystem;
    for (int size : sizes) {
        const std::string side = std::to_string(size);
        const fs::path dir = fs::path(folder) / "hicolor" / (side + "x" + side) / "apps";
        fs::create_directories(dir);
        cairo_surface_t* image = iconImage(size);
        const std::string file = (dir / (name + ".png")).string();
        check(cairo_surface_write_to_png(image, file.c_str()), file);
        cairo_surface_destroy(image);
    }
    const fs::path dir = fs::path(folder) / "hicolor" / "scalable" / "apps";
    fs::create_directories(dir);
    writeSvgIcon((dir / (name + ".svg")).string());
}

}  // namespace assetgen
