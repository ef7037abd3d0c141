#pragma once
// The drawing layer's font object: the glyphs of code page 1252 rendered once
// with FreeType into a managed texture of the device, drawn as textured quads
// in back-buffer pixels.
#include "platform/d3d8/D3DX8.h"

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

    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0; // place in the texture
        int left = 0, top = 0, advance = 0;      // placement against the pen and baseline
    };

    ULONG refs = 1;
    IDirect3DDevice8* pDevice;
    IDirect3DTexture8* pTexture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    int ascent = 0;
    int lineHeight = 0;
    Glyph glyphs[256];
};
