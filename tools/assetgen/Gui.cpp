// Front-end textures: progress bar, mouse pointer, frames of edit boxes and
// buttons, language flags, the auto-configuration test image, and the title
// and splash logos drawn from their SVG sources.
#include "Jobs.h"
#include "Svg.h"

#include <cmath>
#include <initializer_list>

namespace assetgen {

namespace {

void progressBar(Output& out) {
    Frame bar{256, 32, 0, 0, [](cairo_t* cr) {
                  roundRectPath(cr, 2, 2, 252, 28, 12);
                  setColor(cr, hex(0x2a2250));
                  cairo_fill_preserve(cr);
                  outline(cr, 3, hex(0xb8b0ff));
                  roundRectPath(cr, 6, 6, 244, 20, 8);
                  setColor(cr, hex(0x120e24));
                  cairo_fill(cr);
              }};
    Frame fill{240, 16, 0, 0, [](cairo_t* cr) {
                   cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 16);
                   cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.95, 0.6);
                   cairo_pattern_add_color_stop_rgb(p, 0.5, 1.0, 0.7, 0.15);
                   cairo_pattern_add_color_stop_rgb(p, 1, 0.85, 0.35, 0.05);
                   roundRectPath(cr, 0, 0, 240, 16, 6);
                   cairo_set_source(cr, p);
                   cairo_fill(cr);
                   cairo_pattern_destroy(p);
                   cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
                   roundRectPath(cr, 3, 2, 234, 4, 2);
                   cairo_fill(cr);
               }};
    out.texture("gfx/gui/game/progressbar.tga", {bar, fill});
}

// The arrow's tip lies at pixel (2, 2); the origin adjustment moves the
// image so that the tip, not the centre, sits at the pointer position.
void mousePointer(Output& out) {
    std::vector<Frame> frames;
    for (int i = 0; i < 4; ++i) {
        double press = i / 3.0;
        frames.push_back({32, 32, 14, 14, [press](cairo_t* cr) {
                              double s = 1.0 - 0.18 * press;
                              cairo_translate(cr, 2, 2);
                              cairo_scale(cr, s, s);
                              cairo_move_to(cr, 0, 0);
                              cairo_line_to(cr, 0, 24);
                              cairo_line_to(cr, 6, 18);
                              cairo_line_to(cr, 11, 28);
                              cairo_line_to(cr, 16, 25);
                              cairo_line_to(cr, 11, 16);
                              cairo_line_to(cr, 19, 16);
                              cairo_close_path(cr);
                              Rgb c = mix(hex(0xffe14a), hex(0xff5a3c), press);
                              shadedFill(cr, c, 7, 10, 14);
                              outline(cr, 2.2, INK);
                          }});
    }
    out.texture("gfx/gui/game/mousepointer.tga", frames);
}

// Widget frames: rounded panels whose 25-pixel end caps hold the whole
// rounded end and whose 16-pixel corners stay clear of the middle. Menus
// stack their items 40 units apart and a frame keeps its pixel height on
// screen, so a taller frame would overlap its neighbour and one click would
// land on two items; 36 pixels leave a small gap between neighbours.
constexpr int WIDGET_WIDTH = 128;
constexpr int WIDGET_HEIGHT = 36;

// The rounded face of a widget frame, filled top to bottom through the
// colour stops (offset 0 at the top, 1 at the bottom) and outlined in ink.
struct ColourStop {
    double offset;
    Rgb colour;
};

void widgetFace(cairo_t* cr, std::initializer_list<ColourStop> stops) {
    const double w = WIDGET_WIDTH, h = WIDGET_HEIGHT;
    roundRectPath(cr, 2, 2, w - 4, h - 4, 12);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 2, 0, h - 2);
    for (const ColourStop& stop : stops)
        cairo_pattern_add_color_stop_rgb(p, stop.offset, stop.colour.r, stop.colour.g, stop.colour.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    outline(cr, 3, INK);
}

std::vector<Frame> widgetFrames(const Rgb states[3], bool recessed) {
    std::vector<Frame> frames;
    for (int i = 0; i < 3; ++i) {
        Rgb c = states[i];
        frames.push_back({WIDGET_WIDTH, WIDGET_HEIGHT, 0, 0, [c, recessed](cairo_t* cr) {
                              const double w = WIDGET_WIDTH, h = WIDGET_HEIGHT;
                              Rgb top = recessed ? darker(c, 0.35) : lighter(c, 0.35);
                              Rgb bottom = recessed ? lighter(c, 0.1) : darker(c, 0.3);
                              widgetFace(cr, {{0, top}, {0.5, c}, {1, bottom}});
                              roundRectPath(cr, 6, 6, w - 12, h - 12, 8);
                              cairo_set_source_rgba(cr, 1, 1, 1, recessed ? 0.12 : 0.35);
                              cairo_set_line_width(cr, 1.5);
                              cairo_stroke(cr);
                          }});
    }
    return frames;
}

