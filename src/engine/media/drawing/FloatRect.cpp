/*
 * Draws a flat rectangle as one untextured strip of four vertices, with the colour in the vertices
 * and, where the graphics service's flags call for it, in the device's texture factor too.
 */
#include "engine/media/drawing/FloatRect.h"

#include "engine/core/engine/Qel.h"
#include "engine/media/drawing/VertexBuffer.h"
#include "engine/media/graphics/QelGraphics.h"

void FloatRect::fill(UColor colour) const {
    VertexBuffer buffer(4);
    buffer.pVertexData[0].set(x1, y1, 0, colour, 0, 0);
    buffer.pVertexData[1].set(x2, y1, 0, colour, 0, 0);
    buffer.pVertexData[2].set(x1, y2, 0, colour, 0, 0);
    buffer.pVertexData[3].set(x2, y2, 0, colour, 0, 0);
    buffer.upload();
    QelGraphics* g = qel->pQelGraphics;
    g->resetWorldTransform();
    qel->vertexCount += 4;
    if (IDirect3DDevice8* d = g->dxDevice) {
        // Otherwise the last texture bound would still apply to the fill.
        d->SetTexture(0, nullptr);
        if (!g->bCaptureAlpha && g->bTFACTORSupport)
            d->SetRenderState(D3DRS_TEXTUREFACTOR, colour);
    }
    buffer.drawPrimitives(PRIMITIVE_TRIANGLESTRIP, 0, 4);
}
