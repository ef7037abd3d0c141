#include "platform/d3d8/GLDevice.h"

#include "platform/d3d8/GLTexture.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <tuple>

namespace {

constexpr std::size_t MAX_BATCH_VERTICES = 65536;
constexpr std::size_t STREAM_BUFFER_BYTES = 64 * 1024;

// Byte offsets of the parts of a vertex of the given format; -1 when absent.
struct VertexLayout {
    int position = -1, color = -1, texCoord = -1;
    bool bValid = false;
};

VertexLayout layoutOf(DWORD fvf) {
    VertexLayout l;
    constexpr DWORD positionMask = 0x00E;
    if ((fvf & positionMask) != D3DFVF_XYZ)
        return l;
    int offset = 12;
    l.position = 0;
    if (fvf & 0x010) // normal
        offset += 12;
    if (fvf & 0x020) // point size
        offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        l.color = offset;
        offset += 4;
    }
    if (fvf & 0x080) // specular
        offset += 4;
    if (((fvf >> 8) & 0xF) > 0)
        l.texCoord = offset;
    l.bValid = true;
    return l;
}

} // namespace

std::uint64_t GLDevice::verticesFor(D3DPRIMITIVETYPE type, UINT primitiveCount) {
    const std::uint64_t n = primitiveCount;
    switch (type) {
    case D3DPT_POINTLIST:
        return n;
    case D3DPT_LINELIST:
        return n * 2;
    case D3DPT_LINESTRIP:
        return n + 1;
    case D3DPT_TRIANGLELIST:
        return n * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return n + 2;
    default:
        return 0;
    }
}

