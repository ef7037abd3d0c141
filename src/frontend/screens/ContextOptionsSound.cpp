/*
 * Builds the Sound page from a quality selector, two volume sliders and a music toggle, all bound
 * by pointer to fields of global->gameData. The base class sets up the frame before this
 * constructor's body runs and applies the settings when the page is popped.
 */
#include "frontend/screens/ContextOptionsSound.h"

#include "engine/core/engine/Qel.h"
#include "frontend/global/Global.h"
#include "frontend/screens/OptionsFrame.h"
#include "frontend/widgets/EnumSelector.h"
#include "frontend/widgets/SliderItem.h"
#include "frontend/widgets/ToggleItem.h"
#include "localisation/Language.h"

namespace {

// With 0 as the lowest value, this makes three quality levels.
constexpr int QUALITY_HIGHEST = 2;
// The upper end of both sliders, so the record's volumes run from 0 to 24 and are not percentages.
constexpr int VOLUME_MAX = 24;

} // namespace

ContextOptionsSound::ContextOptionsSound() {
    Language* language = qel->pLanguage;
    GlobalData& data = global->gameData;
    OptionsFrame::addTitle(*this, StringId::SOUND);
    addChild(new EnumSelector(D3DXVECTOR3{64, 80, 0}, language->getString(StringId::SOUNDQUALITY),
                              language->getString(StringId::SOUNDQUALITYHINT), &data.audioQuality, 0, QUALITY_HIGHEST,
                              toIndex(StringId::ENUMSOUNDQUALITY0)));
    addChild(new SliderItem(D3DXVECTOR3{64, 40, 0}, language->getString(StringId::SOUNDVOLUME), "", &data.soundVolume,
                            0, VOLUME_MAX));
    addChild(new SliderItem(D3DXVECTOR3{64, 0, 0}, language->getString(StringId::MUSICVOLUME), "", &data.musicVolume,
                            0, VOLUME_MAX));
    addChild(new ToggleItem(D3DXVECTOR3{-11, -40, 0}, language->getString(StringId::INGAMEMUSIC),
                            language->getString(StringId::INGAMEMUSICHINT), &data.bInGameMusic));
    OptionsFrame::addBack(*this);
}

ContextOptionsSound::~ContextOptionsSound() = default;
