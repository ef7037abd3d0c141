// The blender camera on its own (no engine: the default 640-wide screen and
// texel alignment (0.5, -0.5)): its rest position, the chain of queued
// moves, the decaying shake, and the fractional aligned positions.
#include "engine/core/objects/Utilities.h"
#include "frontend/screens/BlenderCamera.h"
#include "frontend/screens/CameraMove.h"
#include "frontend/screens/ContextBlender.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Steps a camera by hand with chosen frame lengths, so the expected values can be worked out on
// paper. An update starts from the base position, lets the child moves pull the position on in
// list order, and takes the target and the aligned points from the result. Moves are made with new
// and handed to addChild; counting the camera's children then shows when one was deleted.
int countChildren(const QelBase& parent) {
    int n = 0;
    for (BasicLink* l = parent.first; l; l = l->next)
        ++n;
    return n;
}

TEST(BlenderCamera, RestsWhereThePlainCameraLooksAndKeepsFractionsWhenAligned) {
    Camera plain;
    BlenderCamera camera;
    EXPECT_EQ(camera.basePosition.x, plain.position.x);
    EXPECT_EQ(camera.basePosition.y, plain.position.y);
    EXPECT_EQ(camera.basePosition.z, -320.0f);

    camera.update(0.04, 0.04);
    EXPECT_EQ(camera.alignedEye.x, plain.alignedEye.x) << "at rest it shows what the plain camera shows";
    EXPECT_EQ(camera.alignedEye.y, plain.alignedEye.y);
    EXPECT_EQ(camera.roll, 0.0f);

    // Quarters are exact in a float, so plain equality works: 10.25 + 0.5 = 10.75, where dropping
    // the fraction first would give 10.5.
    camera.basePosition = {10.25f, -3.75f, -320.0f};
    camera.update(0.08, 0.04);
    EXPECT_EQ(camera.position.x, 10.25f);
    EXPECT_EQ(camera.target.y, -3.75f);
    EXPECT_EQ(camera.target.z, 0.0f) << "the target keeps its depth";
    EXPECT_EQ(camera.alignedEye.x, 10.75f) << "no truncation to whole units";
    EXPECT_EQ(camera.alignedEye.y, -4.25f);
    EXPECT_EQ(camera.alignedTarget.x, 10.75f);
    EXPECT_EQ(camera.alignedTarget.z, 0.0f);
}

TEST(BlenderCamera, AMoveThatCompletesReplacesTheOneBeforeItAndTheLastHoldsTheCamera) {
    BlenderCamera camera;
    auto* first = new CameraMove({100, 0, -320}, INTERPOLATE_LINEAR, 1.0, 0.0);
    // Waits half a second and then runs for half a second, so it ends together with the first,
    // which takes a full second.
    auto* second = new CameraMove({100, 200, -320}, INTERPOLATE_LINEAR, 0.5, 0.5);
    camera.addChild(first);
    camera.addChild(second);

    camera.update(0, 0.25);
    EXPECT_FLOAT_EQ(camera.position.x, 25.0f);
    EXPECT_FLOAT_EQ(camera.position.y, 0.0f) << "the second move is still waiting";
    EXPECT_DOUBLE_EQ(second->delay, 0.25);
    // After 0.5 s the wait is used up but the second move is still at its start, so x remains the
    // first move's 50.
    camera.update(0, 0.25);
    EXPECT_FLOAT_EQ(camera.position.x, 50.0f);
    EXPECT_LE(second->delay, 0.0);
    camera.update(0, 0.25);
    // First at 0.75 gives x 75; the second at 0.5 goes half way from there.
    EXPECT_FLOAT_EQ(camera.position.x, 87.5f);
    EXPECT_FLOAT_EQ(camera.position.y, 100.0f);
    EXPECT_EQ(countChildren(camera), 2);

    // Both moves end here. The variable first points at a deleted object from now on and must not
    // be read.
    camera.update(0, 0.25);
    EXPECT_FLOAT_EQ(camera.position.x, 100.0f);
    EXPECT_FLOAT_EQ(camera.position.y, 200.0f);
    EXPECT_EQ(countChildren(camera), 1) << "the completed second move deleted the first";
    EXPECT_EQ(camera.first, second);

    camera.basePosition = {-50, -50, -320};
    camera.update(0, 0.25);
    EXPECT_FLOAT_EQ(camera.position.x, 100.0f) << "the last move keeps the camera at its destination";
    EXPECT_FLOAT_EQ(camera.target.y, 200.0f);
    EXPECT_EQ(countChildren(camera), 1);
}

TEST(BlenderCamera, AShakeSwingsWithFallingStrengthAndEndsLevel) {
    BlenderCamera camera;
    camera.startShake(0.0, 5.0);
    camera.update(0, 0.1);
    EXPECT_EQ(camera.roll, 0.0f) << "a shake of no length never rolls";

    // The roll is cos(32 t) * (1 - t / duration) * strength: at t = 0.25 that is cos(8) * 0.75 *
    // 0.5.
    camera.startShake(1.0, 0.5);
    camera.update(0, 0.25);
    EXPECT_FLOAT_EQ(camera.roll, static_cast<float>(std::cos(8.0) * 0.75 * 0.5));
    camera.update(0, 0.5);
    EXPECT_FLOAT_EQ(camera.roll, static_cast<float>(std::cos(24.0) * 0.25 * 0.5));
    // The sum would be 1.25 s. Without the hold at 1.0 the falling factor would turn to -0.25 and
    // the swing would grow again.
    camera.update(0, 0.5);
    EXPECT_DOUBLE_EQ(camera.shakeTime, 1.0) << "held to the duration";
    EXPECT_EQ(camera.roll, 0.0f);
    camera.update(0, 0.5);
    EXPECT_EQ(camera.roll, 0.0f);
}

TEST(ContextBlender, IsRegisteredWithAFactoryAndLooksThroughABlenderCamera) {
    ContextBlender screen;
    ASSERT_NE(screen.getClassInfo(), nullptr);
    EXPECT_EQ(screen.getClassInfo()->name, "ContextBlender");
    ASSERT_NE(screen.getClassInfo()->parent, nullptr);
    EXPECT_EQ(screen.getClassInfo()->parent->name, "Context");
    ASSERT_NE(screen.getClassInfo()->factory, nullptr);
    auto* made = static_cast<ContextBlender*>(static_cast<QelBase*>(screen.getClassInfo()->factory()));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<BlenderCamera*>(made->pCamera), nullptr);
    // No list took this screen, so the test frees it itself.
    delete made;
    EXPECT_NE(dynamic_cast<BlenderCamera*>(screen.pCamera), nullptr);
}

} // namespace
