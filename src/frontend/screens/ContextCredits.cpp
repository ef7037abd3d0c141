/*
 * Assembles the credits page once, in the constructor, and has no tick of its own: the scroller
 * child carries the lines, while duration and bSkippable tell Context how the screen may end.
 */
#include "frontend/screens/ContextCredits.h"

#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/screens/CreditsScroller.h"
#include "frontend/screens/OptionsFrame.h"
#include "frontend/widgets/TextLabel.h"

namespace {

constexpr double CREDITS_SECONDS = 60.0;
constexpr char VERSION_TEXT[] = "Tovmira v2.90";
constexpr UColor VERSION_COLOR{0xff0080ffu};

} // namespace

ContextCredits::ContextCredits() {
    OptionsFrame::setUp(*this);
    duration = CREDITS_SECONDS;
    bSkippable = true;
    // Positions count from the screen's centre with y upwards, so half sizes of 320 and 240 put
    // the corner at (316, -238).
    const D3DXVECTOR3 corner{static_cast<float>(OptionsFrame::halfWidth() - 4),
                             static_cast<float>(2 - OptionsFrame::halfHeight()), 0};
    auto* version = new TextLabel(corner, VERSION_TEXT, global->fontTiny, VERSION_COLOR);
    version->bShadow = false;
    version->alignment = FONT_ALIGN_RIGHT | FONT_ALIGN_TOP_ON_POINT;
    addChild(version);
    pScroller = new CreditsScroller();
    pScroller->addGameCredits();
    addChild(pScroller);
}

ContextCredits::~ContextCredits() = default;
