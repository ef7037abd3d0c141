/*
 * Draws single lines of formatted text with a D3DX font object, which is made on construction,
 * given up while the display is frozen and made again afterwards. While there is none, draw does
 * nothing.
 */
#include "engine/media/text/FontGDI.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/media/graphics/QelGraphics.h"

#include <cstdarg>
#include <string>

QEL_REGISTER_CLASS(FontGDI, QelBase, nullptr)

FontGDI::FontGDI() { createDXobject(); }

FontGDI::~FontGDI() {
    if (dxFont)
        dxFont->Release();
    dxFont = nullptr;
}

void FontGDI::createDXobject() {
    LOGFONT logfont{};
    // A positive height asks for the height of the character cell, not of the letters alone.
    logfont.lfHeight = height;
    logfont.lfWidth = 0;
    logfont.lfEscapement = 0;
    logfont.lfOrientation = 0;
    logfont.lfWeight = 400;
    logfont.lfItalic = 0;
    logfont.lfUnderline = 0;
    logfont.lfStrikeOut = 0;
    logfont.lfCharSet = DEFAULT_CHARSET;
    logfont.lfOutPrecision = 0;
    logfont.lfClipPrecision = 0;
    logfont.lfQuality = 0;
    logfont.lfPitchAndFamily = 0;
    logfont.lfFaceName[0] = '\0';
    IDirect3DDevice8* device = qel && qel->pQelGraphics ? qel->pQelGraphics->dxDevice : nullptr;
    HRESULT hr = D3DXCreateFontIndirect(device, &logfont, &dxFont);
    if (FAILED(hr)) {
        dxFont = nullptr;
        QEL_STATEMENT_FAILED(ErrorManager::hresultString(hr),
                             "D3DXCreateFontIndirect(qel->pQelGraphics->dxDevice,&logfont,&dxFont)",
                             "FontGDI::createDXobject");
    }
}

// Only these two steps matter; other mode changes leave the font object as it is.
void FontGDI::onQELmodeChange(int fromMode, int toMode) {
    if (fromMode == MODE_PAUSED && toMode == MODE_FROZEN) {
        if (dxFont)
            dxFont->Release();
        dxFont = nullptr;
    } else if (fromMode == MODE_FROZEN && toMode == MODE_PAUSED) {
        // Creating over an existing object would leak it.
        if (!dxFont)
            createDXobject();
    }
}

void FontGDI::draw(int x, int y, const char* fmt, ...) {
    std::string text;
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args, text);
    va_end(args);
    if (!dxFont)
        return;
    // The rectangle has only its corner set: DT_NOCLIP lets the text run past the empty right and
    // bottom edges.
    RECT rect{x, y, 0, 0};
    dxFont->DrawTextA(text.c_str(), -1, &rect, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE, 0xFFFFFFFFu);
}
