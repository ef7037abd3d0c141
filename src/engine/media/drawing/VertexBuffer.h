#pragma once
// A small array of vertices kept twice: pVertexData in ordinary memory, which
// the owner edits directly and then uploads, and a device vertex buffer in
// the managed pool (it survives a device reset) that draws read. Each draw is
// one DrawPrimitive with the buffer's texture, colour rule and primitive type.
//
// A buffer is empty (vertices 0, both copies null) or holds vertices > 0 with
// both copies allocated. Skins embed one; other users make temporary ones.
// It is an engine object but normally not placed in the tree. Main thread
// only; needs qel->pQelGraphics with a device for anything but the empty state.
#include "engine/core/objects/QelBase.h"
#include "engine/media/drawing/Vertex.h"
#include "platform/d3d8/D3D8.h"

#include <cstdint>

class Texture;

// Primitive types of VertexBuffer::draw.
constexpr int PRIMITIVE_POINTLIST = 0;
constexpr int PRIMITIVE_LINELIST = 1;
constexpr int PRIMITIVE_LINESTRIP = 2;
constexpr int PRIMITIVE_TRIANGLELIST = 3;
constexpr int PRIMITIVE_TRIANGLESTRIP = 4;
constexpr int PRIMITIVE_TRIANGLEFAN = 5;

class VertexBuffer : public QelBase {
public:
    explicit VertexBuffer(int count = 0);
    ~VertexBuffer() override;
    const ClassInfo* getClassInfo() const override;
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    // The factory: an empty buffer.
    static QelBase* create();

    // Changes the number of vertices; the contents are lost (same count: kept).
    void setSize(int count);
    // (Re)creates the device buffer for the current count; a refusal is fatal.
    void createDXobject();
    // Copies the memory copy to the device and counts one buffer write. A
    // refused lock skips the upload silently.
    void upload();
    // Gives every vertex the colour and uploads; without bForce an unchanged
    // colour costs nothing, and with texture-factor support only vertex 0
    // changes (the draw passes it as the texture factor).
    void setColor(UColor colour, bool bForce);
    // Draws count vertices from first as primitives of type (0..5; another
    // type is fatal); count < 0 means all from first to the end. A range
    // outside the buffer draws and counts nothing. With a texture, the
    // debug overlay and outline bits of qel->debugLevel repeat the draw.
    void draw(Texture* texture, int type, int first, int count);

    Vertex* pVertexData = nullptr;
    std::int32_t vertices = 0;
    IDirect3DVertexBuffer8* dxVBuffer = nullptr;

private:
    void release();
    // The untextured part of draw shared with FloatRect::fill.
    friend struct FloatRect;
    void drawPrimitives(int type, int first, int count);
};
