/*
 * Draws text as textured quads on a Direct3D 8 device, using one texture that holds the glyphs of
 * bytes 32 to 255. D3DXCreateFontIndirect makes the font, whose constructor only looks up the
 * face's file through fontconfig. The first DrawTextA call that gets past its argument checks runs
 * makeGlyphs, which renders with FreeType, packs the glyphs and records their places and metrics
 * in glyphs[]; later calls read that table and the texture. Each draw sets its own transforms,
 * render states and stage states and then restores the caller's.
 */
#include "platform/d3d8/GLFont.h"

#include "platform/d3d8/GLSurface.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Code page 1252 bytes 0x80..0x9F as Unicode; the rest map to themselves.
constexpr unsigned short upper1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// A result of 0 marks a byte the code page leaves undefined. 0x80 gives 0x20AC and 0x41 stays
// 0x41, while 0x81 gives 0.
unsigned long codePoint(int byte) { return (byte >= 0x80 && byte < 0xA0) ? upper1252[byte - 0x80] : byte; }

// The file of the face that best matches the description, or "" when there
// is none. The lookup loads a configuration of its own and destroys it
// afterwards: the process-wide one that FcInit keeps would hold the
// configuration and the mapped font caches for as long as the program runs,
// for one lookup at start.
std::string findFontFile(const LOGFONT& lf) {
    std::string result;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return result;
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.empty() ? "monospace" : face.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, lf.lfWeight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been made. It returns the nearest font rather
    // than an exact one, so an unknown face name usually yields a substitute, not a failure.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res;
    FcPattern* match = FcFontMatch(config, pattern, &res);
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            result = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return result;
}

} // namespace

GLFont::GLFont(IDirect3DDevice8* device, const LOGFONT& lf)
    : pDevice(device), requestedHeight(lf.lfHeight == 0 ? 12 : lf.lfHeight) {
    // Taken before the early return below, since the destructor gives the reference back for a
    // failed font too.
    pDevice->AddRef();
    file = findFontFile(lf);
    // A file the match names but that cannot be read fails here, as a
    // missing one does, rather than at the first draw.
    if (file.empty() || access(file.c_str(), R_OK) != 0)
        return;
    bReady = true;
}

// Coverage is first gathered in memory, because the texture's height is known only after all
// glyphs are packed. pTexture is set at the very end, so DrawTextA never sees a half-filled
// texture.
bool GLFont::makeGlyphs() {
    bGlyphsTried = true;
    FT_Library library;
    if (FT_Init_FreeType(&library))
        return false;
    FT_Face face;
    if (FT_New_Face(library, file.c_str(), 0, &face)) {
        FT_Done_FreeType(library);
        return false;
    }
    FT_Size_RequestRec request{};
    // A positive height is the whole cell, a negative one the characters alone.
    request.type = requestedHeight > 0 ? FT_SIZE_REQUEST_TYPE_CELL : FT_SIZE_REQUEST_TYPE_NOMINAL;
    // FreeType takes sizes in 64ths of a pixel: a height of 12 becomes 768, and -16 becomes 1024.
    request.height = static_cast<FT_Long>(requestedHeight > 0 ? requestedHeight : -requestedHeight) << 6;
    FT_Request_Size(face, &request);
    // Rounded up to whole pixels: 705 sixty-fourths become 12, 704 become 11.
    ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    lineHeight = static_cast<int>((face->size->metrics.height + 63) >> 6);

    // Render every glyph, then pack them in rows of a texture 256 wide. Each
    // glyph's coverage is kept at its size in glyphs[].
    std::vector<std::vector<BYTE>> coverage(256);
    int penX = 1, penY = 1, rowHeight = 0;
    textureWidth = 256;
    for (int c = 32; c < 256; ++c) {
        // The test below skips undefined bytes and 0x7F. They keep an all-zero Glyph, so drawing
        // them shows nothing and does not move the pen.
        unsigned long cp = codePoint(c);
        if (cp == 0 || (c >= 0x7F && c < 0xA0 && cp < 0xA0))
            continue;
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER))
            continue;
        FT_GlyphSlot slot = face->glyph;
        Glyph& g = glyphs[c];
        g.width = static_cast<int>(slot->bitmap.width);
        g.height = static_cast<int>(slot->bitmap.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (g.width > textureWidth - 2)
            g.width = textureWidth - 2;
        // The slot is reused by the next FT_Load_Char, so its bitmap is copied now, row by row:
        // FreeType's rows lie pitch bytes apart, these lie g.width apart.
        std::vector<BYTE>& cover = coverage[c];
        cover.resize(static_cast<std::size_t>(g.width) * g.height);
        for (int y = 0; y < g.height; ++y)
            std::memcpy(&cover[static_cast<std::size_t>(y) * g.width],
                        slot->bitmap.buffer + static_cast<std::ptrdiff_t>(y) * slot->bitmap.pitch,
                        static_cast<std::size_t>(g.width));
        // At penX 250 a glyph 5 wide still fits (250 + 5 + 1 = 256); one 6 wide starts a new row
        // below the tallest glyph of this one.
        if (penX + g.width + 1 > textureWidth) {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        g.x = penX;
        g.y = penY;
        penX += g.width + 1;
        rowHeight = std::max(rowHeight, g.height);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    int needed = penY + rowHeight + 1;
    textureHeight = 16;
    while (textureHeight < needed)
        textureHeight <<= 1;
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(pDevice->CreateTexture(static_cast<UINT>(textureWidth), static_cast<UINT>(textureHeight), 1, 0,
                                      D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)))
        return false;
    D3DLOCKED_RECT locked;
    // Every texel is written: white, with the glyphs' coverage as alpha.
    if (FAILED(texture->LockRect(0, &locked, nullptr, LAYER_LOCK_OVERWRITE))) {
        texture->Release();
        return false;
    }
    for (int y = 0; y < textureHeight; ++y)
        std::fill_n(reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch),
                    textureWidth, 0x00FFFFFFu);
    for (int c = 32; c < 256; ++c) {
        const std::vector<BYTE>& cover = coverage[c];
        const Glyph& g = glyphs[c];
        for (int y = 0; y < g.height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + (g.y + y) * locked.Pitch);
            // Coverage moves into the top byte: 0x80 gives 0x80FFFFFF. Only alpha varies, so the
            // draw's colour tints the glyph.
            for (int x = 0; x < g.width; ++x)
                row[g.x + x] = 0x00FFFFFFu | (static_cast<std::uint32_t>(cover[y * g.width + x]) << 24);
        }
    }
    texture->UnlockRect(0);
    pTexture = texture;
    return true;
}

