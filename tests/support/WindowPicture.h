#pragma once
// A picture of one X window as the X server shows it, taken from outside
// the program with ImageMagick's `import` (the window's own pixels, nothing
// on top of it): kept as a PNG to look at, and read back as 8-bit RGB
// through ImageMagick's `stream`, so that a test can measure what a player
// sees on a program it does not run itself, and wait for its screen to
// come to rest.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace testsupport {

struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3, rows top to bottom

    // 0xRRGGBB of the pixel; black outside the picture.
    std::uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
        return (std::uint32_t(rgb[i]) << 16) | (std::uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
    }
};

namespace windowpicture {

// The command's exit status; -1 when it could not be run. The words are the
// test's own (window ids and paths it made), never outside text.
inline int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string quoted(const std::string& word) {
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace windowpicture

// Takes the window (an X window id, as xdotool names it) into png and reads
// it back; nothing when either tool failed or the picture is not whole.
inline std::optional<WindowPicture> takeWindowPicture(const std::string& window,
                                                      const std::filesystem::path& png) {
    using windowpicture::quoted;
    std::filesystem::create_directories(png.parent_path());
    if (windowpicture::run("timeout 20 import -window " + quoted(window) + " " +
                           quoted("png:" + png.string()) + " 2>/dev/null") != 0)
        return std::nullopt;
    WindowPicture picture;
    FILE* size =
        popen(("timeout 20 identify -format '%w %h' " + quoted(png.string()) + " 2>/dev/null").c_str(), "r");
    if (!size)
        return std::nullopt;
    if (std::fscanf(size, "%d %d", &picture.width, &picture.height) != 2)
        picture.width = picture.height = 0;
    pclose(size);
    if (picture.width <= 0 || picture.height <= 0)
        return std::nullopt;
    const std::filesystem::path raw = png.string() + ".rgb";
    const int status = windowpicture::run("timeout 20 stream -map rgb -storage-type char " +
                                          quoted(png.string()) + " " + quoted(raw.string()) + " 2>/dev/null");
    std::ifstream in(raw, std::ios::binary);
    picture.rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    std::error_code ignored;
    std::filesystem::remove(raw, ignored);
    if (status != 0 || picture.rgb.size() != std::size_t(picture.width) * std::size_t(picture.height) * 3)
        return std::nullopt;
    return picture;
}

} // namespace testsupport

namespace testsupport {

// White ink, as the front end draws its texts and as little else on its
// screens is: the menu background is dim but for its stars, small specks
// that drift. The blended rim of a letter is left out, so that a text
// reads the same over any part of the background.
inline bool isWhiteInk(std::uint32_t rgb) {
    return std::min({(rgb >> 16) & 0xFFu, (rgb >> 8) & 0xFFu, rgb & 0xFFu}) >= 0xC8u;
}

// The pixels that are white ink in one picture and not in the other.
inline int inkDifference(const WindowPicture& a, const WindowPicture& b) {
    if (a.width != b.width || a.height != b.height)
        return a.width * a.height + b.width * b.height;
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            count += isWhiteInk(a.at(x, y)) != isWhiteInk(b.at(x, y)) ? 1 : 0;
    return count;
}

// Pictures of the window, one every `every`, until the screen has come to
// rest: two in a row whose white ink differs only by the drifting stars.
// When `from` is given, that picture's ink must also differ from it by a
// screen's change. The last picture is kept in png. Nothing when the time
// ran out first.
inline std::optional<WindowPicture>
waitForRestingPicture(const std::string& window, const std::filesystem::path& png,
                      std::chrono::milliseconds limit, const WindowPicture* from = nullptr,
                      std::chrono::milliseconds every = std::chrono::milliseconds(300)) {
    // Measured on the menu: the stars move some 10 to 30 ink pixels in
    // 300 ms; a screen's texts are thousands.
    constexpr int DRIFT = 100;
    constexpr int CHANGE = 500;
    const auto end = std::chrono::steady_clock::now() + limit;
    std::optional<WindowPicture> last;
    while (std::chrono::steady_clock::now() < end) {
        std::optional<WindowPicture> now = takeWindowPicture(window, png);
        if (now && last && inkDifference(*now, *last) <= DRIFT &&
            (!from || inkDifference(*now, *from) >= CHANGE))
            return now;
        last = std::move(now);
        std::this_thread::sleep_for(every);
    }
    return std::nullopt;
}

} // namespace testsupport
