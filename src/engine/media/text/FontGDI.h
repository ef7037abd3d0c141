#pragma once
// The debug font: plain diagnostic text (the console and the frame
// statistics) in a system face through the drawing layer's font object,
// independent of the bitmap fonts. One instance, owned by the engine object
// (qel->pFontGDI) and created after the audio service. The font object
// follows the device: released when the display mode falls to MODE_FROZEN,
// made again when it comes back to MODE_PAUSED. Creating it is fatal when it
// fails. Main thread only, while a frame is drawn.
#include "engine/core/objects/QelBase.h"
#include "platform/d3d8/D3DX8.h"

#include <cstdint>

class FontGDI : public QelBase {
public:
    FontGDI();
    // Releases the font object when there is one.
    ~FontGDI() override;
    const ClassInfo* getClassInfo() const override;
    void onQELmodeChange(int fromMode, int toMode) override;

    // Creates dxFont on the graphics device: the system face, 12 pixels.
    void createDXobject();
    // Formats the text and draws it in opaque white with its top-left corner
    // at (x, y) back-buffer pixels, on one line, unclipped, '&' as itself.
    // Nothing while the font object is released.
    void draw(int x, int y, const char* fmt, ...) __attribute__((format(printf, 4, 5)));

    ID3DXFont* dxFont = nullptr;
    std::int32_t height = 12;
};
