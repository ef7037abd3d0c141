#pragma once
// The Sound page: the audio quality (the sample rate, used from the next
// start), the sound and music volumes (sliders that apply at each click, so
// they are heard at once) and the in-game music switch. Closing it applies
// the settings. Main thread only.
#include "frontend/screens/ContextSettingsPage.h"

class ContextOptionsSound : public ContextSettingsPage {
public:
    ContextOptionsSound();
    ~ContextOptionsSound() override;
};