HRESULT GLDevice::draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const BYTE* pData, UINT available,
                       UINT stride, DWORD vertexFormat) {
    if (primitiveCount == 0)
        return D3D_OK;
    VertexLayout layout = layoutOf(vertexFormat);
    if (!layout.bValid)
        return D3DERR_INVALIDCALL;
    Batch kind;
    switch (type) {
    case D3DPT_POINTLIST:
        kind = Batch::Points;
        break;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP:
        kind = Batch::Lines;
        break;
    case D3DPT_TRIANGLELIST:
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        kind = Batch::Triangles;
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    const std::uint64_t needed = verticesFor(type, primitiveCount);
    if (needed > available)
        return D3DERR_INVALIDCALL;
    if (kind != batchKind || batch.size() + static_cast<std::size_t>(primitiveCount) * 3 > MAX_BATCH_VERTICES)
        flush();
    batchKind = kind;

    auto fetch = [&](UINT i) {
        const BYTE* v = pData + static_cast<std::size_t>(i) * stride;
        StreamVertex out;
        float p[3];
        std::memcpy(p, v + layout.position, sizeof p);
        if (bWorldIdentity) {
            out.x = p[0], out.y = p[1], out.z = p[2];
        } else {
            const D3DMATRIX& m = world;
            float x = p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + m._41;
            float y = p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + m._42;
            float z = p[0] * m._13 + p[1] * m._23 + p[2] * m._33 + m._43;
            float w = p[0] * m._14 + p[1] * m._24 + p[2] * m._34 + m._44;
            if (w != 1.0f && w != 0.0f)
                x /= w, y /= w, z /= w;
            out.x = x, out.y = y, out.z = z;
        }
        out.color = 0xFFFFFFFFu;
        if (layout.color >= 0) {
            std::memcpy(&out.color, v + layout.color, 4);
            bBatchOpaqueColours = bBatchOpaqueColours && (out.color >> 24) == 0xFF;
        }
        out.u = out.v = 0.0f;
        if (layout.texCoord >= 0) {
            std::memcpy(&out.u, v + layout.texCoord, 4);
            std::memcpy(&out.v, v + layout.texCoord + 4, 4);
        }
        batch.push_back(out);
    };

    std::size_t firstNew = batch.size();
    switch (type) {
    case D3DPT_LINESTRIP:
        for (UINT i = 0; i < primitiveCount; ++i) {
            fetch(i);
            fetch(i + 1);
        }
        break;
    case D3DPT_TRIANGLESTRIP:
        for (UINT i = 0; i < primitiveCount; ++i) {
            fetch(i);
            fetch(i + 1);
            fetch(i + 2);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        for (UINT i = 0; i < primitiveCount; ++i) {
            fetch(0);
            fetch(i + 1);
            fetch(i + 2);
        }
        break;
    default:
        for (UINT i = 0; i < needed; ++i)
            fetch(i);
        break;
    }
    if (kind == Batch::Triangles && bBatchTexelExact && pStageTexture)
        for (std::size_t i = firstNew; i + 3 <= batch.size(); i += 3)
            if (!texelExact(&batch[i])) {
                bBatchTexelExact = false;
                break;
            }
    return D3D_OK;
}

namespace {

// Whether t = sign * s + c with c - 1/2 a whole number, the same sign and c
// for all three vertices, for one sign or the other: then t sits on a texel
// centre wherever s sits on a pixel centre. The tolerance is far below the
// 1/256 texel to which the rasteriser rounds its filter weights.
bool centresMatch(const double* t, const double* s) {
    constexpr double EPSILON = 1.0 / 4096;
    for (double sign : {1.0, -1.0}) {
        double k = std::floor(t[0] - sign * s[0]);
        bool bMatch = true;
        for (int i = 0; i < 3 && bMatch; ++i)
            bMatch = std::fabs(t[i] - sign * s[i] - 0.5 - k) <= EPSILON;
        if (bMatch)
            return true;
    }
    return false;
}

} // namespace

bool GLDevice::texelExact(const StreamVertex* v) const {
    const float* m = viewProjection;
    double x0 = v[0].x, y0 = v[0].y, z0 = v[0].z;
    double w = x0 * m[3] + y0 * m[7] + z0 * m[11] + m[15];
    // Behind the eye, or not finite: leave it to the filter.
    if (!(w > 0) || !std::isfinite(w))
        return false;
    double halfWidth = params.BackBufferWidth / 2.0, halfHeight = params.BackBufferHeight / 2.0;
    double toPixelX = halfWidth / w, toPixelY = halfHeight / w;
    double texW = pStageTexture->width, texH = pStageTexture->height;
    double sx[3], sy[3], tu[3], tv[3];
    for (int i = 0; i < 3; ++i) {
        double x = v[i].x, y = v[i].y, z = v[i].z;
        // A depth that varies over the triangle bends the texture mapping.
        if (i > 0 && x * m[3] + y * m[7] + z * m[11] + m[15] != w)
            return false;
        double cx = x * m[0] + y * m[4] + z * m[8] + m[12];
        double cy = x * m[1] + y * m[5] + z * m[9] + m[13];
        // Pixel centres lie on whole numbers here.
        sx[i] = cx * toPixelX + halfWidth;
        sy[i] = halfHeight - cy * toPixelY;
        tu[i] = v[i].u * texW;
        tv[i] = v[i].v * texH;
    }
    // (Not finite values fail the comparisons.)
    return centresMatch(tu, sx) && centresMatch(tv, sy);
}

bool GLDevice::filtersBlend() const {
    const DWORD* ts = stageStates[0];
    return filterMode(ts[D3DTSS_MAGFILTER]) == GL_LINEAR || filterMode(ts[D3DTSS_MINFILTER]) == GL_LINEAR;
}

void GLDevice::applyFilters() {
    const DWORD* ts = stageStates[0];
    int mag = filterMode(ts[D3DTSS_MAGFILTER]), min = filterMode(ts[D3DTSS_MINFILTER]);
    if (batchKind == Batch::Triangles && bBatchTexelExact)
        mag = min = GL_NEAREST;
    if (mag != samplerMag) {
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag);
        samplerMag = mag;
    }
    if (min != samplerMin) {
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min);
        samplerMin = min;
    }
}

namespace {

// The texel indices that samples between texture coordinates lo and hi (in
// texels) read along one axis: both neighbours of each sample's texel centre
// when filtering blends, the texel under it otherwise, and, for a batch whose
// samples sit on texel centres, only the texels whose centres lie inside.
// The margins cover the rasteriser's rounding at a batch's edges.
GLTexture::Reach reachOf(double lo, double hi, bool bLinear, bool bCentred, bool bWrap) {
    constexpr double MARGIN = 1.0 / 64;
    GLTexture::Reach r;
    r.bWrap = bWrap;
    if (bLinear) {
        r.first = static_cast<long long>(std::floor(lo - 0.5 - MARGIN));
        r.last = static_cast<long long>(std::floor(hi - 0.5 + MARGIN)) + 1;
    } else if (bCentred) {
        r.first = static_cast<long long>(std::floor(lo + 0.25));
        r.last = static_cast<long long>(std::floor(hi - 0.25));
    } else {
        r.first = static_cast<long long>(std::floor(lo - MARGIN));
        r.last = static_cast<long long>(std::floor(hi + MARGIN));
    }
    return r;
}

} // namespace

