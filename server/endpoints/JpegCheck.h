#pragma once
// Whether bytes are a whole JPEG picture: libjpeg reads its header and
// decodes every scan line, one line at a time; any error or warning (a
// truncated or damaged file) or sides of 0 or above MAX_SIDE pixels
// refuse it. Pure; any thread.
#include <cstddef>
#include <string_view>

class JpegCheck {
public:
    static constexpr unsigned MAX_SIDE = 8192;

    static bool isWholeJpeg(std::string_view bytes);
};
