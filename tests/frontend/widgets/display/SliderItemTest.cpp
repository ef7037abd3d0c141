// A slider bound to the record's sound volume: each click is heard at once,
// the mixer's sample volume following the new value.
#include "frontend/widgets/SliderItem.h"
#include "platform/bass/Bass.h"

#include "SettingsWidgetFixture.h"

namespace {

using settingstest::SettingsFixture;
using Sliders = SettingsFixture;

TEST_F(Sliders, EveryClickAppliesTheVolumeToTheMixer) {
    int& volume = global->gameData.soundVolume;
    volume = 23;
    pushItem(new SliderItem(D3DXVECTOR3{0, 0, 0}, "S", "", &volume, 0, 24));
    clickAt(76, 0);
    EXPECT_EQ(volume, 24);
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 10000u);
    volume = 16;
    clickAt(-76, 0);
    EXPECT_EQ(volume, 15);
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 6250u);
}

} // namespace
