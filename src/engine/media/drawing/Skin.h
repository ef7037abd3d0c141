#pragma once
// The geometry of a renderable: a width x height rectangle centred on its own
// (0, 0) in skin space (x right, y up), an anchor offset (origin) and a
// vertex buffer of its own. Renderables point at a skin and usually share it;
// a texture owns the skins it makes. The base draws nothing; Quad and
// MosaicSkin (and the front end's frames) override draw. Main thread only.
#include "engine/core/objects/QelBase.h"
#include "engine/core/objects/UColor.h"
#include "engine/media/drawing/VertexBuffer.h"
#include "platform/d3d8/D3DXMath.h"

class Renderable;

class Skin : public QelBase {
public:
    Skin();
    ~Skin() override;
    const ClassInfo* getClassInfo() const override;
    static QelBase* create();

    // Subtracts origin from the matrix's translation row.
    virtual void applyOrigin(D3DXMATRIX& matrix);
    // -width/2 <= x < width/2 and -height/2 <= y < height/2; z is ignored.
    virtual bool isPointInside(D3DXVECTOR3 point);
    // Draws the skin for the renderable; nothing here.
    virtual void draw(Renderable* renderable);
    // (width/2, height/2, 0).
    virtual D3DXVECTOR3 getHalfExtents();
    // Maps between the renderable's space and skin space: the identity.
    virtual D3DXVECTOR3& skin2local(D3DXVECTOR3& out, const D3DXVECTOR3& in);
    virtual D3DXVECTOR3& local2skin(D3DXVECTOR3& out, const D3DXVECTOR3& in);
    virtual D3DXVECTOR3& skin2localAux(D3DXVECTOR3& out, const D3DXVECTOR3& in);
    virtual D3DXVECTOR3& local2skinAux(D3DXVECTOR3& out, const D3DXVECTOR3& in);

    // Sets origin from the current size by a numeric-keypad code (7 8 9 top
    // row, 1 2 3 bottom row, 0 and 5 the centre); other codes change nothing.
    void setAlignment(int code);
    // Draws skin (may be null) once at the position in the colour through a
    // temporary renderable that skips culling.
    static void drawAt(Skin* skin, float x, float y, float z, UColor colour);

    D3DXVECTOR3 origin{0, 0, 0};
    VertexBuffer vertices;
    float width = 0;
    float height = 0;
};
