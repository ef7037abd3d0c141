#pragma once
// Placeholder for the persistent game record; replaced by the record's own
// implementation.
#include <cstdint>

class GlobalData {
public:
    static constexpr int ACTIONS = 6;
    static constexpr int ACTION_FIRE = 4;
    void addPlayTimeAndSave() {}
    std::int32_t detailLevel = 1;
    std::int32_t videoMode = 1;
    std::int32_t maxFps = 25;
    bool bFullScreen = true;
    bool bBilinearFilter = true;
    bool bVSync = true;
    bool bShowFps = false;
    std::int32_t audioQuality = 1;
    std::int32_t soundVolume = 24;
    std::int32_t musicVolume = 15;
    std::int32_t mouseSpeed = 2;
    std::int32_t keyBindings[6][2] = {{0xCB, 0x1E}, {0xCD, 0x20}, {0xC8, 0x11}, {0xD0, 0x2D}, {0x39, 0x2A}, {0x1C, 0x1D}};
};
