/*
 * Draws shaded cartoon shapes with cairo, packs painted frames into one texture image and writes
 * images as TGA, BMP or JPEG, with a text file of skin rectangles beside them. Shapes follow a
 * fixed order: a path helper adds a path, shadedFill colours it and keeps it, and outline strokes
 * and consumes it. packFrames settles the rectangles first, then paints each frame clipped to its
 * own. The image writers read cairo's premultiplied pixels, build the whole file in memory and
 * pass it to writeBytes, which throws if the file cannot be written.
 */
#include "Canvas.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace assetgen {

Rgb hex(uint32_t rgb) {
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0};
}

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb lighter(Rgb c, double t) { return mix(c, {1, 1, 1}, t); }
Rgb darker(Rgb c, double t) { return mix(c, {0, 0, 0}, t); }

void setColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Scales a unit circle to the radii. The matrix is restored before anyone strokes, so the pen
// keeps an even width instead of being stretched with the ellipse; the path itself survives
// cairo_restore. Both radii must be nonzero, since a zero scale puts the context into an error
// state.
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Corners may not overlap: w = 10, h = 4 and r = 3 give r = 2, which makes the short sides
    // half circles.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    // Clockwise from the top-right corner; cairo joins each arc to the previous one with a
    // straight edge.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void shadedFill(cairo_t* cr, Rgb base, double cx, double cy, double radius) {
    // The small inner circle sits up and left of the centre, which places the highlight there. For
    // radius 10 around (0, 0) it is centred at (-3.5, -4) with radius 1, inside an outer circle of
    // radius 11.5.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - radius * 0.35, cy - radius * 0.4, radius * 0.1, cx, cy, radius * 1.15);
    Rgb hi = lighter(base, 0.45);
    Rgb lo = darker(base, 0.3);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, base.r, base.g, base.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    // The path stays current so that outline can follow. A caller that wants no outline must clear
    // it.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// Strokes and consumes the current path. The width is in user units, so an active cairo_scale
