#pragma once
// The utility calls of the drawing layer: texture creation with size
// adjustment and pixel transfers between memory and surfaces. Both pixel
// formats the layer stores (A8R8G8B8, X8R8G8B8) are accepted as sources and
// destinations; an X8R8G8B8 source reads as opaque.
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3DXMath.h"

constexpr DWORD D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr DWORD D3DX_FILTER_NONE = 0x00000001u;
constexpr DWORD D3DX_FILTER_POINT = 0x00000002u;
constexpr DWORD D3DX_FILTER_LINEAR = 0x00000003u;

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// A texture of at least 1 x 1 and at most the device's largest size, one
// level, in A8R8G8B8 unless X8R8G8B8 is asked for. The size actually made is
// in the level's description.
HRESULT D3DXCreateTexture(IDirect3DDevice8* pDevice, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** ppTexture);

// Copies the source rectangle of pixels in memory into the destination
// rectangle of the surface (null rectangles: the whole surface or source).
// Rectangles of different sizes are scaled by nearest sampling. colorKey 0
// keys nothing; another value makes source pixels of that colour transparent
// black.
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                  const RECT* pDestRect, const void* pSrcMemory, D3DFORMAT srcFormat, UINT srcPitch,
                                  const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect, DWORD filter,
                                  D3DCOLOR colorKey);

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                   const RECT* pDestRect, IDirect3DSurface8* pSrcSurface,
                                   const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect, DWORD filter,
                                   D3DCOLOR colorKey);

// Fonts. The face named in the description (or the system's monospace face
// when it is empty) is rendered once into a texture of glyphs; text is drawn
// in back-buffer pixels, its rectangle's top-left corner the top-left of the
// first line, and the device's states are left as they were found.
constexpr int LF_FACESIZE = 32;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr DWORD DT_TOP = 0x00000000u;
constexpr DWORD DT_LEFT = 0x00000000u;
constexpr DWORD DT_SINGLELINE = 0x00000020u;
constexpr DWORD DT_NOCLIP = 0x00000100u;
constexpr DWORD DT_NOPREFIX = 0x00000800u;

struct LOGFONTA {
    LONG lfHeight; // positive: cell height; negative: character height, in pixels
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight; // 400 normal, 700 bold
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTA;

class ID3DXFont {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Text in code page 1252; count -1 for a NUL-terminated string. Lines
    // break at LF unless DT_SINGLELINE is given; '&' is drawn as itself with
    // DT_NOPREFIX; text is clipped to the rectangle unless DT_NOCLIP is given.
    // Returns the height of the text drawn, in pixels.
    virtual int DrawTextA(const char* pString, int count, RECT* pRect, DWORD format, D3DCOLOR color) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

protected:
    virtual ~ID3DXFont() = default;
};

HRESULT D3DXCreateFontIndirect(IDirect3DDevice8* pDevice, const LOGFONT* pLogFont, ID3DXFont** ppFont);
