// SDL's disk audio driver writes what would have been played to a file, in
// real time, on its own thread; a loaded machine can hold that thread back.
// Tests wait for the output they need instead of sleeping a fixed time.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace testsupport {

constexpr auto DISK_AUDIO_PATIENCE = std::chrono::seconds(10);

// Polls until `done()` holds; false when it still does not after the patience.
template <class F>
bool waitUntil(F done) {
    auto until = std::chrono::steady_clock::now() + DISK_AUDIO_PATIENCE;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline std::uintmax_t diskAudioBytes(const std::string& file) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    return ec ? 0 : size;
}

// Waits until the driver has written `seconds` more of float stereo output at
// `rate` frames per second.
inline bool playFor(const std::string& file, int rate, double seconds) {
    std::uintmax_t target = diskAudioBytes(file) + static_cast<std::uintmax_t>(seconds * rate) * 8;
    return waitUntil([&] { return diskAudioBytes(file) >= target; });
}

} // namespace testsupport