// scales it too, and the round joins and caps stay set on the context afterwards.
void outline(cairo_t* cr, double width, Rgb colour) {
    setColor(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void cartoonEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb base, double line) {
    ellipsePath(cr, cx, cy, rx, ry);
    shadedFill(cr, base, cx, cy, std::max(rx, ry));
    // Without a stroke the path kept by shadedFill would become part of the next shape.
    if (line > 0) outline(cr, line);
    else cairo_new_path(cr);
}

void rotatedAbout(cairo_t* cr, double cx, double cy, double angle, const std::function<void(cairo_t*)>& paint) {
    cairo_save(cr);
    // cairo applies these to a point in reverse order: the centre moves to the origin, the turn
    // happens there, then it moves back.
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_translate(cr, -cx, -cy);
    paint(cr);
    cairo_restore(cr);
}

std::vector<SkinRect> shelfPack(std::span<const Frame> frames, int width, int gap) {
    std::vector<SkinRect> skins;
    int x = 0, y = 0, shelf = 0;
    for (const Frame& f : frames) {
        // The x > 0 test lets a frame wider than the shelf stand alone instead of leaving an empty
        // shelf above it. With width 64 and gap 1, frames 40x10, 30x20 and 20x5 land at (0, 0),
        // (0, 11) and (31, 11).
        if (x > 0 && x + f.w > width) {
            x = 0;
            y += shelf + gap;
            shelf = 0;
        }
        skins.push_back({x, y, f.w, f.h});
        x += f.w + gap;
        shelf = std::max(shelf, f.h);
    }
    return skins;
}

// Throws on an empty list. The returned image is a cairo surface that is not destroyed here, so
// the holder of the result has to release it; copies of the result share the same pointer.
TextureResult packFrames(const std::string& path, const std::vector<Frame>& frames, int columns) {
    if (frames.empty()) throw std::runtime_error("texture without frames: " + path);
    TextureResult result;
    result.path = path;
    const int gap = frames.size() > 1 ? 1 : 0;
    bool uniform = std::all_of(frames.begin(), frames.end(),
                               [&](const Frame& f) { return f.w == frames[0].w && f.h == frames[0].h; });
    int imageW = 0, imageH = 0;
    if (uniform && columns >= 0) {
        int n = int(frames.size());
        int fw = frames[0].w, fh = frames[0].h;
        int cols = columns;
        if (cols <= 0) {
            // Prefer a sheet that fits one 256 x 256 device texture, so the
            // engine needs no mosaic; otherwise the squarest grid.
            int fit = (256 + gap) / (fw + gap);
            // The last column and row need no gap after them, hence 256 + gap above. Ten 32 x 32
            // frames with gap 1 allow 257 / 33 = 7 columns and need 2 rows, 65 pixels high.
            // Columns are then dropped while the row count stays at 2, which ends at 5.
            if (fit >= 1 && ((n + fit - 1) / fit) * (fh + gap) - gap <= 256) {
                cols = std::min(fit, n);
                while (cols > 1 && (n + cols - 2) / (cols - 1) == (n + cols - 1) / cols) --cols;
            } else {
                // Chooses columns so that cols * fw is close to rows * fh. Twelve 100 x 100 frames
                // give ceil(3.46) = 4 columns and 3 rows. The clamp matters for tall, narrow
                // frames, where the root can exceed n.
                cols = int(std::ceil(std::sqrt(double(n) * fh / fw)));
                cols = std::clamp(cols, 1, n);
            }
        }
        int rows = (n + cols - 1) / cols;
        for (int i = 0; i < n; ++i)
            result.skins.push_back({(i % cols) * (fw + gap), (i / cols) * (fh + gap), fw, fh});
        imageW = cols * (fw + gap) - gap;
        imageH = rows * (fh + gap) - gap;
    } else {
        // Shelf packing in frame order; the narrowest power-of-two width
        // whose packing is no taller than it is wide wins.
        int widest = 0;
        for (const Frame& f : frames) widest = std::max(widest, f.w);
        for (int width = columns < 0 ? -columns : 64;; width *= 2) {
            // A width below the widest frame is doubled without trying it; the 4096 bound makes
            // the loop end even when nothing fits well.
            if (width < widest && width < 4096) continue;
            std::vector<SkinRect> skins = shelfPack(frames, width, gap);
            int usedW = 0, usedH = 0;
            for (const SkinRect& s : skins) {
                usedW = std::max(usedW, s.left + s.width);
                usedH = std::max(usedH, s.top + s.height);
            }
            // For 30x50, 40x40 and 50x60 with gap 1, width 64 packs 152 high and is rejected;
            // width 128 packs 60 high and wins. The image is cut to the used area, 122 x 60.
            if (usedH <= width || width >= 4096 || columns < 0) {
                result.skins = skins;
                imageW = usedW;
                imageH = usedH;
                break;
            }
        }
    }
    result.image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, imageW, imageH);
    cairo_t* cr = cairo_create(result.image);
    for (size_t i = 0; i < frames.size(); ++i) {
        const SkinRect& s = result.skins[i];
        cairo_save(cr);
        // The clip is set in image coordinates before the origin moves to the frame. It stops a
        // frame from painting over its neighbours, and the restore below lifts it for the next
        // one.
        cairo_rectangle(cr, s.left, s.top, s.width, s.height);
        cairo_clip(cr);
        cairo_translate(cr, s.left, s.top);
        if (frames[i].paint) frames[i].paint(cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(result.image);
    return result;
}

void writeBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + file);
    // An empty vector may have a null data pointer, so fwrite is skipped and an empty file
    // results.
    size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    bool ok = written == bytes.size();
    // fclose comes first in the condition so the file is closed even after a short write; it also
    // reports errors from flushing buffered data.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) throw std::runtime_error("short write to " + file);
}

// Straight (not premultiplied) BGRA of one cairo pixel.
static void straightBgra(uint32_t px, uint8_t* out) {
    uint32_t a = px >> 24;
    uint32_t r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
    // Alpha 0 cannot be divided by and 255 needs no change. Otherwise the division rounds to
    // nearest: a = 128 and r = 64 give (16320 + 64) / 128 = 128.
    if (a != 0 && a != 255) {
        r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
        g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
        b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
    }
    out[0] = uint8_t(b);
    out[1] = uint8_t(g);
    out[2] = uint8_t(r);
    out[3] = uint8_t(a);
}

void writeTga(const std::string& file, cairo_surface_t* image) {
    cairo_surface_flush(image);
    int w = cairo_image_surface_get_width(image);
    int h = cairo_image_surface_get_height(image);
    int stride = cairo_image_surface_get_stride(image);
    const uint8_t* data = cairo_image_surface_get_data(image);
    std::vector<uint8_t> bytes(18 + size_t(w) * h * 4);
    // Type 2 is uncompressed true colour. The header bytes left at zero mean no id field, no
    // colour map and origin 0.
    bytes[2] = 2;
    // Sizes are 16-bit little-endian, so 300 is stored as 44, 1 and neither side may exceed 65535.
    bytes[12] = uint8_t(w & 255);
    bytes[13] = uint8_t(w >> 8);
    bytes[14] = uint8_t(h & 255);
    bytes[15] = uint8_t(h >> 8);
    bytes[16] = 32;
    bytes[17] = 8;  // eight alpha bits, bottom-left origin
    uint8_t* out = bytes.data() + 18;
    for (int row = h - 1; row >= 0; --row) {
        // The stride counts bytes, so it is applied before the cast. Pixels are native-endian
        // words, which is why the channels are taken out by shifts.
        const uint32_t* px = reinterpret_cast<const uint32_t*>(data + size_t(row) * stride);
        for (int x = 0; x < w; ++x, out += 4) straightBgra(px[x], out);
    }
    writeBytes(file, bytes);
}

