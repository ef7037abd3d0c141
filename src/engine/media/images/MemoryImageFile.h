#pragma once
// An image held in memory as 32-bit pixels (bytes blue, green, red, alpha;
// top row first). Reads TGA (32-bit, uncompressed, bottom-up), BMP (24-bit,
// bottom-up) and JPEG files, chosen by the file name; writes the same three;
// halves by 2 x 2 averaging and dithers to 4 or 5 bits per channel.
//
// Bad image data ends the program through the fatal path with a message that
// names the problem: the readers check every header field and length against
// the data before they use it. check() runs the same decoding without the
// fatal path. Writers fail silently when their file cannot be opened.
// Main thread only.
#include "engine/core/objects/UColor.h"
#include "engine/core/storage/MemoryFile.h"

#include <cstdint>
#include <string>

class MemoryImageFile : public MemoryFile {
public:
    // Reads fileName through the file manager and decodes it; with
    // bHeaderOnly only width and height are read.
    explicit MemoryImageFile(const std::string& fileName, bool bHeaderOnly = false);
    // Decodes bytes held in memory as a file of that name would be decoded;
    // the bytes stay the caller's.
    MemoryImageFile(const std::string& fileName, const std::uint8_t* bytes, std::int32_t size, bool bHeaderOnly);
    // A blank image of width x height pixels, all zero, alpha meaningful.
    MemoryImageFile(std::int32_t width, std::int32_t height);
    MemoryImageFile(const MemoryImageFile&) = delete;
    MemoryImageFile& operator=(const MemoryImageFile&) = delete;
    ~MemoryImageFile() override;

    // Decoders of the file bytes, run by the constructor; fatal on bad data.
    void loadTGA();
    void loadBMP();
    void loadJPG();

    // The screenshot writers: a new file is the user's alone (mode 0600), and
    // nothing but a regular file at the name is written (a link is not
    // followed); a file that cannot be opened is skipped.
    void saveTGA(const std::string& fileName);
    void saveBMP(const std::string& fileName);
    // quality 0..100.
    void saveJPG(const std::string& fileName, int quality);

    // Width and height halve (an odd last column or row is dropped); each
    // channel of a new pixel is the sum of its four old samples, each shifted
    // right by two bits first.
    void halveSize();
    // Floyd-Steinberg error diffusion of blue, green and red down to the top
    // 4 or 5 bits; alpha is untouched.
    void dither4();
    void dither5();

    // Decodes bytes as the file constructor would decode a file of that name,
    // but without the fatal path: false on bad data, with the message the
    // fatal path would show in *pError. For fuzzing and checking tools.
    static bool check(const std::string& fileName, const std::uint8_t* bytes, std::int32_t size, bool bHeaderOnly,
                      std::string* pError);

    // Sizes past these are refused before anything is allocated.
    static constexpr std::int32_t MAX_DIMENSION = 16384;
    static constexpr std::int64_t MAX_PIXELS = std::int64_t(8192) * 8192;
    // A JPEG side past the largest texture is refused before the decoder
    // allocates: a JPEG is only ever read to become a texture, and its
    // decoder's own buffers grow with the image.
    static constexpr std::int32_t MAX_JPEG_DIMENSION = 4096;

    std::uint8_t bAlpha = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    UColor* pImageData = nullptr;
    std::uint8_t bHeaderOnly = 0;

    // What a decoder found wrong: the fatal message and the operation.
    struct Failure {
        std::string message;
        const char* function = "";
    };

private:
    enum Format { FORMAT_NONE, FORMAT_TGA, FORMAT_BMP, FORMAT_JPG };

    struct NoDecode {};
    MemoryImageFile(const std::string& fileName, bool bHeaderOnly, NoDecode);
    // Logs which file is damaged and why, then ends through the fatal path
    // with the decoder's own message.
    [[noreturn]] void fail(const Failure& failure) const;
    static Format formatOf(const std::string& lowerName);
    bool decode(Format format, const std::uint8_t* bytes, std::int32_t count, Failure& failure);
    bool decodeTGA(const std::uint8_t* bytes, std::int32_t count, Failure& failure);
    bool decodeBMP(const std::uint8_t* bytes, std::int32_t count, Failure& failure);
    bool decodeJPG(const std::uint8_t* bytes, std::int32_t count, Failure& failure);
    bool acceptSize(std::int64_t w, std::int64_t h, Failure& failure);
    void allocatePixels();
    void releaseFileBytes();
    void dither(std::uint8_t mask);

    // The image's own lower-cased copy of its file name.
    std::string name;
    // The name the image was read under, as given, for the log.
    std::string sourceName;
};