void GLDevice::findReach() {
    GLTexture* t = pStageTexture;
    float uLow = 0, uHigh = 0, vLow = 0, vHigh = 0;
    bool bFinite = true;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const StreamVertex& p = batch[i];
        if (!std::isfinite(p.u) || !std::isfinite(p.v)) {
            bFinite = false;
            break;
        }
        uLow = i ? std::min(uLow, p.u) : p.u;
        uHigh = i ? std::max(uHigh, p.u) : p.u;
        vLow = i ? std::min(vLow, p.v) : p.v;
        vHigh = i ? std::max(vHigh, p.v) : p.v;
    }
    // Far outside the texture (or not finite), a batch reads the whole of it.
    constexpr double FAR = 1 << 20;
    if (!bFinite || std::fabs(uLow) > FAR || std::fabs(uHigh) > FAR || std::fabs(vLow) > FAR ||
        std::fabs(vHigh) > FAR) {
        reachX = reachY = {-2, 0, false};
        return;
    }
    const DWORD* ts = stageStates[0];
    const bool bLinear = samplerMag == GL_LINEAR || samplerMin == GL_LINEAR;
    const bool bCentred = batchKind == Batch::Triangles && bBatchTexelExact && filtersBlend();
    const double w = t->width, h = t->height;
    reachX = reachOf(uLow * w, uHigh * w, bLinear, bCentred, addressMode(ts[D3DTSS_ADDRESSU]) == GL_REPEAT);
    reachY = reachOf(vLow * h, vHigh * h, bLinear, bCentred, addressMode(ts[D3DTSS_ADDRESSV]) == GL_REPEAT);
}

void GLDevice::mapOntoStore() {
    GLTexture* t = pStageTexture;
    t->holdReach(reachX, reachY);
    // Powers of two: the products are exact, and the rasteriser's texel
    // coordinates on the store are the ones it would compute on the whole.
    const float su = t->uScale(), sv = t->vScale();
    if (su != 1.0f || sv != 1.0f)
        for (StreamVertex& p : batch) {
            p.u *= su;
            p.v *= sv;
        }
}

void GLDevice::stateChanging() {
    if (!batch.empty())
        flush();
    bStateDirty = true;
}

