/*
 * Places, culls, picks and draws scene objects. The setters write their field and end in
 * updateVisuals, where calcXform builds the world matrix and calcBounds then derives the bounding
 * circle from it, so that order matters. The bounds tests, collide, hitTest and render work from
 * these stored values and do not rebuild them. Drawing runs from render through updateVisibility
 * and setColorOps to the skin, with the shared debug level in qel changed for the length of one
 * draw and then put back.
 */
#include "engine/media/drawing/Renderable.h"

#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/focus/FocusRouter.h"
#include "engine/core/net/Packet.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/properties/Property.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyFloat.h"
#include "engine/core/properties/PropertyPointer.h"
#include "engine/core/properties/PropertyUColor.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/media/drawing/Camera.h"
#include "engine/media/drawing/Skin.h"
#include "engine/media/drawing/VertexBuffer.h"
#include "engine/media/graphics/QelGraphics.h"

#include <cmath>

QEL_REGISTER_CLASS(Renderable, QelBase, classFactory<Renderable>)
QEL_DECLARE_CLASS_INFO(Skin);

namespace {

// Exact float comparison is enough here: it decides whether applyLocalTransform may skip an
// identity factor, and a value a hair off just costs one more matrix product.
bool equals(const D3DXVECTOR3& v, float x, float y, float z) { return v.x == x && v.y == y && v.z == z; }

QelGraphics* graphics() { return qel ? qel->pQelGraphics : nullptr; }

} // namespace

Renderable::Renderable() {
    // A D3DXMATRIX does not initialise itself. With preXform and postXform at identity, calcXform
    // leaves the local transform unchanged until one of them is set.
    D3DXMatrixIdentity(&xform);
    D3DXMatrixIdentity(&invXform);
    D3DXMatrixIdentity(&preXform);
    D3DXMatrixIdentity(&postXform);
}

Renderable::~Renderable() {
    if (bOwnsSkin && pSkin) {
        pSkin->destroy();
        pSkin = nullptr;
    }
}

QelBase* Renderable::create() { return new Renderable(); }

void Renderable::setPosition(float x, float y, float z) {
    position = {x, y, z};
    updateVisuals();
}

void Renderable::setScale(float s) {
    scale.x = s;
    scale.y = s;
    updateVisuals();
}

void Renderable::setStretch(float x, float y, float z) {
    stretch = {x, y, z};
    updateVisuals();
}

// Hands out the field itself, so a caller that writes through the reference has to call
// updateVisuals afterwards.
D3DXVECTOR3& Renderable::getStretch() { return stretch; }

void Renderable::setUniformStretch(float s) {
    stretch.x = s;
    stretch.y = s;
    updateVisuals();
}

void Renderable::setPreXform(const D3DXMATRIX& matrix) {
    preXform = matrix;
    updateVisuals();
}

void Renderable::setPostXform(const D3DXMATRIX& matrix) {
    postXform = matrix;
    updateVisuals();
}

// Changes several fields for the price of a single updateVisuals. Since null means keep, this
// cannot take the skin away.
void Renderable::set(Skin* skin, const D3DXVECTOR3* newPosition, const D3DXVECTOR3* newRotation,
                     const D3DXVECTOR3* newScale) {
    if (skin)
        pSkin = skin;
    if (newPosition)
        position = *newPosition;
    if (newRotation)
        rotation = *newRotation;
    if (newScale)
        scale = *newScale;
    updateVisuals();
}

// Matrices act on row vectors, so multiplying on the right applies a factor after those already in
// m. Stretch comes after rotation and therefore works along the parent axes, not the object's own;
// position is added last and is neither scaled nor rotated.
void Renderable::applyLocalTransform(D3DXMATRIX& m) {
    D3DXMATRIX factor;
    if (!equals(scale, 1, 1, 1))
        m = m * *D3DXMatrixScaling(&factor, scale.x, scale.y, scale.z);
    if (!equals(rotation, 0, 0, 0))
        m = m * *D3DXMatrixRotationYawPitchRoll(&factor, rotation.y, rotation.x, rotation.z);
    if (!equals(stretch, 1, 1, 1))
        m = m * *D3DXMatrixScaling(&factor, stretch.x, stretch.y, stretch.z);
    m._41 += position.x;
    m._42 += position.y;
    m._43 += position.z;
}

void Renderable::calcXform() {
    xform = preXform;
    // Taking the origin off before the local transform makes the anchor point the centre of
    // scaling and rotation and puts it at position.
    if (pSkin)
        pSkin->applyOrigin(xform);
    applyLocalTransform(xform);
    xform = xform * postXform;
    // The inverse is as old as the last calcXform. Setting bHasInvXform later leaves invXform
    // stale until updateVisuals runs again.
    if (bHasInvXform) {
        ++qel->invXformCount;
        if (!D3DXMatrixInverse(&invXform, nullptr, &xform))
            QEL_ERROR("Matrix inversion failed.", "Renderable::calcXform");
    }
}

