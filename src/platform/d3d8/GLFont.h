#pragma once
// The drawing layer's font object: the glyphs of code page 1252 rendered once
// with FreeType into a managed texture of the device, drawn as textured quads
// in back-buffer pixels.
//
// Making the font only finds its face's file, and fails when there is none or
// it cannot be read; FreeType renders the glyphs into the texture at the first
// draw. A font that is never drawn (the debug font while the console and the
// frame statistics stay off) so costs neither FreeType's pages nor the
// texture. Should rendering fail then (the file gone since), the font draws
// nothing from then on.
#include "platform/d3d8/D3DX8.h"

#include <string>

class GLFont final : public ID3DXFont {
public:
    GLFont(IDirect3DDevice8* pDevice, const LOGFONT& description);
    bool bReady = false;

    ULONG AddRef() override;
    ULONG Release() override;
    int DrawTextA(const char* pString, int count, RECT* pRect, DWORD format, D3DCOLOR color) override;
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    ~GLFont() override;
    // Renders the glyphs and fills the texture; false when either fails.
    bool makeGlyphs();

    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0; // place in the texture
        int left = 0, top = 0, advance = 0;      // placement against the pen and baseline
    };

    ULONG refs = 1;
    IDirect3DDevice8* pDevice;
    std::string file;
    LONG requestedHeight; // the description's, 12 for 0
    bool bGlyphsTried = false;
    IDirect3DTexture8* pTexture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    int ascent = 0;
    int lineHeight = 0;
    Glyph glyphs[256];
};