void GLDevice::flush() {
    if (batch.empty())
        return;
    makeCurrent();
    if (pStageTexture) {
        // A texture whose device went away joins the device that draws it.
        if (!pStageTexture->pDevice) {
            pStageTexture->pDevice = this;
            addTexture(pStageTexture);
        }
        applyFilters();
        findReach();
    }
    // The state depends on these facts of the batch only where they matter
    // to it; it is applied again when one of those changes.
    bBatchOpaque = fragmentsOpaque();
    bBatchOneToOne = batchOneToOne();
    if ((bOpaqueMatters && bBatchOpaque != bStateOpaque) ||
        (bOneToOneMatters && bBatchOneToOne != bStateOneToOne))
        bStateDirty = true;
    if (bStateDirty)
        applyState();
    applyBlend();
    // The bare program on an opaque batch copies texels (a blended one is a
    // sprite, which the same program draws on the general path).
    const bool bCopyBatch =
        bOneToOneMatters && bBatchOneToOne && (!renderStates[D3DRS_ALPHABLENDENABLE] || bBatchOpaque);
    if (bCopyBatch)
        turnAlike();
    if (clearTexelsVanish()) {
        cutClearParts();
        if (batch.empty()) {
            endBatch();
            return;
        }
    }
    if (pStageTexture) {
        // The store is made (at the size its texels need) before the batch
        // is scaled onto it; holding the batch's reach keeps the same name.
        pStageTexture->glTexture();
        mapOntoStore();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, pStageTexture->glTexture());
        pStageTexture->markDrawn(frameSerial);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    std::size_t bytes = batch.size() * sizeof(StreamVertex);
    // Each batch takes the next free part of the stream buffer; a full buffer
    // is orphaned, so the driver never waits for a draw that still reads the
    // old store. A frame's batches fill a few tens of kilobytes: a buffer of
    // that order is orphaned every few frames, and one made larger for a
    // large batch shrinks back with the next.
    if (vboUsed + bytes > vboCapacity) {
        vboCapacity = std::max(bytes, STREAM_BUFFER_BYTES);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity), nullptr, GL_STREAM_DRAW);
        vboUsed = 0;
    }
    void* target =
        glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(vboUsed), static_cast<GLsizeiptr>(bytes),
                         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (target) {
        std::memcpy(target, batch.data(), bytes);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(vboUsed), static_cast<GLsizeiptr>(bytes),
                        batch.data());
    }
    const GLint first = static_cast<GLint>(vboUsed / sizeof(StreamVertex));
    vboUsed += bytes;
    GLenum mode = batchKind == Batch::Points  ? GL_POINTS
                  : batchKind == Batch::Lines ? GL_LINES
                                              : GL_TRIANGLES;
    // The software rasteriser takes its fast path for a tile only when all
    // it was given for that tile since its work was last sent on can take
    // it: one sprite over the copied sky would send the whole sky of its tile
    // down the general path. The first batch after copies that is not one
    // therefore sends the copies on first.
    if (bCopiesUnsent && !bCopyBatch) {
        glFlush();
        bCopiesUnsent = false;
    }
    bCopiesUnsent = bCopiesUnsent || bCopyBatch;
    glDrawArrays(mode, first, static_cast<GLsizei>(batch.size()));
    endBatch();
}

void GLDevice::endBatch() {
    batch.clear();
    bBatchTexelExact = true;
    bBatchOpaqueColours = true;
}

bool GLDevice::fragmentsOpaque() const {
    const DWORD* ts = stageStates[0];
    const DWORD* rs = renderStates;
    // Full alpha from one argument, as the program reads it.
    auto opaque = [&](DWORD a) {
        if (a & (D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE))
            return false;
        switch (a & 15) {
        case D3DTA_TEXTURE:
            return pStageTexture && pStageTexture->opaqueWithin(reachX, reachY);
        case D3DTA_TFACTOR:
            return (rs[D3DRS_TEXTUREFACTOR] >> 24) == 0xFF;
        case 4:
            return false; // zero
        default:
            return bBatchOpaqueColours; // diffuse
        }
    };
    if (pStageTexture) {
        // Texels from beyond the edge take the border colour.
        int wrapS = addressMode(ts[D3DTSS_ADDRESSU]), wrapT = addressMode(ts[D3DTSS_ADDRESSV]);
        if ((wrapS == GL_CLAMP_TO_BORDER || wrapT == GL_CLAMP_TO_BORDER) &&
            (ts[D3DTSS_BORDERCOLOR] >> 24) != 0xFF)
            return false;
    }
    DWORD op = ts[D3DTSS_ALPHAOP], arg1 = ts[D3DTSS_ALPHAARG1], arg2 = ts[D3DTSS_ALPHAARG2];
    if (op == D3DTOP_DISABLE)
        return bBatchOpaqueColours;
    if (!pStageTexture)
        return opaque(arg2);
    switch (op) {
    case D3DTOP_SELECTARG1:
        return opaque(arg1);
    case D3DTOP_SELECTARG2:
        return opaque(arg2);
    case D3DTOP_MODULATE:
        return opaque(arg1) && opaque(arg2);
    default:
        return false;
    }
}