void writeBmp(const std::string& file, cairo_surface_t* image) {
    cairo_surface_flush(image);
    const int w = cairo_image_surface_get_width(image);
    const int h = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const uint8_t* data = cairo_image_surface_get_data(image);
    // File header (14 bytes) and a version 4 info header (108 bytes): the
    // explicit channel masks are what tells readers the fourth byte is alpha.
    constexpr uint32_t HEADERS = 14 + 108;
    const uint32_t pixelBytes = uint32_t(w) * uint32_t(h) * 4;
    std::vector<uint8_t> bytes(HEADERS + pixelBytes, 0);
    // Little-endian stores that do not depend on the byte order of the host.
    auto put16 = [&](size_t at, uint32_t v) {
        bytes[at] = uint8_t(v);
        bytes[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xffff);
        put16(at + 2, v >> 16);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, HEADERS + pixelBytes);
    put32(10, HEADERS);
    put32(14, 108);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));  // positive: bottom row first
    put16(26, 1);            // planes
    put16(28, 32);           // bits per pixel
    put32(30, 3);            // BI_BITFIELDS
    put32(34, pixelBytes);
    put32(38, 2835);  // 72 dpi
    put32(42, 2835);
    // These masks must agree with the B, G, R, A byte order that straightBgra writes.
    put32(54, 0x00ff0000u);  // red, green, blue and alpha masks
    put32(58, 0x0000ff00u);
    put32(62, 0x000000ffu);
    put32(66, 0xff000000u);
    put32(70, 0x73524742u);  // colour space "sRGB"
    uint8_t* out = bytes.data() + HEADERS;
    for (int row = h - 1; row >= 0; --row) {
        const uint32_t* px = reinterpret_cast<const uint32_t*>(data + size_t(row) * stride);
        for (int x = 0; x < w; ++x, out += 4) straightBgra(px[x], out);
    }
    writeBytes(file, bytes);
}

// skins[i] describes frames[i], so frames must be at least as long as skins.
void writeSideFile(const std::string& file, const std::vector<Frame>& frames, const std::vector<SkinRect>& skins) {
    std::string text;
    for (size_t i = 0; i < skins.size(); ++i) {
        char buf[256];
        std::snprintf(buf, sizeof buf, "[Skin %zu]\r\nleft=%d\r\ntop=%d\r\nwidth=%d\r\nheight=%d\r\n", i, skins[i].left,
                      skins[i].top, skins[i].width, skins[i].height);
        text += buf;
        // One nonzero adjustment writes both keys.
        if (frames[i].adjustX || frames[i].adjustY) {
            std::snprintf(buf, sizeof buf, "origin_adjust_x=%d\r\norigin_adjust_y=%d\r\n", frames[i].adjustX,
                          frames[i].adjustY);
            text += buf;
        }
        text += "\r\n";
    }
    writeBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
}

// Alpha is dropped and the premultiplied colours are stored as they are, so transparent areas come
// out as if laid over black.
void writeJpeg(const std::string& file, cairo_surface_t* image, int quality) {
    cairo_surface_flush(image);
    int w = cairo_image_surface_get_width(image);
    int h = cairo_image_surface_get_height(image);
    int stride = cairo_image_surface_get_stride(image);
    const uint8_t* data = cairo_image_surface_get_data(image);

    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    // A null buffer makes libjpeg allocate and grow the output itself; it is released with free
    // below, as jpeg_destroy_compress leaves it alone.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space and reset the quality, so this call stays
    // between the two.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint32_t* px = reinterpret_cast<const uint32_t*>(data + size_t(cinfo.next_scanline) * stride);
        for (int x = 0; x < w; ++x) {
            row[x * 3 + 0] = uint8_t((px[x] >> 16) & 255);
            row[x * 3 + 1] = uint8_t((px[x] >> 8) & 255);
            row[x * 3 + 2] = uint8_t(px[x] & 255);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing flushes the last data and sets the final buffer and size, so the copy must come
    // after it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    free(buffer);
    writeBytes(file, bytes);
}

}  // namespace assetgen
