/*
 * Draws a set of textures onto one PNG, in rows from left to right, each with a title, a checkered
 * backing and outlines around its skins. It works in two passes, because the sheet's height is
 * known only once the last texture has its place. The first pass records positions and scales, the
 * second paints from them.
 */
#include "Jobs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace assetgen {

namespace {

constexpr int SHEET_WIDTH = 2048;
constexpr int MAX_TILE = 512;
constexpr int LABEL = 18;
constexpr int MARGIN = 12;

// Points into the caller's vector, which must stay unchanged until painting ends. The size is that
// of the scaled image, without the label.
struct Placed {
    const TextureResult* texture;
    double scale;
    int x, y, w, h;
};

void checker(cairo_t* cr, int x, int y, int w, int h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    // Squares at the right and bottom edges may overhang the tile; the clip cuts them off.
    cairo_clip(cr);
    for (int cy = y; cy < y + h; cy += 8)
        for (int cx = x; cx < x + w; cx += 8) {
            bool dark = (((cx - x) / 8) + ((cy - y) / 8)) % 2;
            cairo_set_source_rgb(cr, dark ? 0.22 : 0.30, dark ? 0.22 : 0.30, dark ? 0.26 : 0.34);
            cairo_rectangle(cr, cx, cy, 8, 8);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

}  // namespace

void writeContactSheet(const std::string& file, std::vector<TextureResult>& textures) {
    std::vector<Placed> placed;
    int x = MARGIN, y = MARGIN, rowH = 0;
    for (const TextureResult& t : textures) {
        int iw = cairo_image_surface_get_width(t.image);
        int ih = cairo_image_surface_get_height(t.image);
        // Large images shrink to fit, 1024 x 256 to 512 x 128; those up to 64 pixels are doubled
        // instead.
        double scale = std::min(1.0, double(MAX_TILE) / std::max(iw, ih));
        if (std::max(iw, ih) <= 64) scale = 2.0;
        // A small image still takes 160 columns, which gives its title some room.
        int w = std::max(int(iw * scale), 160);
        int h = int(ih * scale) + LABEL;
        if (x + w + MARGIN > SHEET_WIDTH) {
            x = MARGIN;
            y += rowH + MARGIN;
            rowH = 0;
        }
        placed.push_back({&t, scale, x, y, int(iw * scale), int(ih * scale)});
        x += w + MARGIN;
        rowH = std::max(rowH, h);
    }
    // y is still the top of the last row, so that row's height is added here.
    int height = y + rowH + MARGIN;

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, SHEET_WIDTH, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.15);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (const Placed& p : placed) {
        int top = p.y + LABEL;
        checker(cr, p.x, top, p.w, p.h);
        cairo_save(cr);
        cairo_translate(cr, p.x, top);
        cairo_scale(cr, p.scale, p.scale);
        cairo_set_source_surface(cr, p.texture->image, 0, 0);
        // The filter belongs to the source pattern, so it is set after the source. Nearest keeps
        // enlarged pixels sharp.
        cairo_pattern_set_filter(cairo_get_source(cr), p.scale >= 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);

        cairo_set_line_width(cr, 1.0);
        cairo_set_font_size(cr, 9);
        for (size_t i = 0; i < p.texture->skins.size(); ++i) {
            const SkinRect& s = p.texture->skins[i];
            // Outlines are worked out in sheet coordinates, after the scale is restored, so their
            // lines stay one pixel wide. The half-pixel offset centres each line on a pixel.
            double sx = p.x + s.left * p.scale, sy = top + s.top * p.scale;
            double sw = s.width * p.scale, sh = s.height * p.scale;
            cairo_set_source_rgba(cr, 1.0, 0.3, 0.8, 0.8);
            cairo_rectangle(cr, sx + 0.5, sy + 0.5, std::max(0.0, sw - 1), std::max(0.0, sh - 1));
            cairo_stroke(cr);
            // The index is left out where it would not fit, or where there is only one skin.
            if (sw >= 14 && sh >= 12 && p.texture->skins.size() > 1) {
                char label[24];
                std::snprintf(label, sizeof label, "%zu", i);
                cairo_set_source_rgba(cr, 1, 1, 0.4, 0.9);
                cairo_move_to(cr, sx + 2, sy + 9);
                cairo_show_text(cr, label);
            }
        }
        char title[300];
        std::snprintf(title, sizeof title, "%s  %dx%d, %zu skin%s", p.texture->path.c_str(),
                      cairo_image_surface_get_width(p.texture->image), cairo_image_surface_get_height(p.texture->image),
                      p.texture->skins.size(), p.texture->skins.size() == 1 ? "" : "s");
        cairo_set_font_size(cr, 11);
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.95);
        cairo_move_to(cr, p.x, p.y + 13);
        cairo_show_text(cr, title);
    }
    cairo_destroy(cr);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // The status is kept so that the surface is released before a failure throws.
    cairo_status_t status = cairo_surface_write_to_png(sheet, file.c_str());
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + file);
}

}  // namespace assetgen