// Frame 3 of both widget textures: the face of a disabled item. Disabled
// captions keep their fixed dark blue-grey (0x406080, relative luminance
// 0.11), which the blue faces cannot carry; this face is a flat, pale,
// colourless grey instead, so a disabled item reads as switched off next to
// the saturated enabled ones while its caption reads at better than 3:1
// (every pixel of the face at relative luminance 0.5 or more). No gloss
// line: the enabled faces' bright inner rim is what makes them look
// pressable. Disabled captions that stand beside their frame lie on a piece
// of the same face, so this frame also serves as their band.
Frame disabledFrame(bool recessed) {
    return {WIDGET_WIDTH, WIDGET_HEIGHT, 0, 0, [recessed](cairo_t* cr) {
                const Rgb light = hex(0xcdd0d6), dark = hex(0xbcc0c8);
                widgetFace(cr, {{0, recessed ? dark : light}, {1, recessed ? light : dark}});
            }};
}

// Frame 4 of the button texture: the pale band a titled panel lays behind
// its caption, stretched between 25-pixel rounded ends to the caption's
// width. The panels' caption colour is a fixed dark blue-grey (0x406080)
// that the blue panel face cannot carry; every pixel of the band is light
// enough for it to read at a contrast of at least 4.5:1 (relative luminance
// 0.67 or more). It is 30 pixels high, so the caption's accents and
// descenders stay on it.
constexpr int CAPTION_BAND_HEIGHT = 30;

Frame captionBand() {
    return {WIDGET_WIDTH, CAPTION_BAND_HEIGHT, 0, 0, [](cairo_t* cr) {
                const double w = WIDGET_WIDTH, h = CAPTION_BAND_HEIGHT;
                roundRectPath(cr, 1, 1, w - 2, h - 2, 12);
                cairo_pattern_t* p = cairo_pattern_create_linear(0, 1, 0, h - 1);
                const Rgb top = hex(0xeef0ff), bottom = hex(0xd4daff);
                cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
                cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
                cairo_set_source(cr, p);
                cairo_fill_preserve(cr);
                cairo_pattern_destroy(p);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
            }};
}

void widgets(Output& out) {
    const Rgb buttons[3] = {hex(0x4a4ad8), hex(0x7a6aff), hex(0x2f2a90)};
    std::vector<Frame> buttonFrames = widgetFrames(buttons, false);
    buttonFrames.push_back(disabledFrame(false));
    buttonFrames.push_back(captionBand());
    out.texture("gfx/gui/game/button.tga", buttonFrames);
    const Rgb edits[3] = {hex(0x24345a), hex(0x34508a), hex(0x303040)};
    std::vector<Frame> editFrames = widgetFrames(edits, true);
    editFrames.push_back(disabledFrame(true));
    out.texture("gfx/gui/game/editbox.tga", editFrames);
}

