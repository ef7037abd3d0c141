#pragma once
// The Graphics page: the detail level, and in the advanced panel the video
// mode (not below 640 x 480 unless debugging is unlocked), full screen,
// vertical sync, the bilinear filter and the frame-rate counter. Closing it
// applies the settings; a changed display goes through the engine's freeze
// and device reset. Main thread only.
#include "frontend/screens/ContextSettingsPage.h"

class ContextOptionsGraphics : public ContextSettingsPage {
public:
    ContextOptionsGraphics();
    ~ContextOptionsGraphics() override;
};