void Renderable::calcBounds() {
    if (bSkipVisibility)
        return;
    D3DXVECTOR3 centre{0, 0, 0};
    // The skin's centre goes through the fresh xform, which is why calcXform has to run first.
    local2world(centre, boundsCenter);
    if (pSkin) {
        D3DXVECTOR3 half = pSkin->getHalfExtents();
        D3DXVECTOR3 corner;
        D3DXVec3TransformCoord(&corner, &half, &xform);
        // The radius is the distance from the centre to one transformed corner. A 6 x 8 skin has
        // the corner (3, 4), so the radius is 5, and 10 with a scale of 2. Without a skin the
        // previous radius stays.
        boundsRadius = std::sqrt(vectorDistanceSquared(corner, boundsCenter));
    }
}

void Renderable::updateVisuals() {
    ++qel->updateVisualsCount;
    lastVisualsFrame = qel->frameCount;
    calcXform();
    calcBounds();
}

D3DXVECTOR3& Renderable::local2world(const D3DXVECTOR3& in, D3DXVECTOR3& out) {
    // Working on a copy allows in and out to be the same vector.
    D3DXVECTOR3 p = in;
    if (pSkin)
        pSkin->skin2local(p, in);
    D3DXVec3TransformCoord(&out, &p, &xform);
    return out;
}

D3DXVECTOR3& Renderable::world2local(const D3DXVECTOR3& in, D3DXVECTOR3& out) {
    QEL_ASSERT(bHasInvXform, "Renderable::world2local");
    D3DXVECTOR3 q;
    D3DXVec3TransformCoord(&q, &in, &invXform);
    if (pSkin)
        return pSkin->local2skin(out, q);
    out = q;
    return out;
}

void Renderable::updateVisibility() {
    if (bSkipVisibility) {
        bVisible = true;
        return;
    }
    // Without a screen or camera there is no view to cull against: drawn.
    Context* context = qel->pCurrentContext;
    Camera* camera = context ? context->pCamera : nullptr;
    if (!camera) {
        bVisible = true;
        return;
    }
    QelGraphics* g = graphics();
    float aspect = g ? g->aspect : 0.75f;
    // The view is taken to reach t to either side of the camera target at this depth, and t *
    // aspect up and down. With the target at 0, t = 100 and aspect 0.75 it spans x -100..100 and y
    // -75..75. A circle at x = 110 with radius 5 ends at 105 and is culled; with radius 10 it
    // touches 100 and is drawn.
    float t = boundsCenter.z - camera->position.z;
    const D3DXVECTOR3& c = boundsCenter;
    float r = boundsRadius;
    float tx = camera->target.x, ty = camera->target.y;
    bool bOutside = tx - t > c.x + r || tx + t < c.x - r || ty + t * aspect < c.y - r || ty - t * aspect > c.y + r;
    bVisible = !bOutside;
}

bool Renderable::isPointInside(D3DXVECTOR3 point) {
    if (!pSkin)
        return false;
    D3DXVECTOR3 local;
    // Asserts bHasInvXform, so callers must have the inverse enabled before they test a renderable
    // that has a skin; hitTest checks the flag first.
    world2local(point, local);
    return pSkin->isPointInside(local);
}

bool Renderable::isPointInsideBounds(D3DXVECTOR3 point) {
    QEL_ASSERT(!bSkipVisibility, "Renderable::isPointInsideBounds");
    return vectorDistanceSquared(point, boundsCenter) < boundsRadius * boundsRadius;
}

bool Renderable::isPointInsideCollisionBounds(D3DXVECTOR3 point) {
    QEL_ASSERT(!bSkipVisibility, "Renderable::isPointInsideCollisionBounds");
    float r = boundsRadius * collisionSensitivity;
    return vectorDistanceSquared(point, boundsCenter) < r * r;
}

bool Renderable::collide(Renderable& otherRef) {
    Renderable* other = &otherRef;
    QEL_ASSERT(!bSkipVisibility && !other->bSkipVisibility, "Renderable::collide");
    ++qel->collisionCount;
    // Comparing squares avoids a root. Radius 10 at sensitivity 0.5 and radius 6 at 1 give a reach
    // of 11: centres exactly 11 apart do not collide.
    float reach = boundsRadius * collisionSensitivity + other->boundsRadius * other->collisionSensitivity;
    return vectorDistanceSquared(boundsCenter, other->boundsCenter) < reach * reach;
}

bool Renderable::hitTest() {
    if (bSkipVisibility || !bHasInvXform)
        return false;
    auto* context = static_cast<Context*>(findContext());
    return isPointInside(context->pointerWorld);
}

