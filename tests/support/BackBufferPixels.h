#pragma once
// Reading a 640 x 480 back buffer that was grabbed after a frame. Two ways of
// addressing it: by pixel column and row (row 0 at the top), and by the
// screens' centred logical units with y up, the way the screens place things.
#include "engine/core/objects/UColor.h"
#include "engine/media/images/MemoryImageFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace testsupport {

// The pixel in column x, row y (row 0 at the top).
inline UColor pixel(const MemoryImageFile& image, int x, int y) { return image.pImageData[y * image.width + x]; }

// The colour bits (no alpha) of the pixel that holds the logical point (x, y):
// pixel row r shows logical y from 239 - r up to 240 - r.
inline std::uint32_t rgbAt(const MemoryImageFile& image, float x, float y) {
    int px = static_cast<int>(std::floor(x + 320));
    int py = 239 - static_cast<int>(std::floor(y));
    return image.pImageData[py * image.width + px] & 0xFFFFFFu;
}

// The pixel row whose top edge is at logical y.
inline int pixelRow(float y) { return 240 - static_cast<int>(y); }

// Pixels of the colour (no alpha) in the pixel rows [top, bottom).
inline int countRgb(const MemoryImageFile& image, std::uint32_t rgb, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width; ++x)
            n += (image.pImageData[y * image.width + x] & 0xFFFFFFu) == rgb;
    return n;
}

// Whether the bands of pixel rows [a, a + height) and [b, b + height) hold the
// same pixels.
inline bool sameBands(const MemoryImageFile& image, int a, int b, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.pImageData[(a + y) * image.width + x] != image.pImageData[(b + y) * image.width + x])
                return false;
    return true;
}

// A rectangle of back-buffer pixels; right and bottom exclusive.
struct PixelBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
    int width() const { return empty() ? 0 : right - left; }
};

// The box of the pixels that pass the test within the logical rectangle
// [left, right) x (bottom, top] (y up), in back-buffer pixels.
inline PixelBox inkBox(const MemoryImageFile& image, int left, int right, int bottom, int top,
                       const std::function<bool(UColor)>& isInk) {
    PixelBox box;
    for (int py = 240 - top; py < 240 - bottom; ++py)
        for (int px = 320 + left; px < 320 + right; ++px) {
            if (px < 0 || py < 0 || px >= image.width || py >= image.height)
                continue;
            if (!isInk(image.pImageData[py * image.width + px]))
                continue;
            box.left = std::min(box.left, px);
            box.top = std::min(box.top, py);
            box.right = std::max(box.right, px + 1);
            box.bottom = std::max(box.bottom, py + 1);
        }
    return box;
}

// Light grey to white: the menus' text.
inline bool isBright(UColor c) { return c.red() > 0x90 && c.green() > 0x90 && c.blue() > 0x90; }

} // namespace testsupport
