// The shared menu background on the real program: the starfield behind a
// menu screen, the drift toward the pointer at a speed that grows with its
// distance from the centre, and the wrap by whole tiles.
#include "engine/media/drawing/Skin.h"
#include "frontend/screens/BlenderCamera.h"
#include "frontend/screens/ContextBackground.h"
#include "frontend/screens/ContextHallOfFame.h"
#include "frontend/stack/Starfield.h"

#include "support/FrontEndFixture.h"

namespace {

using testsupport::FrontEndFixture;
using Background = FrontEndFixture;

// Shows a menu screen so that the shared background runs behind it, then places the pointer and
// the camera and lets frames pass. The pointer's distance from the centre sets the speed at which
// the base position drifts, and the camera takes its eye from that position. Both tests put the
// camera at a known place first, since the drift adds to wherever it stands.
TEST_F(Background, DriftsTowardThePointerAtFiftyUnitsASecondAtTheEdgeAndRestsAtTheCentre) {
    startWithBase();
    push(new ContextHallOfFame(), 1);
    ContextBackground* background = global->menuBackground;
    ASSERT_NE(dynamic_cast<Starfield*>(static_cast<BasicLink*>(background->first)), nullptr);
    EXPECT_EQ(std::string(background->getClassInfo()->name), "ContextBlender");
    BlenderCamera* camera = background->getBlenderCamera();

    moveMouseTo(0, 0);
    camera->basePosition = {100, 100, -320};
    frame();
    D3DXVECTOR3 before = camera->basePosition;
    frames(10);
    EXPECT_NEAR(camera->basePosition.x, before.x, 1e-3) << "the centre holds the background still";
    EXPECT_NEAR(camera->basePosition.y, before.y, 1e-3);

    moveMouseTo(-320, 0);
    frame();
    float x0 = camera->basePosition.x;
    // The background's own clock gives the divisor, so the rate does not depend on how long the
    // frames took: 0.4 s should move x by -20.
    double t0 = background->time;
    frames(20);
    double seconds = background->time - t0;
    ASSERT_GT(seconds, 0.0);
    EXPECT_NEAR((camera->basePosition.x - x0) / seconds, -50.0, 0.5) << "left edge: 50 units a second";
    EXPECT_NEAR(camera->basePosition.y, before.y, 1e-3);
    EXPECT_EQ(camera->position.x, camera->basePosition.x) << "the eye follows in the same frame";
}

TEST_F(Background, TheDriftWrapsByWholeTilesSoThePictureStaysTheSame) {
    startWithBase();
    auto* hof = new ContextHallOfFame();
    push(hof, 1);
    ContextBackground* background = global->menuBackground;
    auto* stars = static_cast<Starfield*>(static_cast<BasicLink*>(background->first));
    float tw = stars->pSkin->width;
    float th = stars->pSkin->height;
    ASSERT_GT(tw, 0.0f);
    // With the pointer at the centre there is no drift, so any change of position below comes from
    // the wrap.
    moveMouseTo(0, 0);
    BlenderCamera* camera = background->getBlenderCamera();
    camera->basePosition = {5.25f, 7.5f, -320};
    frames(2);
    auto reference = backBuffer();

    // Whole tiles away in both directions. With a tile 256 wide, x would be 768005.25 and has to
    // come back to 5.25.
    camera->basePosition = {5.25f + 3000 * tw, 7.5f - 2000 * th, -320};
    frames(2);
    EXPECT_FLOAT_EQ(camera->basePosition.x, 5.25f);
    EXPECT_FLOAT_EQ(camera->basePosition.y, 7.5f);
    auto wrapped = backBuffer();
    int differing = 0;
    // The mask drops the alpha byte, and each comparison adds 0 or 1, so this counts pixels whose
    // colour differs.
    for (int i = 0; i < reference->width * reference->height; ++i)
        differing += (reference->pImageData[i] & 0xffffffu) != (wrapped->pImageData[i] & 0xffffffu);
    EXPECT_LT(differing, 50) << "the same stars (the highlight pulse aside)";
}

} // namespace
