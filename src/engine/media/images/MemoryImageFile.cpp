/*
 * Holds a picture as an owned array of four-byte pixels, top row first, and can load it, save it
 * as TGA, BMP or JPEG, halve it, or dither it to fewer colour levels. Each way of loading runs an
 * ImageDecoder and ends in adopt, which moves the decoder's pixels here; a decoder's Failure is
 * logged and raised as an error by fail. The static check and prepare only report the outcome to
 * their caller. Saving, halving and dithering work directly on pImageData, width and height, so
 * they need a full load: a header-only one leaves no pixels.
 */
#include "engine/media/images/MemoryImageFile.h"

#include "common/LittleEndian.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/FileManager.h"
#include "engine/core/storage/Logger.h"

#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

// Pixels are handled as their four stored bytes: blue, green, red, alpha.
static_assert(sizeof(UColor) == 4 && std::endian::native == std::endian::little);

namespace {

constexpr int TGA_HEADER_SIZE = 18;
// 14 bytes of file header plus 40 of info header; saveBMP also writes this as the offset of the
// pixels.
constexpr int BMP_HEADER_SIZE = 54;

std::string lowerCase(std::string s) {
    toLower(s);
    return s;
}

// An encoder error has no way back to the writer: its text is fatal at once.
void my_error_exit(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    // libjpeg does not expect error_exit to return, so this relies on QEL_ERROR not coming back.
    QEL_ERROR(text, "my_error_exit");
}

} // namespace

namespace {
// What a read-ahead worker leaves for the image: its decoder, run in full.
struct PreparedImage : ReadAhead::Prepared {
    // Always a full decode, which is why the constructor looks for a prepared image only when it
    // wants the pixels.
    explicit PreparedImage(const std::string& fileName) : decoder(fileName, false) {}
    ImageDecoder decoder;
};
} // namespace

// Uses a picture decoded ahead of time if there is one, otherwise reads and decodes the file now.
// The format comes from the same formatOf in both cases, so they agree on how a name is read.
MemoryImageFile::MemoryImageFile(const std::string& fileName, bool headerOnly)
    : MemoryFile(std::string()), bHeaderOnly(headerOnly), name(lowerCase(fileName)), sourceName(fileName) {
    if (!headerOnly && qel && qel->pFileManager) {
        std::unique_ptr<ReadAhead::Prepared> prepared = qel->pFileManager->takePrepared(fileName);
        // A null result or one of another type fails the cast, and loading goes on from the file
        // as usual.
        if (auto* image = dynamic_cast<PreparedImage*>(prepared.get())) {
            // Moves the pixels out before prepared is destroyed on return; the file itself is not
            // read on this path.
            adopt(image->decoder);
            return;
        }
    }
    readWhole(fileName);
    switch (ImageDecoder::formatOf(name)) {
    case ImageDecoder::FORMAT_TGA:
        loadTGA();
        break;
    case ImageDecoder::FORMAT_BMP:
        loadBMP();
        break;
    case ImageDecoder::FORMAT_JPG:
        loadJPG();
        break;
    case ImageDecoder::FORMAT_NONE:
        QEL_ERROR(format("Unknown image format (%s).", name.c_str()), "MemoryImageFile::MemoryImageFile");
    }
    // The adopted pixels are an array of their own, so the encoded bytes are no longer needed.
    releaseFileBytes();
}

// Decodes bytes the caller already has. They are used only during this call and stay the caller's.
MemoryImageFile::MemoryImageFile(const std::string& fileName, const std::uint8_t* bytes, std::int32_t count,
                                 bool headerOnly)
    : MemoryFile(std::string()), bHeaderOnly(headerOnly), name(lowerCase(fileName)), sourceName(fileName) {
    ImageDecoder decoder(fileName, headerOnly);
    decodeOrFail(decoder, bytes, count);
}

// A blank picture with every byte zero, alpha included. Zero sides are allowed; a negative one
// must be stopped before allocatePixels, where the cast to size_t would make it enormous.
MemoryImageFile::MemoryImageFile(std::int32_t w, std::int32_t h)
    : MemoryFile(std::string()), bAlpha(1), width(w), height(h) {
    QEL_ASSERT(w>=0 && h>=0, "MemoryImageFile::MemoryImageFile");
    allocatePixels();
}

