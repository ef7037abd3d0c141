/*
 * Lays out the Graphics page in two halves, the detail selector on the left and the advanced panel
 * on the right. The selectors and toggles hold pointers into global->gameData, so they change the
 * record directly, while the display waits until the base class applies the settings on closing.
 * The switches come from a table, so another one needs a row there and a matching bool in
 * GlobalData.
 */
#include "frontend/screens/ContextOptionsGraphics.h"

#include "engine/core/engine/Qel.h"
#include "frontend/global/Global.h"
#include "frontend/screens/OptionsFrame.h"
#include "frontend/widgets/CaptionPanel.h"
#include "frontend/widgets/EnumSelector.h"
#include "frontend/widgets/ToggleItem.h"
#include "localisation/Language.h"

namespace {

constexpr int VIDEO_MODE_LOWEST = 0;   // 320 x 240, only for debugging
constexpr int VIDEO_MODE_PLAYABLE = 1; // 640 x 480
constexpr int VIDEO_MODE_HIGHEST = 3;  // 1024 x 768
constexpr int VIDEO_MODE_WIDTH = 128;

struct ToggleRow {
    StringId caption;
    StringId hint;
    // A pointer to member, so the table can be a compile-time constant and still name fields of a
    // record that exists only at run time.
    bool GlobalData::*field;
    float y;
};

constexpr ToggleRow TOGGLE_ROWS[] = {
    {StringId::FULLSCREEN, StringId::FULLSCREENHINT, &GlobalData::bFullScreen, 40},
    {StringId::VSYNC, StringId::VSYNCHINT, &GlobalData::bVSync, 0},
    {StringId::BILINEARFILTER, StringId::BILINEARFILTERHINT, &GlobalData::bBilinearFilter, -40},
    {StringId::SHOWFPS, StringId::SHOWFPSHINT, &GlobalData::bShowFps, -80},
};

} // namespace

ContextOptionsGraphics::ContextOptionsGraphics() {
    Language* language = qel->pLanguage;
    GlobalData& data = global->gameData;
    // The centre of each half: with a half width of 320 this is 160, which puts the detail
    // selector at x = -160, the panel at 160, the video mode at 224 and the toggles at 185.
    const float quarter = static_cast<float>(OptionsFrame::halfWidth() / 2);
    OptionsFrame::addTitle(*this, StringId::GRAPHICS);

    auto* detail = new EnumSelector(D3DXVECTOR3{-quarter, 0, 0}, language->getString(StringId::DETAIL),
                                    language->getString(StringId::DETAILHINT), &data.detailLevel, 0, 1,
                                    toIndex(StringId::ENUMDETAIL0));
    detail->captionLocation = 8;
    addChild(detail);

    addChild(new CaptionPanel(D3DXVECTOR3{quarter, 0, 0}, language->getString(StringId::ADVANCEDOPTIONS), 320, 300));
    // Locked gives the range 1 to 3, unlocked 0 to 3.
    const int lowestMode = qel->bDebugLocked ? VIDEO_MODE_PLAYABLE : VIDEO_MODE_LOWEST;
    auto* videoMode = new EnumSelector(D3DXVECTOR3{quarter + 64, 80, 0}, language->getString(StringId::VIDEOMODE),
                                       language->getString(StringId::VIDEOMODEHINT), &data.videoMode, lowestMode,
                                       VIDEO_MODE_HIGHEST, toIndex(StringId::ENUMVIDEOMODES0));
    videoMode->setWidth(VIDEO_MODE_WIDTH);
    addChild(videoMode);
    for (const ToggleRow& row : TOGGLE_ROWS)
        addChild(new ToggleItem(D3DXVECTOR3{quarter + 25, row.y, 0}, language->getString(row.caption),
                                language->getString(row.hint), &(data.*row.field)));
    OptionsFrame::addBack(*this);
}

ContextOptionsGraphics::~ContextOptionsGraphics() = default;
