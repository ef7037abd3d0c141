/*
 * Checks that JpegCheck accepts a real screenshot of the game and refuses empty, shortened,
 * damaged and foreign bytes, most of them derived from that same screenshot.
 */
#include "server/endpoints/JpegCheck.h"

#include "support/ScratchFolder.h"
#include "support/ScreenshotBytes.h"

#include <gtest/gtest.h>

TEST(JpegCheck, OnlyAWholeJpegPicturePasses) {
    const std::string jpeg = testsupport::screenshotBytes(testsupport::scratchFolder("jpeg"));
    ASSERT_GT(jpeg.size(), 100u);
    EXPECT_TRUE(JpegCheck::isWholeJpeg(jpeg)) << "the game's own screenshot";

    std::string damaged = jpeg;
    // Overwrites 40 bytes from the middle and leaves both ends intact, so looking at the start and
    // end alone would not notice. The size check above keeps the range inside the string.
    for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 40; ++i)
        damaged[i] = '\xff';
    const struct {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"nothing", ""},
        {"its start alone", jpeg.substr(0, 4)},
        {"cut in half", jpeg.substr(0, jpeg.size() / 2)},
        {"damaged scans", damaged},
        {"a PNG", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0')},
        {"text", "not a picture at all, just words"},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(JpegCheck::isWholeJpeg(r.bytes)) << r.what;
}
