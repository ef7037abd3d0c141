// Sprite objects: drawing relative to the camera with truncation, the
// on-screen tests, frame animation and one-shot ends, and the collision
// circles.
#include "game/core/SpriteObject.h"

#include "game/core/GameWorld.h"
#include "game/core/ObjectList.h"
#include "game/core/RecordingSkin.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"

#include <gtest/gtest.h>

namespace {

using gametest::DrawnAt;
using gametest::RecordingSkin;
using gametest::SkinSheet;

class Sprite : public gametest::GameWorld {};

TEST_F(Sprite, WithoutASurfaceNothingHappens) {
    SpriteObject a(100, 100, nullptr);
    RecordingSkin skin(10, 10);
    Surface s(&skin);
    // Only one of the two has a surface, and the collision is asked from both sides below, because
    // the missing surface may belong to the caller or to the argument.
    SpriteObject b(100, 100, &s);
    a.update();
    EXPECT_EQ(a.frameCounter, 0);
    EXPECT_FALSE(a.bDead);
    EXPECT_FALSE(a.isOnScreenX());
    EXPECT_FALSE(a.isOnScreenY());
    EXPECT_FALSE(a.collides(b));
    EXPECT_FALSE(b.collides(a));
}

TEST_F(Sprite, DrawsAtTheCameraRelativePixelTruncatedTowardZero) {
    RecordingSkin skin(16, 16);
    Surface s(&skin);
    // Code 7 puts the anchor on the image's top-left corner, so the recorded corner is the
    // sprite's own position less the camera.
    s.setAnchor(7);
    struct Row {
        double x, y, cameraX, cameraY;
        bool bFixed;
        DrawnAt at;
    };
    // For example 150.7 - 100 = 50.7 draws at 50 and 80.2 + 20 = 100.2 at 100, while a fixed
    // sprite ignores the camera. -0.5 goes to 0, where rounding down would give -1.
    const Row rows[] = {
        {0.5, 10.9, 0, 0, false, {0, 10}},
        {-0.5, 10, 0, 0, false, {0, 10}},
        {150.7, 80.2, 100, -20, false, {50, 100}},
        {150.7, 80.2, 100, -20, true, {150, 80}},
    };
    for (const Row& r : rows) {
        gameGlobal().cameraX = r.cameraX;
        gameGlobal().cameraY = r.cameraY;
        SpriteObject sprite(r.x, r.y, &s);
        sprite.bScreenFixed = r.bFixed;
        skin.draws.clear();
        sprite.update();
        // Stops the test here if nothing was drawn, as the next line reads the first entry.
        ASSERT_EQ(skin.draws.size(), 1u) << r.x;
        EXPECT_EQ(skin.draws[0], r.at) << r.x << ", " << r.y;
    }
}

TEST_F(Sprite, OnScreenWhenAnEdgeOfTheImageLiesOnTheScreen) {
    struct Row {
        bool bAcross; // the x test against 640, else the y test against 480
        int size;
        double edge; // left or top edge of the image
        bool bOn;
    };
    // An edge counts when it lies in 0 up to but not including 640, or 480 down the screen. Size
    // 10 at -10 has its far edge on 0 and is on; at -10.5 that edge is at -0.5 and it is off. Size
    // 700 at -61 ends at 639 and is on, but at -10 both edges lie outside, so a sprite wider than
    // the screen counts as off while covering it.
    const Row rows[] = {
        {true, 10, 0, true},      {true, 10, 639, true},    {true, 10, 640, false}, {true, 2000, 640, false},
        {true, 10, -10, true},    {true, 10, -10.5, false}, {true, 640, 0, true},
        {true, 700, -61, true},   {true, 700, -10, false}, // covers the screen edge to edge
        {false, 10, 0, true},     {false, 10, 479, true},   {false, 10, 480, false}, {false, 10, -10, true},
        {false, 10, -10.5, false}, {false, 500, -21, true}, {false, 500, -20, false},
    };
    for (const Row& r : rows) {
        RecordingSkin skin(static_cast<float>(r.size), static_cast<float>(r.size));
        Surface s(&skin);
        s.setAnchor(7);
        // The camera moves the screen, not the rule.
        gameGlobal().cameraX = 30;
        gameGlobal().cameraY = -40;
        // The camera offset is added back so that the tested edge lands on r.edge relative to the
        // screen. The other coordinate stays at 100, which is on the screen under this camera.
        SpriteObject sprite(r.bAcross ? r.edge + 30 : 100, r.bAcross ? 100 : r.edge - 40, &s);
        EXPECT_EQ(r.bAcross ? sprite.isOnScreenX() : sprite.isOnScreenY(), r.bOn)
            << (r.bAcross ? "across" : "down") << ", size " << r.size << " at " << r.edge;
    }
}

TEST_F(Sprite, AnOffScreenSpriteStillAnimatesButIsNotDrawn) {
    SkinSheet sheet(2, 10, 10);
    SurfaceChain chain(sheet.skins);
    chain.subChain(LINK_LOOP, 0, -1);
    // The 10 pixel image is anchored at its centre and spans -105 to -95, wholly left of the
    // screen. With the default duration of 1, one update is enough to move on to frame 1.
    SpriteObject sprite(-100, 50, chain.getSurf(0));
    sprite.update();
    EXPECT_EQ(sheet.totalDraws(), 0);
    EXPECT_EQ(sprite.pSurface, chain.getSurf(1));
}

TEST_F(Sprite, HiddenSpritesKeepTheirFrame) {
    SkinSheet sheet(3, 10, 10);
    SurfaceChain chain(sheet.skins);
    chain.subChain(LINK_LOOP, 0, -1);
    // With a duration of 3, the five hidden updates would have changed the frame if they were
    // counted. The counter must stay at the 1 left by the single visible update.
    chain.getSurf(0)->frameDuration = 3;
    SpriteObject sprite(100, 100, chain.getSurf(0));
    sprite.update();
    sprite.bHidden = true;
    for (int i = 0; i < 5; ++i)
        sprite.update();
    EXPECT_EQ(sprite.frameCounter, 1);
    EXPECT_EQ(sprite.pSurface, chain.getSurf(0));
    EXPECT_EQ(sheet.totalDraws(), 1);
}

TEST_F(Sprite, FramesLastTheirDurationAndLoop) {
    SkinSheet sheet(3, 10, 10);
    SurfaceChain chain(sheet.skins);
    chain.subChain(LINK_LOOP, 0, -1);
    chain.getSurf(1)->frameDuration = 3;
    SpriteObject sprite(100, 100, chain.getSurf(0));
    std::vector<int> shown;
    for (int i = 0; i < 7; ++i) {
        // Cleared before each update, so the frame found with a draw is the one that this update
        // showed.
        sheet.clearDraws();
        sprite.update();
        for (int f = 0; f < 3; ++f)
            if (!sheet[f].draws.empty())
                shown.push_back(f);
    }
    // Frame 1 holds for its three updates and the others for one each; after frame 2 the loop link
    // leads back to frame 0.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 1, 2, 0, 1}));
}

TEST_F(Sprite, AOneShotChainEndsInTheUpdateThatShowsItsLastFrame) {
    SkinSheet sheet(4, 10, 10);
    SurfaceChain chain(sheet.skins);
    // Frame 0 stays still; 1..3 play once.
    chain.subChain(LINK_ONCE, 1, -1);
    ObjectList list;
    auto* sprite = new SpriteObject(100, 100, chain.getSurf(1));
    // The list destroys the sprite once it is dead, so the local pointer must not be used after
    // the last pass.
    list.append(sprite);
    std::vector<int> shown;
    for (int pass = 0; pass < 3; ++pass) {
        sheet.clearDraws();
        list.update();
        for (int f = 0; f < 4; ++f)
            if (!sheet[f].draws.empty())
                shown.push_back(f);
        // The list empties in the third pass, the same one that draws frame 3. The finished sprite
        // does not linger for a further pass.
        EXPECT_EQ(list.first == nullptr, pass == 2) << "pass " << pass;
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3}));
}

