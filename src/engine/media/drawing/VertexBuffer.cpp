/*
 * Keeps vertices in ordinary memory and in a Direct3D buffer, and draws from the second copy.
 * Edits to pVertexData show only after upload(), except that with texture-factor support draw()
 * reads the colour of vertex 0 straight from memory. setSize() drops and remakes both copies
 * together. draw() checks the range, selects the texture and sets the blend state, then leaves the
 * device call to drawPrimitives().
 */
#include "engine/media/drawing/VertexBuffer.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/graphics/QelGraphics.h"

#include <cstring>

QEL_REGISTER_CLASS(VertexBuffer, QelBase, classFactory<VertexBuffer>)

namespace {

struct PrimitiveRow {
    D3DPRIMITIVETYPE type;
    // primitives = vertices / divisor - subtract
    int divisor;
    // Strips and fans share vertices: 4 vertices make 4 / 1 - 2 = 2 triangles as a strip, while a
    // list needs 6 for 6 / 3 - 0 = 2.
    int subtract;
};

// Indexed by the PRIMITIVE_ constants, so the rows must keep their order, 0 to 5.
constexpr PrimitiveRow PRIMITIVES[] = {
    {D3DPT_POINTLIST, 1, 0},     {D3DPT_LINELIST, 2, 0},      {D3DPT_LINESTRIP, 1, 1},
    {D3DPT_TRIANGLELIST, 3, 0},  {D3DPT_TRIANGLESTRIP, 1, 2}, {D3DPT_TRIANGLEFAN, 1, 2},
};

IDirect3DDevice8* device() { return qel && qel->pQelGraphics ? qel->pQelGraphics->dxDevice : nullptr; }

} // namespace

VertexBuffer::VertexBuffer(int count) { setSize(count); }

VertexBuffer::~VertexBuffer() { release(); }

QelBase* VertexBuffer::create() { return new VertexBuffer(0); }

void VertexBuffer::release() {
    if (dxVBuffer)
        dxVBuffer->Release();
    dxVBuffer = nullptr;
    delete[] pVertexData;
    pVertexData = nullptr;
}

void VertexBuffer::setSize(int count) {
    if (count == vertices)
        return;
    release();
    // The count must be set before createDXobject(), which sizes the device buffer from it.
    vertices = count;
    if (count > 0) {
        pVertexData = new Vertex[static_cast<std::size_t>(count)];
        createDXobject();
    }
}

void VertexBuffer::createDXobject() {
    if (dxVBuffer)
        dxVBuffer->Release();
    dxVBuffer = nullptr;
    IDirect3DDevice8* d = device();
    // A missing device is turned into an error result, so it ends in the same fatal report as a
    // refused buffer.
    HRESULT hr = d ? d->CreateVertexBuffer(static_cast<UINT>(vertices) * sizeof(Vertex), D3DUSAGE_WRITEONLY,
                                           D3DFVF_QELVERTEX, D3DPOOL_MANAGED, &dxVBuffer)
                   : D3DERR_INVALIDCALL;
    if (FAILED(hr))
        QEL_STATEMENT_FAILED(ErrorManager::hresultString(hr),
                             "qel->pQelGraphics->dxDevice->CreateVertexBuffer( vertices*sizeof(Vertex), "
                             "D3DUSAGE_WRITEONLY, D3DFVF_QELVERTEX, D3DPOOL_MANAGED, &dxVBuffer )",
                             "VertexBuffer::createDXobject");
}

void VertexBuffer::upload() {
    if (vertices <= 0 || !dxVBuffer)
        return;
    BYTE* data = nullptr;
    if (FAILED(dxVBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD)))
        return;
    std::memcpy(data, pVertexData, static_cast<std::size_t>(vertices) * sizeof(Vertex));
    dxVBuffer->Unlock();
    ++qel->vbufferWriteCount;
}

void VertexBuffer::setColor(UColor colour, bool bForce) {
    // No caller colours an empty buffer; it is left alone.
    if (vertices <= 0)
        return;
    if (!bForce) {
        // No upload is needed here: draw() passes this colour to the device as the texture factor.
        if (qel->pQelGraphics && qel->pQelGraphics->bTFACTORSupport) {
            pVertexData[0].color = colour;
            return;
        }
        // Vertex 0 stands for the whole buffer in this test; a buffer with mixed colours needs
        // bForce to become uniform.
        if (pVertexData[0].color == colour)
            return;
    }
    for (int i = 0; i < vertices; ++i)
        pVertexData[i].color = colour;
    upload();
}

void VertexBuffer::drawPrimitives(int type, int first, int count) {
    if (type < 0 || type >= static_cast<int>(std::size(PRIMITIVES)))
        QEL_ERROR(format("Unknown primitive type %d", type), "VertexBuffer::draw");
    const PrimitiveRow& row = PRIMITIVES[type];
    // Spare vertices are dropped by the integer division: 5 in a triangle list give 1 triangle. A
    // strip of 2 gives 0, and nothing is drawn.
    int primitives = count / row.divisor - row.subtract;
    IDirect3DDevice8* d = device();
    if (!d || primitives <= 0)
        return;
    d->SetStreamSource(0, dxVBuffer, sizeof(Vertex));
    d->DrawPrimitive(row.type, static_cast<UINT>(first), static_cast<UINT>(primitives));
}

void VertexBuffer::draw(Texture* texture, int type, int first, int count) {
    if (vertices <= 0)
        return;
    // With 10 vertices and first 4, a negative count becomes 6. The range test below subtracts
    // instead of adding first and count, so a huge count cannot overflow it.
    if (count < 0)
        count = vertices - first;
    // A range outside the buffer would make the device read past its end.
    if (first < 0 || first > vertices || count > vertices - first)
        return;
    if (type < 0 || type >= static_cast<int>(std::size(PRIMITIVES)))
        QEL_ERROR(format("Unknown primitive type %d", type), "VertexBuffer::draw");
    qel->vertexCount += count;
    IDirect3DDevice8* d = device();
    QelGraphics* g = qel->pQelGraphics;
    if (texture) {
        texture->select();
        if (!texture->bAlpha && d)
            d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    } else if (d) {
        d->SetTexture(0, nullptr);
    }
    if (d && g && !g->bCaptureAlpha && g->bTFACTORSupport)
        d->SetRenderState(D3DRS_TEXTUREFACTOR, pVertexData[0].color);
    drawPrimitives(type, first, count);
    if (!texture)
        return;
    // Blending comes back on before the debug passes, whose overlay is translucent.
    if (!texture->bAlpha && d)
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // The nested draws pass no texture, so they return before reaching this point and cannot
    // recurse further. They do add to qel->vertexCount.
    if (qel->debugLevel & RENDER_DEBUG_OVERLAY) {
        setColor(0x40FFFFFFu, true);
        draw(nullptr, PRIMITIVE_TRIANGLESTRIP, first, count);
        setColor(0xFFFFFFFFu, true);
    }
    if (qel->debugLevel & RENDER_DEBUG_OUTLINE)
        draw(nullptr, PRIMITIVE_LINESTRIP, first, count);
}