bool GLDevice::batchOneToOne() const {
    const DWORD* rs = renderStates;
    if (batchKind != Batch::Triangles || !pStageTexture || !bBatchTexelExact ||
        (rs[D3DRS_COLORWRITEENABLE] & 0xF) != 0xF)
        return false;
    return !rs[D3DRS_ALPHABLENDENABLE] ||
           (rs[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA && rs[D3DRS_DESTBLEND] == D3DBLEND_INVSRCALPHA);
}

void GLDevice::turnAlike() {
    auto turn = [](const StreamVertex* t) {
        double cross = (static_cast<double>(t[1].x) - t[0].x) * (static_cast<double>(t[2].y) - t[0].y) -
                       (static_cast<double>(t[1].y) - t[0].y) * (static_cast<double>(t[2].x) - t[0].x);
        return cross > 0 ? 1 : cross < 0 ? -1 : 0;
    };
    if (batch.size() < 6)
        return;
    const int first = turn(batch.data());
    for (std::size_t i = 3; i + 3 <= batch.size(); i += 3)
        if (turn(&batch[i]) == -first)
            std::swap(batch[i], batch[i + 1]);
}

bool GLDevice::clearTexelsVanish() const {
    const DWORD* rs = renderStates;
    const DWORD* ts = stageStates[0];
    if (batchKind != Batch::Triangles || !pStageTexture || !bBatchTexelExact || sent.blend != 1 ||
        rs[D3DRS_SRCBLEND] != D3DBLEND_SRCALPHA ||
        (rs[D3DRS_DESTBLEND] != D3DBLEND_INVSRCALPHA && rs[D3DRS_DESTBLEND] != D3DBLEND_ONE))
        return false;
    const DWORD arg1 = ts[D3DTSS_ALPHAARG1], arg2 = ts[D3DTSS_ALPHAARG2];
    switch (ts[D3DTSS_ALPHAOP]) {
    case D3DTOP_SELECTARG1:
        return arg1 == D3DTA_TEXTURE;
    case D3DTOP_SELECTARG2:
        return arg2 == D3DTA_TEXTURE;
    case D3DTOP_MODULATE:
    case D3DTOP_MODULATE2X:
    case D3DTOP_MODULATE4X:
        return arg1 == D3DTA_TEXTURE || arg2 == D3DTA_TEXTURE;
    default:
        return false;
    }
}

namespace {

enum class Cut { NotARectangle, Clear, Kept };

// The sides of a rectangle along one axis: its two coordinates, the texture
// coordinate at each, and their place in texels.
struct Sides {
    float at[2];
    float tex[2] = {0, 0};
    bool bTex[2] = {false, false};
};

// Which side of s the coordinate is: 0, 1, or -1 for neither.
int sideOf(const Sides& s, float c) {
    return c == s.at[0] ? 0 : c == s.at[1] ? 1 : -1;
}

// The texel indices whose centres lie in the rectangle along one axis (the
// reach of a batch whose samples sit on texel centres), and whether they lie
// inside the texture.
bool texelsOf(const Sides& s, double size, long long& first, long long& last) {
    double a = s.tex[0] * size, b = s.tex[1] * size;
    double lo = std::min(a, b), hi = std::max(a, b);
    if (!(lo >= 0) || !(hi <= size))
        return false;
    GLTexture::Reach r = reachOf(lo, hi, false, true, false);
    first = r.first;
    last = r.last;
    return first <= last;
}

// Moves the sides of s, which reach texels first to last, inward to the
// texel edges visibleFirst and visibleEnd where those lie inside, keeping the
// mapping from coordinate to texel.
void cutSides(Sides& s, double size, long long first, long long last, long long visibleFirst,
              long long visibleEnd) {
    const double a = s.tex[0] * size, b = s.tex[1] * size;
    const bool bRising = a < b;
    double lo = bRising ? a : b, hi = bRising ? b : a;
    const bool bCutLo = visibleFirst > first, bCutHi = visibleEnd < last + 1;
    if (bCutLo)
        lo = static_cast<double>(visibleFirst);
    if (bCutHi)
        hi = static_cast<double>(visibleEnd);
    const double perTexel = (static_cast<double>(s.at[1]) - s.at[0]) / (b - a);
    const double newA = bRising ? lo : hi, newB = bRising ? hi : lo;
    const bool bCutA = bRising ? bCutLo : bCutHi, bCutB = bRising ? bCutHi : bCutLo;
    const float at0 = s.at[0];
    if (bCutA) {
        s.at[0] = static_cast<float>(at0 + (newA - a) * perTexel);
        s.tex[0] = static_cast<float>(newA / size);
    }
    if (bCutB) {
        s.at[1] = static_cast<float>(at0 + (newB - a) * perTexel);
        s.tex[1] = static_cast<float>(newB / size);
    }
}

// Two triangles of six vertices that make one axis-aligned rectangle of one
// colour and depth, each axis of its texture mapped along one of its own,
// cut down to the part of it whose texels the texture does not know to be
// clear.
template <class Vertex> Cut cutToVisible(Vertex* v, const GLTexture& texture) {
    Sides x{{v[0].x, v[0].x}}, y{{v[0].y, v[0].y}};
    for (int k = 1; k < 6; ++k) {
        x.at[0] = std::min(x.at[0], v[k].x), x.at[1] = std::max(x.at[1], v[k].x);
        y.at[0] = std::min(y.at[0], v[k].y), y.at[1] = std::max(y.at[1], v[k].y);
    }
    if (!(x.at[0] < x.at[1]) || !(y.at[0] < y.at[1]))
        return Cut::NotARectangle;
    unsigned corners[2] = {0, 0};
    for (int k = 0; k < 6; ++k) {
        int sx = sideOf(x, v[k].x), sy = sideOf(y, v[k].y);
        if (sx < 0 || sy < 0 || v[k].color != v[0].color || v[k].z != v[0].z)
            return Cut::NotARectangle;
        for (auto [s, side, t] : {std::tuple{&x, sx, v[k].u}, std::tuple{&y, sy, v[k].v}}) {
            if (s->bTex[side] && s->tex[side] != t)
                return Cut::NotARectangle;
            s->tex[side] = t;
            s->bTex[side] = true;
        }
        corners[k / 3] |= 1u << (sx | sy << 1);
    }
    // Each triangle leaves out one corner, the two opposite ones.
    const unsigned outA = ~corners[0] & 15u, outB = ~corners[1] & 15u;
    if (std::popcount(outA) != 1 || std::popcount(outB) != 1 || ((outA | outB) != 9u && (outA | outB) != 6u))
        return Cut::NotARectangle;
    long long xFirst, xLast, yFirst, yLast;
    const double w = texture.width, h = texture.height;
    if (!texelsOf(x, w, xFirst, xLast) || !texelsOf(y, h, yFirst, yLast))
        return Cut::NotARectangle;
    const RECT reach{static_cast<LONG>(xFirst), static_cast<LONG>(yFirst), static_cast<LONG>(xLast + 1),
                     static_cast<LONG>(yLast + 1)};
    const RECT visible = texture.visibleWithin(reach);
    if (visible.left >= visible.right || visible.top >= visible.bottom)
        return Cut::Clear;
    if (visible.left == reach.left && visible.top == reach.top && visible.right == reach.right &&
        visible.bottom == reach.bottom)
        return Cut::Kept;
    const Sides oldX = x, oldY = y;
    cutSides(x, w, xFirst, xLast, visible.left, visible.right);
    cutSides(y, h, yFirst, yLast, visible.top, visible.bottom);
    for (int k = 0; k < 6; ++k) {
        int sx = sideOf(oldX, v[k].x), sy = sideOf(oldY, v[k].y);
        v[k].x = x.at[sx], v[k].u = x.tex[sx];
        v[k].y = y.at[sy], v[k].v = y.tex[sy];
    }
    return Cut::Kept;
}

} // namespace

void GLDevice::cutClearParts() {
    std::size_t out = 0, i = 0;
    while (i + 3 <= batch.size()) {
        std::size_t n = 3;
        if (i + 6 <= batch.size()) {
            Cut cut = cutToVisible(&batch[i], *pStageTexture);
            if (cut != Cut::NotARectangle)
                n = 6;
            if (cut == Cut::Clear) {
                i += n;
                continue;
            }
        }
        if (out != i)
            std::copy(batch.begin() + static_cast<std::ptrdiff_t>(i),
                      batch.begin() + static_cast<std::ptrdiff_t>(i + n),
                      batch.begin() + static_cast<std::ptrdiff_t>(out));
        out += n;
        i += n;
    }
    batch.resize(out);
}

void GLDevice::applyBlend() {
    const DWORD* rs = renderStates;
    int blend = rs[D3DRS_ALPHABLENDENABLE] ? 1 : 0;
    // Source-alpha blending of fragments of full alpha writes their own
    // colours exactly, and the rasteriser need not read the target for them.
    if (blend && batchKind == Batch::Triangles && rs[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA &&
        rs[D3DRS_DESTBLEND] == D3DBLEND_INVSRCALPHA && bBatchOpaque)
        blend = 0;
    if (blend != sent.blend) {
        if (blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        sent.blend = blend;
    }
}