TEST_F(Sprite, CirclesThatOnlyTouchDoNotCollide) {
    // 20 x 20 images anchored at their centre: radius 10 each.
    RecordingSkin skin(20, 20);
    Surface s(&skin);
    struct Row {
        double dx, dy;
        double scale;
        bool bHit;
    };
    // A hit needs a distance strictly below the sum of the radii, 20 x scale. Offset (11.9, 15.9)
    // is about 19.86 away and hits, while (12, 16) is exactly 20 and misses. At scale 0 even two
    // sprites on the same spot miss, since 0 is not below 0.
    const Row rows[] = {
        {20, 0, 1.0, false},      {19.999, 0, 1.0, true}, {0, 20, 1.0, false}, {0, -19.999, 1.0, true},
        {12, 16, 1.0, false},     {11.9, 15.9, 1.0, true}, // 3-4-5 at distance 20
        {10, 0, 0.5, false},      {9.9, 0, 0.5, true},    {0, 0, 0.0, false},
    };
    for (const Row& r : rows) {
        // Both sprites share this surface, so the scale shrinks both circles at once.
        s.collisionScale = r.scale;
        SpriteObject a(300, 200, &s);
        SpriteObject b(300 + r.dx, 200 + r.dy, &s);
        EXPECT_EQ(a.collides(b), r.bHit) << r.dx << ", " << r.dy << " scale " << r.scale;
        // Asked the other way round as well, since the answer must not depend on which sprite does
        // the asking.
        EXPECT_EQ(b.collides(a), r.bHit) << r.dx << ", " << r.dy << " scale " << r.scale;
    }
}

TEST_F(Sprite, CollisionIgnoresTheCameraAndTheMarks) {
    RecordingSkin skin(20, 20);
    Surface s(&skin);
    // Puts both sprites far off the screen. They are about 7.07 apart with radii adding up to 20,
    // so the positions alone decide; a caller that wants hidden or dead sprites left out has to
    // test those marks itself.
    gameGlobal().cameraX = 5000;
    SpriteObject a(0, 0, &s);
    SpriteObject b(5, 5, &s);
    a.bHidden = true;
    b.bDead = true;
    EXPECT_TRUE(a.collides(b));
}

} // namespace
