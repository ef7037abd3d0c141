/*
 * Supplies the base behaviour of a centred rectangle: its anchor offset, its hit test, identity
 * space mappings and a one-off draw through a temporary renderable.
 */
#include "engine/media/drawing/Skin.h"

#include "engine/media/drawing/Renderable.h"

QEL_REGISTER_CLASS(Skin, QelBase, classFactory<Skin>)

namespace {

// Anchor code -> origin as multiples of (w/2, h/2).
struct Anchor {
    // Multiplying by half the size gives the anchor point in skin space, where y points up, so the
    // top row has fy = 1.
    int code;
    float fx;
    float fy;
};

constexpr Anchor ANCHORS[] = {
    {0, 0, 0},  {1, -1, -1}, {2, 0, -1}, {3, 1, -1}, {4, -1, 0},
    {5, 0, 0},  {6, 1, 0},   {7, -1, 1}, {8, 0, 1},  {9, 1, 1},
};

} // namespace

Skin::Skin() = default;
Skin::~Skin() = default;

QelBase* Skin::create() { return new Skin(); }

void Skin::applyOrigin(D3DXMATRIX& matrix) {
    matrix._41 -= origin.x;
    matrix._42 -= origin.y;
    matrix._43 -= origin.z;
}

bool Skin::isPointInside(D3DXVECTOR3 p) {
    // The half-open ranges give a point on the edge between two adjoining skins to one of them.
    return -width / 2 <= p.x && p.x < width / 2 && -height / 2 <= p.y && p.y < height / 2;
}

void Skin::draw(Renderable*) {}

D3DXVECTOR3 Skin::getHalfExtents() { return {width / 2, height / 2, 0}; }

D3DXVECTOR3& Skin::skin2local(D3DXVECTOR3& out, const D3DXVECTOR3& in) {
    out = in;
    return out;
}
// The qualified call bypasses overrides: a subclass that changes skin2local must override these
// mappings too.
D3DXVECTOR3& Skin::local2skin(D3DXVECTOR3& out, const D3DXVECTOR3& in) { return Skin::skin2local(out, in); }
D3DXVECTOR3& Skin::skin2localAux(D3DXVECTOR3& out, const D3DXVECTOR3& in) { return Skin::skin2local(out, in); }
D3DXVECTOR3& Skin::local2skinAux(D3DXVECTOR3& out, const D3DXVECTOR3& in) { return Skin::skin2local(out, in); }

void Skin::setAlignment(int code) {
    for (const Anchor& a : ANCHORS)
        if (a.code == code) {
            // For 100 x 40, code 7 gives (-50, 20), the top left corner. A later resize does not
            // move the origin.
            origin = {a.fx * width / 2, a.fy * height / 2, 0};
            return;
        }
}

void Skin::drawAt(Skin* skin, float x, float y, float z, UColor colour) {
    Renderable* r = new Renderable();
    // Must precede updateVisuals so that calcBounds is skipped as well.
    r->bSkipVisibility = true;
    if (skin)
        r->pSkin = skin;
    r->position = {x, y, z};
    r->updateVisuals();
    r->color = colour;
    r->render();
    // bOwnsSkin was left unset, so the skin survives.
    r->destroy();
}
