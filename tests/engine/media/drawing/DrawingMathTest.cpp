// The drawing objects' arithmetic without a device: skin anchors and point
// tests, renderable transforms, bounds and the strict circle tests, culling
// against the current screen's camera, and the camera's snapping and
// screen/world conversions.
#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/net/Packet.h"
#include "engine/core/properties/Property.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/media/drawing/Camera.h"
#include "engine/media/drawing/Renderable.h"
#include "engine/media/drawing/Skin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the arithmetic of Skin, Renderable and Camera on an engine created without services, so
// no window or device is needed. Constructing the engine makes it reachable through the global
// qel, whose counters the tests compare before and after a call. The Renderable setters rebuild
// the transform, the bounds and, if requested, the inverse; point tests, collisions and culling
// then work from those stored results. Fields written directly, such as pSkin or rotation,
// therefore have to be set before the setter or updateVisuals() call that should pick them up.
class Drawing : public ::testing::Test {
protected:
    // The engine is a member and is destroyed after this runs, so qel is already null by then.
    void TearDown() override { qel = nullptr; }
    // A new engine for each test means the counters start again from 0, which the render count
    // test relies on.
    Qel engine{QelWithoutServices{}};
};

// The three checks are independent, so a failure reports each component that is off, not just the
// first.
void expectVector(const D3DXVECTOR3& v, float x, float y, float z, float tolerance = 1e-4f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST_F(Drawing, AnchorCodesPlaceTheOriginOnTheKeypadPoint) {
    struct Row {
        int code;
        float x, y;
    };
    // With a 10 x 20 skin, columns give x of -5, 0 or 5 and rows give y of -10, 0 or 10, with y
    // growing upwards. Code 6 is the right column of the middle row, so (5, 0); code 0 gives the
    // same point as 5.
    const Row rows[] = {{0, 0, 0},   {1, -5, -10}, {2, 0, -10}, {3, 5, -10}, {4, -5, 0}, {5, 0, 0},
                        {6, 5, 0},   {7, -5, 10},  {8, 0, 10},  {9, 5, 10}};
    for (const Row& row : rows) {
        Skin skin;
        skin.width = 10;
        skin.height = 20;
        skin.setAlignment(row.code);
        SCOPED_TRACE(row.code);
        expectVector(skin.origin, row.x, row.y, 0);
    }
    // Codes outside 0 to 9 are ignored and leave the earlier origin, z included, as it was.
    for (int code : {-1, 10, 12}) {
        Skin skin;
        skin.width = 10;
        skin.height = 20;
        skin.origin = {1, 2, 3};
        skin.setAlignment(code);
        expectVector(skin.origin, 1, 2, 3);
    }
}

// The range is half open: -5 <= x < 5 and -10 <= y < 10, so skins laid side by side do not both
// claim a shared edge. The z value of 99 shows that depth plays no part.
TEST_F(Drawing, SkinContainsItsLeftAndBottomEdgesButNotItsRightAndTop) {
    Skin skin;
    skin.width = 10;
    skin.height = 20;
    EXPECT_TRUE(skin.isPointInside({-5, -10, 99}));
    EXPECT_TRUE(skin.isPointInside({4.999f, 9.999f, 0}));
    EXPECT_FALSE(skin.isPointInside({5, 0, 0}));
    EXPECT_FALSE(skin.isPointInside({0, 10, 0}));
    EXPECT_FALSE(skin.isPointInside({-5.001f, 0, 0}));
    expectVector(skin.getHalfExtents(), 5, 10, 0);
}

TEST_F(Drawing, SettersKeepTheZComponentAndRebuildTheTransform) {
    Renderable r;
    // Three setters follow, and each must rebuild once. The direct writes to scale.z and stretch.z
    // between them add nothing to the count.
    int updates = qel->updateVisualsCount;
    r.scale.z = 7;
    r.setScale(2);
    expectVector(r.scale, 2, 2, 7);
    r.stretch.z = 3;
    r.setUniformStretch(4);
    expectVector(r.stretch, 4, 4, 3);
    r.setPosition(10, 20, 30);
    EXPECT_EQ(qel->updateVisualsCount, updates + 3);
    EXPECT_EQ(r.lastVisualsFrame, qel->frameCount);
    // scale 2 then stretch 4: a skin-space unit becomes 8 world units.
    D3DXVECTOR3 out;
    // x is 1 * 2 * 4 + 10 = 18 and y is 1 * 2 * 4 + 20 = 28. The z of 0 stays 0 under any scale,
    // leaving the position's 30.
    r.local2world({1, 1, 0}, out);
    expectVector(out, 18, 28, 30);
}

// Alignment 1 puts the origin at (-5, -10), and the centre is the position minus the origin: 100 +
// 5 and 50 + 10. The radius is the length of the half extents, sqrt(25 + 100).
TEST_F(Drawing, BoundsCentreFollowsTheSkinOrigin) {
    Skin skin;
    skin.width = 10;
    skin.height = 20;
    skin.setAlignment(1);
    Renderable r;
    D3DXVECTOR3 p{100, 50, 0};
    r.set(&skin, &p, nullptr, nullptr);
    expectVector(r.boundsCenter, 105, 60, 0);
    EXPECT_NEAR(r.boundsRadius, std::sqrt(125.0f), 1e-4f);
}

TEST_F(Drawing, BoundsRadiusIsMeasuredToTheUpperRightCornerOnly) {
    Skin skin;
    skin.width = 10;
    skin.height = 10;
    Renderable r;
    // Skin and rotation are assigned directly, so setStretch() comes last to work them into the
    // bounds.
    r.pSkin = &skin;
    r.rotation.z = static_cast<float>(M_PI / 4);
    r.setStretch(2, 1, 1);
    // The (+5, +5) corner turns onto the y axis and is not stretched, while
    // the (+5, -5) corner turns onto x and is.
    EXPECT_NEAR(r.boundsRadius, 5 * std::sqrt(2.0f), 1e-4f);
    // This corner turns to about (7.07, 0) and is stretched to 14.14, twice the radius of 7.07.
    D3DXVECTOR3 far;
    r.local2world({5, -5, 0}, far);
    EXPECT_GT(std::hypot(far.x, far.y), r.boundsRadius);
}

// Neither object has a skin, so the radii set by hand stay in force when setPosition() runs.
TEST_F(Drawing, CircleTestsAreStrict) {
    Renderable a, b;
    a.boundsRadius = 5;
    b.boundsRadius = 3;
    a.setPosition(0, 0, 0);
    b.setPosition(8, 0, 0);
    EXPECT_FALSE(a.isPointInsideBounds({5, 0, 0}));
    EXPECT_TRUE(a.isPointInsideBounds({4.99f, 0, 0}));
    // The distance is a true length: (3, 4) is exactly 5 away and so outside. The next point shows
    // that z counts towards it too.
    EXPECT_FALSE(a.isPointInsideBounds({3, 4, 0}));
    EXPECT_FALSE(a.isPointInsideBounds({0, 0, 5}));

    // Sensitivity scales the radius for collision tests, here to 5 * 0.5 = 2.5, and the limit is
    // again exclusive.
    a.collisionSensitivity = 0.5f;
    EXPECT_FALSE(a.isPointInsideCollisionBounds({2.5f, 0, 0}));
    EXPECT_TRUE(a.isPointInsideCollisionBounds({2.4f, 0, 0}));

    int before = qel->collisionCount;
    a.collisionSensitivity = 1;
    EXPECT_FALSE(a.collide(b)); // 5 + 3 = 8: touching
    b.setPosition(7.99f, 0, 0);
    EXPECT_TRUE(a.collide(b));
    EXPECT_TRUE(b.collide(a));
    // Either side's sensitivity counts: 5 + 3 * 0.5 = 6.5, less than the distance of 7.99.
    b.collisionSensitivity = 0.5f;
    EXPECT_FALSE(a.collide(b));
    // All four collide() calls are counted, whether they hit or miss.
    EXPECT_EQ(qel->collisionCount, before + 4);
}

// Each check runs in a child process that must exit with 255, so the objects here live on. An
// object with bSkipVisibility set may not be asked about its bounds, not even as the other party
// of a collision.
TEST_F(Drawing, ProgrammingErrorsAreFatal) {
    Renderable r;
    r.bSkipVisibility = true;
    EXPECT_EXIT(r.isPointInsideBounds({0, 0, 0}), testing::ExitedWithCode(255), "!bSkipVisibility");
    EXPECT_EXIT(r.isPointInsideCollisionBounds({0, 0, 0}), testing::ExitedWithCode(255), "!bSkipVisibility");
    Renderable other;
    EXPECT_EXIT(other.collide(r), testing::ExitedWithCode(255), "!bSkipVisibility && !other->bSkipVisibility");
    D3DXVECTOR3 out;
    EXPECT_EXIT(other.world2local({0, 0, 0}, out), testing::ExitedWithCode(255), "bHasInvXform");
    // A scale of 0 makes the matrix singular. With the inverse requested, the failure comes at
    // once in the setter and not at the next lookup.
    other.bHasInvXform = 1;
    EXPECT_EXIT(other.setScale(0), testing::ExitedWithCode(255), "Matrix inversion failed.");
}

TEST_F(Drawing, InverseTransformMapsWorldPointsBackIntoTheSkin) {
    Skin skin;
    skin.width = 20;
    skin.height = 10;
    Renderable r;
    // Requested before setPosition(), so that one rebuild also produces the inverse.
    r.bHasInvXform = 1;
    r.pSkin = &skin;
    r.rotation.z = static_cast<float>(M_PI / 2);
    int inverses = qel->invXformCount;
    r.setPosition(100, 0, 0);
    EXPECT_EQ(qel->invXformCount, inverses + 1);
    D3DXVECTOR3 local;
    // Relative to the position the point is (0, 9); turning it back a quarter gives (9, 0).
    r.world2local({100, 9, 0}, local);
    expectVector(local, 9, 0, 0);
    // Turned a quarter: 10 wide and 20 high in the world.
    EXPECT_TRUE(r.isPointInside({104, 9, 0}));
    // (106, 0) becomes (0, -6) in the skin, below its bottom edge at -5. The point before it
    // becomes (9, -4), which is inside.
    EXPECT_FALSE(r.isPointInside({106, 0, 0}));
    // Without a skin there is no area to hit, so the answer is false even though the inverse
    // exists.
    Renderable noSkin;
    noSkin.bHasInvXform = 1;
    noSkin.updateVisuals();
    EXPECT_FALSE(noSkin.isPointInside({0, 0, 0}));
}

TEST_F(Drawing, HitTestNeedsTheInverseAndAScreen) {
    Skin skin;
    skin.width = 20;
    skin.height = 20;
    Context screen;
    auto* r = new Renderable();
    screen.addChild(r);
    r->pSkin = &skin;
    r->updateVisuals();
    screen.pointerWorld = {1, 1, 0};
    // A missing inverse makes hitTest() answer false, whereas world2local() treats it as fatal.
    EXPECT_FALSE(r->hitTest());
    r->bHasInvXform = 1;
    r->updateVisuals();
    EXPECT_TRUE(r->hitTest());
    // The skin reaches from -10 to 10 and excludes its right edge, so a pointer at exactly 10
    // misses.
    screen.pointerWorld = {10, 1, 0};
    EXPECT_FALSE(r->hitTest());
    r->bSkipVisibility = true;
    screen.pointerWorld = {1, 1, 0};
    EXPECT_FALSE(r->hitTest());

    // hitTest() takes the pointer from a Context above the object, so an object outside a screen
    // cannot be tested.
    Renderable orphan;
    orphan.bHasInvXform = 1;
    orphan.pSkin = &skin;
    orphan.updateVisuals();
    EXPECT_EXIT(orphan.hitTest(), testing::ExitedWithCode(255), "Could not find any Context object.");
    r->pSkin = nullptr;
    orphan.pSkin = nullptr;
}

TEST_F(Drawing, CullingTestsTheBoundingSquareAgainstTheView) {
    Context screen;
    qel->pCurrentContext = &screen;
    Renderable r;
    r.boundsRadius = 10;
    struct Row {
        float x, y;
        bool bVisible;
    };
    // The default camera sees x -320..320 and y -240..240 at depth 0.
    const Row rows[] = {{0, 0, true},      {330, 0, true},   {330.01f, 0, false}, {-330, 0, true},
                        {-331, 0, false},  {0, 250, true},   {0, 251, false},     {0, -250, true},
                        {0, -251, false},  {329, 249, true}};
    for (const Row& row : rows) {
        r.setPosition(row.x, row.y, 0);
        r.updateVisibility();
        EXPECT_EQ(r.bVisible, row.bVisible) << row.x << ", " << row.y;
    }
    // Further away the view widens with the distance from the eye.
    r.setPosition(600, 0, 320);
    r.updateVisibility();
    EXPECT_TRUE(r.bVisible);
    r.bSkipVisibility = true;
    r.setPosition(5000, 0, 0);
    r.updateVisibility();
    EXPECT_TRUE(r.bVisible);
    // The screen is a local, so the engine must stop pointing at it before it is destroyed.
    qel->pCurrentContext = nullptr;
}

TEST_F(Drawing, RenderCountsWhatItConsidersAndDraws) {
    Context screen;
    qel->pCurrentContext = &screen;
    Renderable r;
    r.boundsRadius = 1;
    r.setPosition(0, 0, 0);
    r.bHidden = 1;
    // Hidden objects are dropped before counting. The later one at x = 1000 is counted as
    // considered, then culled, so only one is drawn.
    r.render();
    EXPECT_EQ(qel->renderablesConsidered, 0);
    r.bHidden = 0;
    r.render();
    r.setPosition(1000, 0, 0);
    r.render();
    EXPECT_EQ(qel->renderablesConsidered, 2);
    EXPECT_EQ(qel->renderablesDrawn, 1);
    qel->pCurrentContext = nullptr;
}

TEST_F(Drawing, PublishesItsPlacementColourAndASharedSkin) {
    // Walks the container's linked list and writes a property as its name, followed by a slash and
    // its flags when they are not 0. Comparing the lists therefore checks order and flags as well
    // as names.
    auto names = [](Renderable& r) {
        std::unique_ptr<PropertyContainer> container(QelBase::createPropertyContainer(&r));
        std::vector<std::string> out;
        for (BasicLink* it = container->first; it; it = it->next) {
            auto* p = dynamic_cast<Property*>(static_cast<QelBase*>(it));
            out.push_back(p->name + (p->flags ? "/" + std::to_string(p->flags) : std::string()));
        }
        return out;
    };
    Renderable shared;
    const std::vector<std::string> published = {"objectUID/3", "StateBase", "collisionSensitivity", "position",
                                                "rotation", "scale", "color", "pSkin/32"};
    EXPECT_EQ(names(shared), published);
    Renderable owner;
    owner.bOwnsSkin = 1;
    std::vector<std::string> withoutSkin(published.begin(), published.end() - 1);
    EXPECT_EQ(names(owner), withoutSkin);
}

TEST_F(Drawing, ReadingAPacketRebuildsTheTransform) {
    Renderable sent;
    sent.boundsRadius = 4;
    sent.rotation.z = 0.5f;
    sent.scale = {2, 3, 1};
    // Rotation and scale were assigned directly; this call brings them into the transform that is
    // compared at the end.
    sent.setPosition(10, 20, 5);
    Packet out(-1, 0);
    sent.netSerialize(out);
    ASSERT_FALSE(out.bFailed);

    Renderable received;
    Packet in(-1, 0);
    in.beginReading(out.buffer.get(), out.getLength());
    // The same method writes or reads depending on the packet's mode. No setter is called on
    // received, so a matching xform and centre can only come from the read itself.
    received.netSerialize(in);
    ASSERT_FALSE(in.bFailed);
    expectVector(received.position, 10, 20, 5);
    expectVector(received.boundsCenter, 10, 20, 5);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(received.xform(r, c), sent.xform(r, c), 1e-5f) << r << ", " << c;
}

TEST_F(Drawing, CameraSnapsToWholeUnitsPlusTheTexelAlignment) {
    Camera camera;
    expectVector(camera.position, 0, 0, -320);
    expectVector(camera.alignedEye, 0.5f, -0.5f, -320);
    camera.position = {10.9f, -3.7f, -320};
    camera.target = {-2.7f, 4.2f, 5};
    // Coordinates are cut towards zero, then shifted by (0.5, -0.5): 10.9 gives 10.5, -3.7 gives
    // -3.5 and -2.7 gives -1.5. The z values pass through unsnapped.
    camera.tick(0, 0);
    expectVector(camera.alignedEye, 10.5f, -3.5f, -320);
    expectVector(camera.alignedTarget, -1.5f, 3.5f, 5);
    // A quarter roll turns the up vector from y onto x. It is worked out from roll directly, with
    // no tick() in between.
    camera.roll = static_cast<float>(M_PI / 2);
    expectVector(camera.upVector(), 1, 0, 0, 1e-6f);
}

TEST_F(Drawing, CameraConvertsBetweenScreenAndWorld) {
    struct Row {
        D3DXVECTOR3 screen;
        D3DXVECTOR3 world;
    };
    // Each pair is checked in both directions. The z value is carried over unchanged, and depths
    // of 100 and -100 give the same x and y as depth 0.
    const Row rows[] = {
        {{320, 240, 0}, {0, 0, 0}},         {{0, 0, 0}, {-320, -240, 0}},        {{640, 480, 0}, {320, 240, 0}},
        {{160, 240, 0}, {-160, 0, 0}},      {{0, 0, 100}, {-320, -240, 100}},    {{0, 0, -100}, {-320, -240, -100}},
        {{320, 240, 320}, {320, 240, 320}},
    };
    Camera camera;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.screen.x << ", " << row.screen.y << ", " << row.screen.z);
        expectVector(camera.screenToWorld(row.screen), row.world.x, row.world.y, row.world.z);
        expectVector(camera.worldToScreen(row.world), row.screen.x, row.screen.y, row.screen.z);
    }
    // A moved camera: the screen centre is the target.
    camera.position = {50, -20, -640};
    // No tick() follows, so the conversions must use the position and target as they stand, not
    // the snapped copies.
    camera.target = {50, -20, 0};
    expectVector(camera.screenToWorld({320, 240, 0}), 50, -20, 0);
    // Twice as far: a logical pixel is two world units.
    expectVector(camera.screenToWorld({0, 0, 0}), -590, -500, 0);
    // Two world units to the right of the target are one logical pixel at this distance: 320 + 2 /
    // 2 = 321.
    expectVector(camera.worldToScreen({52, -20, 0}), 321, 240, 0);
}

} // namespace
