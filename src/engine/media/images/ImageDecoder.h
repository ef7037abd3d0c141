#pragma once
// Decodes the bytes of a TGA (32-bit, uncompressed, bottom-up), BMP (24-bit,
// bottom-up) or JPEG file, chosen by the file name, into 32-bit pixels
// (bytes blue, green, red, alpha; top row first). Every header field and
// length is checked against the data before it is used; bad data is a
// failure with the message and operation the image file's fatal path shows,
// never fatal here. Not an engine object and touching no engine state, so a
// decoder may run on any thread; one decoder is used by one thread at a time.
#include "engine/core/objects/UColor.h"

#include <cstdint>
#include <memory>
#include <string>

class ImageDecoder {
public:
    enum Format { FORMAT_NONE, FORMAT_TGA, FORMAT_BMP, FORMAT_JPG };

    // What a decoder found wrong: the fatal message and the operation.
    struct Failure {
        std::string message;
        const char* function = "";
    };

    // Sizes past these are refused before anything is allocated.
    static constexpr std::int32_t MAX_DIMENSION = 16384;
    static constexpr std::int64_t MAX_PIXELS = std::int64_t(8192) * 8192;
    // A JPEG side past the largest texture is refused before the decoder
    // allocates: a JPEG is only ever read to become a texture, and its
    // decoder's own buffers grow with the image.
    static constexpr std::int32_t MAX_JPEG_DIMENSION = 4096;

    // fileName picks the format and names the image in messages; with
    // bHeaderOnly only width and height are read.
    ImageDecoder(const std::string& fileName, bool bHeaderOnly);

    // The format of a lower-cased name: the first extension found in it.
    static Format formatOf(const std::string& lowerName);
    // Decodes by the name's format; false with failure filled in on bad data.
    bool decode(const std::uint8_t* bytes, std::int32_t count, Failure& failure);
    bool decodeTGA(const std::uint8_t* bytes, std::int32_t count, Failure& failure);
    bool decodeBMP(const std::uint8_t* bytes, std::int32_t count, Failure& failure);
    bool decodeJPG(const std::uint8_t* bytes, std::int32_t count, Failure& failure);

    // The lower-cased file name.
    std::string name;
    bool bHeaderOnly = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t bAlpha = 0;
    // width x height pixels after a full decode; null after a header-only one.
    std::unique_ptr<UColor[]> pixels;

private:
    bool acceptSize(std::int64_t w, std::int64_t h, Failure& failure);
    void allocatePixels();
};