void Renderable::setColorOps() {
    QelGraphics* g = graphics();
    if (!g || !g->dxDevice || g->bCaptureAlpha)
        return;
    // White colour or full alpha would multiply by one, so the first argument is passed through
    // alone; colour and alpha are decided separately.
    g->dxDevice->SetTextureStageState(0, D3DTSS_COLOROP, color.rgb() == 0xFFFFFFu ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
    g->dxDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, color.alpha() == 0xFFu ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
}

void Renderable::render() {
    if (bHidden)
        return;
    // Refreshed on each render because the camera can move while the bounds stay the same. Hidden
    // objects have already returned and are not counted as considered.
    updateVisibility();
    ++qel->renderablesConsidered;
    if (!bVisible)
        return;
    ++qel->renderablesDrawn;
    setColorOps();
    // The flags added below apply to this object's skin and circles. Without the restore at the
    // end they would carry over to whatever is drawn next.
    int savedDebugLevel = qel->debugLevel;
    if ((qel->debugLevel & RENDER_DEBUG_UPDATED) && lastVisualsFrame == qel->frameCount)
        qel->debugLevel |= RENDER_DEBUG_OVERLAY;
    if (!qel->bDebugLocked && qel->pFocusRouter) {
        if (qel->pFocusRouter->getHover() == this)
            qel->debugLevel |= RENDER_DEBUG_COLLISION | RENDER_DEBUG_OVERLAY;
        if (qel->pFocusRouter->getFocus() == this)
            qel->debugLevel |= RENDER_DEBUG_OUTLINE;
    }
    QelGraphics* g = graphics();
    if (g && g->dxDevice)
        g->dxDevice->SetTransform(D3DTS_WORLD, &xform);
    if (pSkin)
        pSkin->draw(this);
    if (!bSkipVisibility) {
        if (qel->debugLevel & RENDER_DEBUG_COLLISION)
            drawCircle(true);
        if (qel->debugLevel & RENDER_DEBUG_BOUNDS)
            drawCircle(false);
    }
    qel->debugLevel = savedDebugLevel;
}

void Renderable::drawCircle(bool bCollision) {
    const int points = 64;
    // The vertices are drawn as a line list, so 64 points make 32 separate dashes. The bounds
    // circle has four more vertices for the two strokes of the cross.
    VertexBuffer buffer(bCollision ? points : points + 4);
    float radius = bCollision ? boundsRadius * collisionSensitivity : boundsRadius;
    UColor colour = bCollision ? UColor(0xFF0000u).withAlpha(color.alpha() >> 1) : color.withAlpha(color.alpha() >> 1);
    const float fullTurn = 6.28f;
    for (int i = 0; i < points; ++i) {
        // Starting one step later puts the collision dashes in the gaps of the bounds circle, so
        // both stay visible when their radii are equal.
        int k = bCollision ? i + 1 : i;
        float a = static_cast<float>(k) * fullTurn / static_cast<float>(points);
        buffer.pVertexData[i].set(boundsCenter.x + radius * std::cos(a), boundsCenter.y + radius * std::sin(a),
                                  position.z, colour, 0, 0);
    }
    if (!bCollision) {
        const float cross[4][2] = {{-3, -3}, {3, 3}, {-3, 3}, {3, -3}};
        for (int i = 0; i < 4; ++i)
            buffer.pVertexData[points + i].set(position.x + cross[i][0], position.y + cross[i][1], position.z,
                                               0x80FFFFFFu, 0, 0);
    }
    buffer.upload();
    // The vertices are already in world coordinates; the object's own transform, still set by
    // render, would apply a second time.
    if (QelGraphics* g = graphics())
        g->resetWorldTransform();
    buffer.draw(nullptr, PRIMITIVE_LINELIST, 0, -1);
}

void Renderable::netSerialize(Packet& packet) {
    QelBase::netSerialize(packet);
    // Reading may have replaced position, rotation or scale without going through a setter, so the
    // derived values are rebuilt.
    if (!packet.bWriting)
        updateVisuals();
}

namespace {

// Groups the three components under one name. Each property is given the address of a component,
// so a change made through it bypasses the setters.
PropertyContainer* vectorProperty(const char* name, D3DXVECTOR3& v) {
    auto* container = new PropertyContainer(name, 0);
    container->append(new PropertyFloat("x", 0, &v.x));
    container->append(new PropertyFloat("y", 0, &v.y));
    container->append(new PropertyFloat("z", 0, &v.z));
    return container;
}

} // namespace

// stretch, the free matrices and the derived values are not published; a
// skin of the renderable's own has no resource name to travel by.
void Renderable::registerProperties(PropertyContainer* container) {
    QelBase::registerProperties(container);
    container->append(new PropertyFloat("collisionSensitivity", 0, &collisionSensitivity));
    container->append(vectorProperty("position", position));
    container->append(vectorProperty("rotation", rotation));
    container->append(vectorProperty("scale", scale));
    container->append(new PropertyUColor("color", 0, &color));
    // Skin derives from QelBase alone, so the field holds a QelBase address.
    if (!bOwnsSkin)
        container->append(new PropertyPointer("pSkin", PROPERTY_RESOURCE, reinterpret_cast<QelBase**>(&pSkin),
                                              &QEL_CLASS_INFO(Skin)));
}
