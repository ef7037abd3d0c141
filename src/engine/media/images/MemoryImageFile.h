#pragma once
// An image held in memory as 32-bit pixels (bytes blue, green, red, alpha;
// top row first). Reads TGA (32-bit, uncompressed, bottom-up), BMP (24-bit,
// bottom-up) and JPEG files, chosen by the file name; writes the same three;
// halves by 2 x 2 averaging and dithers to 4 or 5 bits per channel.
//
// Bad image data ends the program through the fatal path with a message that
// names the problem: the readers check every header field and length against
// the data before they use it (the decoding is ImageDecoder's). check() runs
// the same decoding without the fatal path. Main thread only, but for
// prepare(), which a read-ahead worker runs.
#include "engine/core/objects/UColor.h"
#include "engine/core/storage/MemoryFile.h"
#include "engine/core/storage/ReadAhead.h"
#include "engine/media/images/ImageDecoder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MemoryImageFile : public MemoryFile {
public:
    // Reads fileName through the file manager and decodes it; with
    // bHeaderOnly only width and height are read. A full read takes the
    // pixels a read-ahead queue decoded for the file instead, when it has.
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

    // The screenshot writers: the whole file is made in memory and written as
    // the records are (DiskFile::writeReplacing: a fresh private file, mode
    // 0600, synced and renamed over the name; nothing at the name is written
    // through), so a full disk or a crash never leaves part of one. A
    // failure leaves no file of its own, is one line in the log and on
    // standard error ("Could not save the screenshot '<name>': No space left
    // on device. No file was made.") and gives false.
    bool saveTGA(const std::string& fileName) const;
    bool saveBMP(const std::string& fileName) const;
    // quality 0..100.
    bool saveJPG(const std::string& fileName, int quality) const;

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

    // A read-ahead preparation: the file's bytes decoded in full, or null
    // when they do not decode (the file is then read and refused at its use).
    static std::unique_ptr<ReadAhead::Prepared> prepare(const std::string& fileName, std::vector<std::uint8_t>& bytes);

    static constexpr std::int32_t MAX_DIMENSION = ImageDecoder::MAX_DIMENSION;
    static constexpr std::int64_t MAX_PIXELS = ImageDecoder::MAX_PIXELS;
    static constexpr std::int32_t MAX_JPEG_DIMENSION = ImageDecoder::MAX_JPEG_DIMENSION;

    std::uint8_t bAlpha = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    UColor* pImageData = nullptr;
    std::uint8_t bHeaderOnly = 0;

    using Failure = ImageDecoder::Failure;

private:
    // Logs which file is damaged and why, then ends through the fatal path
    // with the decoder's own message.
    [[noreturn]] void fail(const Failure& failure) const;
    // Runs the decoder over the bytes and takes its result; fatal on bad data.
    void decodeOrFail(ImageDecoder& decoder, const std::uint8_t* bytes, std::int32_t count);
    // Decodes the held file bytes in one format; fatal on bad data.
    void loadAs(bool (ImageDecoder::*decodeAs)(const std::uint8_t*, std::int32_t, Failure&));
    // Takes the decoder's size, alpha and pixels.
    void adopt(ImageDecoder& decoder);
    void allocatePixels();
    void releaseFileBytes();
    void dither(std::uint8_t mask);

    // The image's own lower-cased copy of its file name.
    std::string name;
    // The name the image was read under, as given, for the log.
    std::string sourceName;
};
