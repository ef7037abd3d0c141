#pragma once
// The drawable scene object: a world transform built from a position, a
// rotation, a scale, a stretch and two free matrices; a bounding circle for
// culling, picking and collisions; a colour; and a skin that holds the
// geometry and draws it. render draws this object alone, not its children.
//
// Derived values (xform, invXform, boundsCenter, boundsRadius) are rebuilt
// by updateVisuals, not per frame: every setter ends with it, and code that
// writes the fields directly must call it afterwards. The skin is shared
// unless bOwnsSkin is set; then it dies with the renderable. Picking and
// world2local need bHasInvXform. Main thread only.
#include "engine/core/objects/QelBase.h"
#include "engine/core/objects/UColor.h"
#include "platform/d3d8/D3DXMath.h"

#include <cstdint>

class Skin;

class Renderable : public QelBase {
public:
    Renderable();
    ~Renderable() override;
    const ClassInfo* getClassInfo() const override;
    static QelBase* create();

    // Culls, sets the colour stage and the world transform, lets the skin
    // draw, then the debug circles. Nothing at all while bHidden.
    void render() override;
    // The enclosing screen's pointer is inside the skin; false without the
    // inverse transform or with bSkipVisibility.
    bool hitTest() override;
    // The base serialisation; after reading, updateVisuals.
    void netSerialize(Packet& packet) override;
    void registerProperties(PropertyContainer* container) override;

    // Stage 0's colour and alpha operations for the colour (not during the
    // alpha pass of a screenshot).
    virtual void setColorOps();
    // Scale, rotation, stretch and position applied to matrix in that order.
    virtual void applyLocalTransform(D3DXMATRIX& matrix);
    // xform = preXform, less the skin origin, local transform, postXform;
    // and its inverse with bHasInvXform (a singular one is fatal).
    virtual void calcXform();
    virtual void calcBounds();
    // bVisible from the bounding circle against the current screen's view.
    virtual void updateVisibility();
    // The exact test against the skin's shape (false without a skin).
    virtual bool isPointInside(D3DXVECTOR3 point);
    // Strictly inside the bounding circle, or the collision circle.
    virtual bool isPointInsideBounds(D3DXVECTOR3 point);
    virtual bool isPointInsideCollisionBounds(D3DXVECTOR3 point);
    // Collision circles overlap strictly; every call counts.
    virtual bool collide(Renderable& other);
    virtual D3DXVECTOR3& local2world(const D3DXVECTOR3& in, D3DXVECTOR3& out);
    virtual D3DXVECTOR3& world2local(const D3DXVECTOR3& in, D3DXVECTOR3& out);
    virtual void updateVisuals();
    // x and y of scale (z kept).
    virtual void setScale(float s);
    virtual void setStretch(float x, float y, float z);
    virtual D3DXVECTOR3& getStretch();
    // x and y of stretch (z kept).
    virtual void setUniformStretch(float s);
    virtual void setPreXform(const D3DXMATRIX& matrix);
    virtual void setPostXform(const D3DXMATRIX& matrix);

    void setPosition(float x, float y, float z);
    // Each non-null argument replaces its field (the skin without touching
    // bOwnsSkin); then updateVisuals.
    void set(Skin* skin, const D3DXVECTOR3* newPosition, const D3DXVECTOR3* newRotation,
             const D3DXVECTOR3* newScale);

    D3DXMATRIX xform;
    D3DXMATRIX invXform;
    D3DXVECTOR3 boundsCenter{0, 0, 0};
    UColor color{0xFFFFFFFFu};
    float boundsRadius = 0;
    float collisionSensitivity = 1.0f;
    std::uint8_t bHidden = 0;
    std::uint8_t bOwnsSkin = 0;
    std::uint8_t bHasInvXform = 0;
    D3DXMATRIX preXform;
    D3DXMATRIX postXform;
    Skin* pSkin = nullptr;
    D3DXVECTOR3 position{0, 0, 0};
    D3DXVECTOR3 rotation{0, 0, 0};
    D3DXVECTOR3 scale{1, 1, 1};
    D3DXVECTOR3 stretch{1, 1, 1};
    std::int32_t lastVisualsFrame = -1;

private:
    // The dashed debug circle (and, for the bounds, the position cross).
    void drawCircle(bool bCollision);
};