MemoryImageFile::~MemoryImageFile() {
    delete[] pImageData;
    pImageData = nullptr;
}

// Logs before raising, since QEL_ERROR may not return. The log line uses sourceName, which keeps
// the file name's own upper and lower case.
void MemoryImageFile::fail(const Failure& failure) const {
    logEvent("MemoryImageFile::fail",
             format("Image '%s' is damaged or not readable: %s", sourceName.c_str(), failure.message.c_str()));
    QEL_ERROR(failure.message, failure.function);
}

// Takes over the decoder's array and leaves the decoder without one. After a header-only decode
// the size is set but pImageData is null.
void MemoryImageFile::adopt(ImageDecoder& decoder) {
    delete[] pImageData;
    width = decoder.width;
    height = decoder.height;
    bAlpha = decoder.bAlpha;
    pImageData = decoder.pixels.release();
}

void MemoryImageFile::decodeOrFail(ImageDecoder& decoder, const std::uint8_t* bytes, std::int32_t count) {
    Failure failure;
    if (!decoder.decode(bytes, count, failure))
        fail(failure);
    adopt(decoder);
}

void MemoryImageFile::loadTGA() { loadAs(&ImageDecoder::decodeTGA); }
void MemoryImageFile::loadBMP() { loadAs(&ImageDecoder::decodeBMP); }
void MemoryImageFile::loadJPG() { loadAs(&ImageDecoder::decodeJPG); }

// Runs the one reader it is given instead of choosing by name. It reads pData and size, so it has
// to come after readWhole and before releaseFileBytes.
void MemoryImageFile::loadAs(bool (ImageDecoder::*decodeAs)(const std::uint8_t*, std::int32_t, Failure&)) {
    ImageDecoder decoder(sourceName, bHeaderOnly != 0);
    Failure failure;
    if (!(decoder.*decodeAs)(pData.get(), size, failure))
        fail(failure);
    adopt(decoder);
}

// Runs the same decoder as a real load and throws the pixels away. pError may be null, and it is
// written only on failure.
bool MemoryImageFile::check(const std::string& fileName, const std::uint8_t* bytes, std::int32_t count,
                            bool headerOnly, std::string* pError) {
    ImageDecoder decoder(fileName, headerOnly);
    Failure failure;
    const bool ok = decoder.decode(bytes, count, failure);
    if (!ok && pError)
        *pError = failure.message;
    return ok;
}

// Decodes for a later constructor call. Bad data gives null rather than an error, so the
// constructor then reads the file itself and reports the problem there.
std::unique_ptr<ReadAhead::Prepared> MemoryImageFile::prepare(const std::string& fileName,
                                                             std::vector<std::uint8_t>& bytes) {
    // The decoder takes a 32-bit signed count; 2147483648 bytes would turn negative in the cast
    // below.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return nullptr;
    auto prepared = std::make_unique<PreparedImage>(fileName);
    Failure failure;
    if (!prepared->decoder.decode(bytes.data(), static_cast<std::int32_t>(bytes.size()), failure))
        return nullptr;
    return prepared;
}

// Frees the old array, then sizes the new one from width and height, which must be set first. The
// product is taken in size_t, as 50000x50000 would not fit in 32 signed bits.
void MemoryImageFile::allocatePixels() {
    delete[] pImageData;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    pImageData = new UColor[n];
    std::memset(static_cast<void*>(pImageData), 0, n * sizeof(UColor));
}

void MemoryImageFile::releaseFileBytes() {
    pData.reset();
    size = 0;
}

