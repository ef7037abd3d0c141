#pragma once
// Drawing helpers shared by the texture makers: cairo surfaces, cartoon
// primitives and the writers of the image formats the engine reads.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace assetgen {

// One frame of a texture: its size in pixels, the optional origin adjustment
// written to the side file, and the function that paints it into a
// transparent w x h canvas (origin at the frame's top-left corner).
struct Frame {
    int w = 0;
    int h = 0;
    int adjustX = 0;
    int adjustY = 0;
    std::function<void(cairo_t*)> paint;
};

struct SkinRect {
    int left, top, width, height;
};

// A finished texture: its packed image (kept for the contact sheet) and the
// skin rectangles in side-file order.
struct TextureResult {
    std::string path;
    cairo_surface_t* image = nullptr;
    std::vector<SkinRect> skins;
};

struct Rgb {
    double r, g, b;
};
Rgb hex(uint32_t rgb);
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighter(Rgb c, double t);
Rgb darker(Rgb c, double t);
void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);

// The dark outline colour of the cartoon style.
inline constexpr Rgb INK = {0.10, 0.07, 0.12};

// Cartoon primitives: shapes filled with a soft top-left highlight and
// stroked with a dark outline.
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
void shadedFill(cairo_t* cr, Rgb base, double cx, double cy, double radius);
void outline(cairo_t* cr, double width, Rgb colour = INK);
void cartoonEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb base, double line);

// Runs paint rotated by angle (clockwise, radians) about the canvas centre.
void rotatedAbout(cairo_t* cr, double cx, double cy, double angle, const std::function<void(cairo_t*)>& paint);

// Deterministic small random generator for procedural art and noise.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state(seed) {}
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    double unit() { return (next() & 0xffffff) / double(0x1000000); }
    double range(double a, double b) { return a + (b - a) * unit(); }

private:
    uint32_t state;
};

// Shelf packing in frame order at the given width: frames go left to right
// with gap pixels between them, and a frame that would pass the width starts
// a new shelf below the tallest frame of the last one. The frames' rectangles.
std::vector<SkinRect> shelfPack(std::span<const Frame> frames, int width, int gap);

// Packs the frames into one image (grid when all sizes agree, shelves
// otherwise) with the given number of columns (0 = automatic); a negative
// value asks for shelf packing at exactly that many pixels' width.
TextureResult packFrames(const std::string& path, const std::vector<Frame>& frames, int columns = 0);

// Writers. Files are written whole; directories are created as needed.
void writeTga(const std::string& file, cairo_surface_t* image);
// A 32-bit BMP with straight alpha (version 4 header, bottom row first),
// the form a window layer loads as an icon.
void writeBmp(const std::string& file, cairo_surface_t* image);
void writeSideFile(const std::string& file, const std::vector<Frame>& frames, const std::vector<SkinRect>& skins);
void writeJpeg(const std::string& file, cairo_surface_t* image, int quality);
void writeBytes(const std::string& file, const std::vector<uint8_t>& bytes);

}  // namespace assetgen