// One flag per language, in language order: English, French, German,
// Italian, Spanish. Each waves slightly and carries the cartoon outline.
void languageFlags(Output& out) {
    using Paint = std::function<void(cairo_t*)>;
    auto stripes = [](std::vector<uint32_t> colours, bool vertical, std::vector<double> weights) {
        return Paint([=](cairo_t* cr) {
            double total = 0;
            for (double w : weights) total += w;
            double at = 0;
            for (size_t i = 0; i < colours.size(); ++i) {
                double part = weights[i] / total;
                setColor(cr, hex(colours[i]));
                if (vertical) cairo_rectangle(cr, at * 64, 0, part * 64 + 0.5, 40);
                else cairo_rectangle(cr, 0, at * 40, 64, part * 40 + 0.5);
                cairo_fill(cr);
                at += part;
            }
        });
    };
    Paint english = [](cairo_t* cr) {
        setColor(cr, hex(0x1f3a8a));
        cairo_paint(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        for (int pass = 0; pass < 2; ++pass) {
            setColor(cr, pass ? hex(0xd82030) : hex(0xffffff));
            cairo_set_line_width(cr, pass ? 3 : 8);
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, 64, 40);
            cairo_move_to(cr, 64, 0);
            cairo_line_to(cr, 0, 40);
            cairo_stroke(cr);
        }
        setColor(cr, hex(0xffffff));
        cairo_rectangle(cr, 26, 0, 12, 40);
        cairo_rectangle(cr, 0, 14, 64, 12);
        cairo_fill(cr);
        setColor(cr, hex(0xd82030));
        cairo_rectangle(cr, 28.5, 0, 7, 40);
        cairo_rectangle(cr, 0, 16.5, 64, 7);
        cairo_fill(cr);
    };
    std::vector<Paint> paints = {
        english,
        stripes({0x1f4ab8, 0xffffff, 0xe02a34}, true, {1, 1, 1}),
        stripes({0x151515, 0xdd1a1a, 0xffcc00}, false, {1, 1, 1}),
        stripes({0x129a48, 0xffffff, 0xd8263a}, true, {1, 1, 1}),
        stripes({0xc8102e, 0xffc400, 0xc8102e}, false, {1, 2, 1}),
    };
    std::vector<Frame> frames;
    for (const Paint& paint : paints) {
        frames.push_back({64, 40, 0, 0, [paint](cairo_t* cr) {
                              // Draw the flat flag into a strip buffer, then shear
                              // it column by column into a gentle wave.
                              cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 40);
                              cairo_t* fc = cairo_create(flat);
                              paint(fc);
                              cairo_destroy(fc);
                              for (int x = 0; x < 64; ++x) {
                                  double dy = 2.0 * std::sin(x / 64.0 * 2 * M_PI);
                                  double shade = 0.9 + 0.1 * std::cos(x / 64.0 * 2 * M_PI);
                                  cairo_save(cr);
                                  cairo_rectangle(cr, x, 3 + dy, 1, 34);
                                  cairo_clip(cr);
                                  cairo_translate(cr, 0, 3 + dy);
                                  cairo_scale(cr, 1, 34.0 / 40.0);
                                  cairo_set_source_surface(cr, flat, 0, 0);
                                  cairo_paint_with_alpha(cr, 1.0);
                                  cairo_restore(cr);
                                  cairo_set_source_rgba(cr, 0, 0, 0, 1 - shade);
                                  cairo_rectangle(cr, x, 3 + dy, 1, 34);
                                  cairo_fill(cr);
                              }
                              cairo_surface_destroy(flat);
                              cairo_move_to(cr, 0.5, 3);
                              for (int x = 0; x <= 63; x += 3) cairo_line_to(cr, x + 0.5, 3 + 2.0 * std::sin(x / 64.0 * 2 * M_PI));
                              cairo_line_to(cr, 63.5, 3);
                              cairo_line_to(cr, 63.5, 37);
                              for (int x = 63; x >= 0; x -= 3) cairo_line_to(cr, x + 0.5, 37 + 2.0 * std::sin(x / 64.0 * 2 * M_PI));
                              cairo_close_path(cr);
                              outline(cr, 1.5, INK);
                          }});
    }
    out.texture("gfx/system/languageflags.tga", frames);
}

// The graphics test reads exact texels: frame 0 is opaque black with one
// white texel at (3, 3); frames 1 to 3 are opaque red, green and blue.
void autoConfigure(Output& out) {
    Frame probe{6, 6, 0, 0, [](cairo_t* cr) {
                    cairo_set_source_rgb(cr, 0, 0, 0);
                    cairo_paint(cr);
                    cairo_set_source_rgb(cr, 1, 1, 1);
                    cairo_rectangle(cr, 3, 3, 1, 1);
                    cairo_fill(cr);
                }};
    auto solid = [](double r, double g, double b) {
        return Frame{64, 64, 0, 0, [=](cairo_t* cr) {
                         cairo_set_source_rgb(cr, r, g, b);
                         cairo_paint(cr);
                     }};
    };
    out.texture("gfx/system/autoconfigure.tga", {probe, solid(1, 0, 0), solid(0, 1, 0), solid(0, 0, 1)});
}

void logos(Output& out) {
    std::string logo = out.source("art/logo.svg");
    out.texture("gfx/logo.tga", {Frame{512, 160, 0, 0, [logo](cairo_t* cr) { renderSvgFile(cr, logo, 0, 0, 512, 160); }}});
    std::string splash = out.source("art/drovane.svg");
    out.texture("gfx/system/drovane.tga",
                {Frame{256, 128, 0, 0, [splash](cairo_t* cr) { renderSvgFile(cr, splash, 0, 0, 256, 128); }}});
}

}  // namespace

void addGuiJobs(std::vector<Job>& jobs) {
    jobs.push_back({"progress bar", progressBar});
    jobs.push_back({"mouse pointer", mousePointer});
    jobs.push_back({"widgets", widgets});
    jobs.push_back({"language flags", languageFlags});
    jobs.push_back({"auto-configuration", autoConfigure});
    jobs.push_back({"logos", logos});
}

}  // namespace assetgen