void MemoryImageFile::saveTGA(const std::string& fileName) {
    DiskFile file(fileName, DiskFile::WRITE | DiskFile::PRIVATE);
    // A file that cannot be opened ends the save with nothing written and no error raised; the
    // other two savers do the same.
    if (!file.bOk)
        return;
    std::uint8_t header[TGA_HEADER_SIZE] = {};
    // The header matches what decodeTGA accepts: type 2, 32 bits, no image ID and no colour map,
    // the last two left at zero.
    header[2] = 2;
    writeLE16(header + 12, static_cast<std::uint32_t>(width));
    writeLE16(header + 14, static_cast<std::uint32_t>(height));
    header[16] = 32;
    // Eight alpha bits, with the top-first bit 0x20 clear, so the rows must go out bottom first.
    header[17] = 8;
    file.write(header, sizeof header);
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(pImageData);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (std::int32_t y = height - 1; y >= 0; --y)
        file.write(pixels + y * rowBytes, rowBytes);
}

void MemoryImageFile::saveBMP(const std::string& fileName) {
    DiskFile file(fileName, DiskFile::WRITE | DiskFile::PRIVATE);
    if (!file.bOk)
        return;
    // Rounds the row up to a multiple of four: width 6 gives 18 bytes and a stride of 20. With
    // height 2 the file size below is 20 * 2 + 54 = 94.
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    std::uint8_t header[BMP_HEADER_SIZE] = {};
    header[0] = 'B';
    header[1] = 'M';
    writeLE32(header + 2, stride * static_cast<std::uint32_t>(height) + BMP_HEADER_SIZE);
    writeLE32(header + 10, BMP_HEADER_SIZE);
    // Size of the info header that starts here. Fields not set below stay zero, which for the
    // compression field means uncompressed.
    writeLE32(header + 14, 40);
    writeLE32(header + 18, static_cast<std::uint32_t>(width));
    writeLE32(header + 22, static_cast<std::uint32_t>(height));
    writeLE16(header + 26, 1);
    writeLE16(header + 28, 24);
    file.write(header, sizeof header);

    // One zero-filled row buffer of the padded row size, whatever the width.
    std::vector<std::uint8_t> row(stride, 0);
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(pImageData);
    for (std::int32_t y = height - 1; y >= 0; --y) {
        const std::uint8_t* in = pixels + size_t(y) * width * 4;
        // Alpha is dropped. The loop writes only the first 3 * width bytes, so the padding at the
        // end of the buffer stays zero for each row.
        for (std::int32_t x = 0; x < width; ++x) {
            row[3 * x + 0] = in[4 * x + 0];
            row[3 * x + 1] = in[4 * x + 1];
            row[3 * x + 2] = in[4 * x + 2];
        }
        file.write(row.data(), row.size());
    }
}

void MemoryImageFile::saveJPG(const std::string& fileName, int quality) {
    DiskFile file(fileName, DiskFile::WRITE | DiskFile::PRIVATE);
    if (!file.bOk)
        return;
    std::FILE* out = file.stream;

    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors; // an encoder error is fatal
    cinfo.err = jpeg_std_error(&errors);
    errors.error_exit = my_error_exit;
    jpeg_create_compress(&cinfo);
    // libjpeg writes to this stream but does not close it.
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Picks its defaults from in_color_space, so that must be set first; the quality call then
    // changes the tables made here.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // TRUE writes all tables, so the file stands on its own. A zero width or height is an error to
    // libjpeg and ends in my_error_exit.
    jpeg_start_compress(&cinfo, TRUE);

    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    // libjpeg takes an array of row pointers; one buffer serves all rows because each is consumed
    // before jpeg_write_scanlines returns.
    JSAMPROW rows[1] = {row.data()};
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(pImageData);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = pixels + size_t(y) * width * 4;
        for (std::int32_t x = 0; x < width; ++x) {
            // Swaps blue and red back to the order declared by JCS_RGB; alpha is lost.
            row[3 * x + 0] = in[4 * x + 2];
            row[3 * x + 1] = in[4 * x + 1];
            row[3 * x + 2] = in[4 * x + 0];
        }
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Flushes what is buffered and writes the end marker. It expects exactly image_height rows to
    // have been written.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

void MemoryImageFile::halveSize() {
    logEvent("MemoryImageFile::halveSize",
             format("Halving texture size (original size: %dx%d)", width, height));
    // An odd last column or row is dropped: 5x3 becomes 2x1, and a side of 1 becomes 0, for which
    // one unused element is still allocated below.
    const std::int32_t newWidth = width / 2;
    const std::int32_t newHeight = height / 2;
    const size_t n = static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight);
    auto* halved = new UColor[n > 0 ? n : 1];
    const auto* in = reinterpret_cast<const std::uint8_t*>(pImageData);
    auto* out = reinterpret_cast<std::uint8_t*>(halved);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (std::int32_t y = 0; y < newHeight; ++y) {
        const std::uint8_t* top = in + size_t(2 * y) * rowBytes;
        const std::uint8_t* bottom = top + rowBytes;
        std::uint8_t* pixel = out + (size_t(y) * newWidth) * 4;
        for (std::int32_t x = 0; x < newWidth; ++x) {
            for (int c = 0; c < 4; ++c) {
                // Byte offsets of one channel in two neighbouring pixels: x = 1, c = 2 gives 10
                // and 14, the third byte of pixels 2 and 3.
                const size_t left = size_t(8 * x + c), right = left + 4;
                // Each value is quartered before adding so the sum fits a byte. The rounding is
                // always down: four times 255 gives 4 * 63 = 252.
                pixel[4 * x + c] =
                    std::uint8_t((top[left] >> 2) + (top[right] >> 2) + (bottom[left] >> 2) + (bottom[right] >> 2));
            }
        }
    }
    // Freed only now, as the loop reads from it; the size changes together with the array.
    delete[] pImageData;
    pImageData = halved;
    width = newWidth;
    height = newHeight;
}