GLFont::~GLFont() {
    if (pTexture)
        pTexture->Release();
    pDevice->Release();
}

ULONG GLFont::AddRef() { return ++refs; }

ULONG GLFont::Release() {
    ULONG left = --refs;
    if (left == 0)
        delete this;
    return left;
}

// Returns the number of lines times the line height, even for clipped text, or 0 when an argument
// is null, the glyphs are missing or the back buffer cannot be had.
int GLFont::DrawTextA(const char* pString, int count, RECT* pRect, DWORD format, D3DCOLOR color) {
    if (!pString || !pRect)
        return 0;
    if (!pTexture && (bGlyphsTried || !makeGlyphs()))
        return 0;
    std::size_t length = count < 0 ? std::strlen(pString) : static_cast<std::size_t>(count);

    // The member order must match the vertex format set below: position, diffuse colour, one pair
    // of texture coordinates.
    struct Vertex {
        float x, y, z;
        DWORD color;
        float u, v;
    };
    std::vector<Vertex> vertices;
    vertices.reserve(length * 6);
    // An empty rectangle only gives the starting point and clips nothing. Clipping drops a whole
    // glyph when any part falls outside.
    const bool bClip = !(format & DT_NOCLIP) && pRect->right > pRect->left && pRect->bottom > pRect->top;
    int penX = pRect->left, lineTop = pRect->top, lines = 1;
    const float tw = static_cast<float>(textureWidth), th = static_cast<float>(textureHeight);
    for (std::size_t i = 0; i < length; ++i) {
        int c = static_cast<unsigned char>(pString[i]);
        if (c == '\n' && !(format & DT_SINGLELINE)) {
            penX = pRect->left;
            lineTop += lineHeight;
            ++lines;
            continue;
        }
        if (c < 32)
            continue;
        const Glyph& g = glyphs[c];
        // lineTop + ascent is the baseline and g.top the glyph's rise above it: with lineTop 10,
        // ascent 12 and top 9 the quad starts at row 13.
        int x = penX + g.left, y = lineTop + ascent - g.top;
        // Moved before the checks below, so spaces and clipped glyphs still take up their width.
        penX += g.advance;
        if (g.width == 0 || g.height == 0)
            continue;
        if (bClip && (x < pRect->left || y < pRect->top || x + g.width > pRect->right || y + g.height > pRect->bottom))
            continue;
        // Pixel centres lie on whole coordinates: the quad's edges lie half a pixel out.
        float x0 = static_cast<float>(x) - 0.5f, y0 = static_cast<float>(y) - 0.5f;
        // A glyph 8 wide at x 10 spans 9.5 to 17.5, covering pixel centres 10 to 17, so each texel
        // meets exactly one pixel.
        float x1 = x0 + static_cast<float>(g.width), y1 = y0 + static_cast<float>(g.height);
        float u0 = static_cast<float>(g.x) / tw, v0 = static_cast<float>(g.y) / th;
        float u1 = static_cast<float>(g.x + g.width) / tw, v1 = static_cast<float>(g.y + g.height) / th;
        Vertex a{x0, y0, 0, color, u0, v0}, b{x1, y0, 0, color, u1, v0}, d{x0, y1, 0, color, u0, v1},
            e{x1, y1, 0, color, u1, v1};
        vertices.insert(vertices.end(), {a, b, d, b, e, d});
    }
    if (vertices.empty())
        return lines * lineHeight;

    IDirect3DSurface8* back = nullptr;
    if (FAILED(pDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return 0;
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    back->Release();

    // Keep the caller's states and put them back afterwards.
    D3DMATRIX saved[3];
    const D3DTRANSFORMSTATETYPE transforms[3] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION};
    for (int i = 0; i < 3; ++i)
        pDevice->GetTransform(transforms[i], &saved[i]);
    // Every render state set below must be listed here, and every stage state in stageStates, or
    // the text's value stays behind in the caller's drawing.
    const D3DRENDERSTATETYPE renderStates[] = {D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND,
                                               D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC, D3DRS_ALPHAREF};
    DWORD savedRender[std::size(renderStates)];
    for (std::size_t i = 0; i < std::size(renderStates); ++i)
        pDevice->GetRenderState(renderStates[i], &savedRender[i]);
    const D3DTEXTURESTAGESTATETYPE stageStates[] = {D3DTSS_COLOROP,   D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                                    D3DTSS_ALPHAOP,   D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2,
                                                    D3DTSS_MAGFILTER, D3DTSS_MINFILTER, D3DTSS_ADDRESSU,
                                                    D3DTSS_ADDRESSV};
    DWORD savedStage[std::size(stageStates)];
    for (std::size_t i = 0; i < std::size(stageStates); ++i)
        pDevice->GetTextureStageState(0, stageStates[i], &savedStage[i]);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXMATRIX pixels = identity;
    // Maps back-buffer pixels to clip space, y downwards: at 640 by 480, (0, 0) goes to (-1, 1),
    // (320, 240) to (0, 0) and (640, 480) to (1, -1).
    pixels._11 = 2.0f / static_cast<float>(desc.Width);
    pixels._22 = -2.0f / static_cast<float>(desc.Height);
    pixels._41 = -1.0f;
    pixels._42 = 1.0f;
    pDevice->SetTransform(D3DTS_WORLD, &identity);
    pDevice->SetTransform(D3DTS_VIEW, &identity);
    pDevice->SetTransform(D3DTS_PROJECTION, &pixels);
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    pDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    pDevice->SetRenderState(D3DRS_ALPHAREF, 0);
    // Texels are white, so modulation gives the text's colour, and its alpha scales the coverage:
    // colour 0x80FF0000 at full coverage is red at alpha 0x80.
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    pDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    pDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    pDevice->SetTexture(0, pTexture);
    pDevice->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), vertices.data(),
                             sizeof(Vertex));
    // Stage 0 ends up without a texture, and the text's vertex format stays set; neither was
    // saved, so callers must set both anew before their next draw.
    pDevice->SetTexture(0, nullptr);

    for (int i = 0; i < 3; ++i)
        pDevice->SetTransform(transforms[i], &saved[i]);
    for (std::size_t i = 0; i < std::size(renderStates); ++i)
        pDevice->SetRenderState(renderStates[i], savedRender[i]);
    for (std::size_t i = 0; i < std::size(stageStates); ++i)
        pDevice->SetTextureStageState(0, stageStates[i], savedStage[i]);
    return lines * lineHeight;
}

// Success means only that a readable file was found; rendering may still fail at the first draw.
// The caller owns the one reference, and on failure *ppFont is left as it was.
HRESULT D3DXCreateFontIndirect(IDirect3DDevice8* pDevice, const LOGFONT* pLogFont, ID3DXFont** ppFont) {
    if (!pDevice || !pLogFont || !ppFont)
        return D3DERR_INVALIDCALL;
    GLFont* font = new GLFont(pDevice, *pLogFont);
    if (!font->bReady) {
        font->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *ppFont = font;
    return D3D_OK;
}
