#pragma once
// A JPEG picture as the game's fatal-error path writes its crash
// screenshot (MemoryImageFile::saveJPG), read back as bytes.
#include "engine/media/images/MemoryImageFile.h"
#include "support/ProgramProcess.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace testsupport {

inline std::string screenshotBytes(const std::filesystem::path& scratch, int width = 64, int height = 48) {
    MemoryImageFile image(width, height);
    auto* pixels = reinterpret_cast<std::uint8_t*>(image.pImageData);
    for (int i = 0; i < width * height * 4; ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7);
    const std::filesystem::path file = scratch / "screenshot.jpg";
    image.saveJPG(file.string(), 90);
    return readWholeFile(file);
}

} // namespace testsupport