// Keeps the top four bits of each colour channel, 16 levels; dither5 keeps five bits, 32 levels.
void MemoryImageFile::dither4() { dither(0xF0); }
void MemoryImageFile::dither5() { dither(0xF8); }

// Cuts each colour channel to the mask's bits and spreads what was cut off over neighbours not yet
// visited, in Floyd-Steinberg shares of 7, 3, 5 and 1 sixteenths. Works in place and leaves alpha
// alone.
void MemoryImageFile::dither(std::uint8_t mask) {
    const std::uint8_t remainder = std::uint8_t(~mask);
    // Error cells of one byte per colour channel; cell 0 and cell width + 1
    // catch what falls off the left and right ends. Errors are kept sixteen
    // times too large and divided when read.
    const size_t cells = static_cast<size_t>(width) + 2;
    std::vector<std::uint8_t> rowA(cells * 3, 0), rowB(cells * 3, 0);
    std::uint8_t* current = rowA.data();
    std::uint8_t* next = rowB.data();
    auto* pixels = reinterpret_cast<std::uint8_t*>(pImageData);

    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* pixel = pixels + size_t(y) * width * 4;
        for (std::int32_t x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                // Pixel x reads cell x + 1, since cell 0 lies left of the row. Values are only
                // ever cut downwards, so the carried error is never negative and only the upper
                // limit needs a check.
                int v = pixel[4 * x + c] + (current[(x + 1) * 3 + c] >> 4);
                if (v > 255)
                    v = 255;
                pixel[4 * x + c] = std::uint8_t(v & mask);
                // With mask 0xF0, a channel of 100 and a cell of 48 give v = 103: 96 is stored and
                // e is 7. The four cells below gain 49, 21, 35 and 7, together 16 * 7.
                const std::uint8_t e = std::uint8_t(v & remainder);
                current[(x + 2) * 3 + c] = std::uint8_t(current[(x + 2) * 3 + c] + 7 * e);
                next[x * 3 + c] = std::uint8_t(next[x * 3 + c] + 3 * e);
                next[(x + 1) * 3 + c] = std::uint8_t(next[(x + 1) * 3 + c] + 5 * e);
                next[(x + 2) * 3 + c] = std::uint8_t(next[(x + 2) * 3 + c] + e);
            }
        }
        // What fell off both ends goes into the next row's first pixel.
        for (int c = 0; c < 3; ++c)
            next[3 + c] = std::uint8_t(next[3 + c] + next[c] + current[(width + 1) * 3 + c]);
        // Must follow the loop above, which still reads this row's last cell. The cleared row then
        // becomes the next one, so two buffers serve any height.
        std::memset(current, 0, cells * 3);
        std::swap(current, next);
    }
}
