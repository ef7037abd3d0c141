#include "engine/media/images/MemoryImageFile.h"

#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/LittleEndian.h"
#include "engine/core/storage/Logger.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

// Pixels are handled as their four stored bytes: blue, green, red, alpha.
static_assert(sizeof(UColor) == 4 && std::endian::native == std::endian::little);

namespace {

constexpr int TGA_HEADER_SIZE = 18;
constexpr int BMP_HEADER_SIZE = 54;

std::int32_t readLE16s(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

std::string lowerCase(std::string s) {
    toLower(s);
    return s;
}

// libjpeg reports errors through error_exit, which must not return. During
// decoding it records the failure and jumps back to the decoder; without a
// jump target (encoding) the text is fatal at once. Only plain data lives in
// the frames the jump leaves.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf* pJump;
    MemoryImageFile::Failure* pFailure;
};

// The decoder's library state, zero-filled, kept on the heap.
struct JpegDecoder {
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    jpeg_source_mgr source;
    std::jmp_buf jump;
};

[[noreturn]] void failJpeg(j_common_ptr cinfo, const char* message, const char* function) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    if (manager->pJump == nullptr)
        QEL_ERROR(message, function);
    manager->pFailure->message = message;
    manager->pFailure->function = function;
    std::longjmp(*manager->pJump, 1);
}

void my_error_exit(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    failJpeg(cinfo, text, "my_error_exit");
}

// The whole file is in memory, so the library asks for more data only when
// the file ends early.
boolean mem_fill_input_buffer(j_decompress_ptr cinfo) {
    failJpeg(reinterpret_cast<j_common_ptr>(cinfo), "Should not ever be called.", "mem_fill_input_buffer");
}

void mem_init_source(j_decompress_ptr) {}
void mem_term_source(j_decompress_ptr) {}

// A damaged file may ask to skip past its end: stop at the end, where the
// next read reports the file as truncated.
void mem_skip_input_data(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* source = cinfo->src;
    if (count <= 0)
        return;
    const size_t n = static_cast<size_t>(count) < source->bytes_in_buffer ? static_cast<size_t>(count)
                                                                           : source->bytes_in_buffer;
    source->next_input_byte += n;
    source->bytes_in_buffer -= n;
}

} // namespace

MemoryImageFile::MemoryImageFile(const std::string& fileName, bool headerOnly)
    : MemoryFile(fileName), bHeaderOnly(headerOnly), name(lowerCase(fileName)), sourceName(fileName) {
    switch (formatOf(name)) {
    case FORMAT_TGA:
        loadTGA();
        break;
    case FORMAT_BMP:
        loadBMP();
        break;
    case FORMAT_JPG:
        loadJPG();
        break;
    case FORMAT_NONE:
        QEL_ERROR(format("Unknown image format (%s).", name.c_str()), "MemoryImageFile::MemoryImageFile");
    }
    releaseFileBytes();
}

MemoryImageFile::MemoryImageFile(const std::string& fileName, const std::uint8_t* bytes, std::int32_t count,
                                 bool headerOnly)
    : MemoryFile(std::string()), bHeaderOnly(headerOnly), name(lowerCase(fileName)), sourceName(fileName) {
    Failure failure;
    if (!decode(formatOf(name), bytes, count, failure))
        fail(failure);
}

MemoryImageFile::MemoryImageFile(std::int32_t w, std::int32_t h)
    : MemoryFile(std::string()), bAlpha(1), width(w), height(h) {
    QEL_ASSERT(w>=0 && h>=0, "MemoryImageFile::MemoryImageFile");
    allocatePixels();
}

MemoryImageFile::MemoryImageFile(const std::string& fileName, bool headerOnly, NoDecode)
    : MemoryFile(std::string()), bHeaderOnly(headerOnly), name(lowerCase(fileName)) {}

MemoryImageFile::~MemoryImageFile() {
    delete[] pImageData;
    pImageData = nullptr;
}

MemoryImageFile::Format MemoryImageFile::formatOf(const std::string& lowerName) {
    if (lowerName.find(".tga") != std::string::npos)
        return FORMAT_TGA;
    if (lowerName.find(".bmp") != std::string::npos)
        return FORMAT_BMP;
    if (lowerName.find(".jpg") != std::string::npos)
        return FORMAT_JPG;
    return FORMAT_NONE;
}

void MemoryImageFile::fail(const Failure& failure) const {
    logEvent("MemoryImageFile::fail",
             format("Image '%s' is damaged or not readable: %s", sourceName.c_str(), failure.message.c_str()));
    QEL_ERROR(failure.message, failure.function);
}

void MemoryImageFile::loadTGA() {
    Failure failure;
    if (!decodeTGA(pData.get(), size, failure))
        fail(failure);
}

void MemoryImageFile::loadBMP() {
    Failure failure;
    if (!decodeBMP(pData.get(), size, failure))
        fail(failure);
}

void MemoryImageFile::loadJPG() {
    Failure failure;
    if (!decodeJPG(pData.get(), size, failure))
        fail(failure);
}

bool MemoryImageFile::check(const std::string& fileName, const std::uint8_t* bytes, std::int32_t count,
                            bool headerOnly, std::string* pError) {
    MemoryImageFile image(fileName, headerOnly, NoDecode{});
    Failure failure;
    const bool ok = image.decode(formatOf(image.name), bytes, count, failure);
    if (!ok && pError)
        *pError = failure.message;
    return ok;
}

bool MemoryImageFile::decode(Format format, const std::uint8_t* bytes, std::int32_t count, Failure& failure) {
    switch (format) {
    case FORMAT_TGA:
        return decodeTGA(bytes, count, failure);
    case FORMAT_BMP:
        return decodeBMP(bytes, count, failure);
    case FORMAT_JPG:
        return decodeJPG(bytes, count, failure);
    case FORMAT_NONE:
        break;
    }
    failure.message = ::format("Unknown image format (%s).", name.c_str());
    failure.function = "MemoryImageFile::MemoryImageFile";
    return false;
}

bool MemoryImageFile::acceptSize(std::int64_t w, std::int64_t h, Failure& failure) {
    if (w <= 0 || h <= 0 || w > MAX_DIMENSION || h > MAX_DIMENSION || w * h > MAX_PIXELS) {
        failure.message = format("Image '%s' has an unusable size (%lldx%lld).", name.c_str(),
                                 static_cast<long long>(w), static_cast<long long>(h));
        return false;
    }
    width = static_cast<std::int32_t>(w);
    height = static_cast<std::int32_t>(h);
    return true;
}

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

bool MemoryImageFile::decodeTGA(const std::uint8_t* bytes, std::int32_t count, Failure& failure) {
    failure.function = "MemoryImageFile::loadTGA";
    if (bytes == nullptr || count < TGA_HEADER_SIZE) {
        failure.message = format("TGA '%s' is too short for its header.", name.c_str());
        return false;
    }
    if (bytes[2] != 2) {
        failure.message = "TGA is compressed.";
        return false;
    }
    if (bytes[16] != 32) {
        failure.message = "TGA depth is not 32 bits";
        return false;
    }
    if (bytes[17] & 0x20) {
        failure.message = "TGA is flipped vertically.";
        return false;
    }
    // The pixels are taken from the end of the fixed header, so an image ID
    // or a colour map in front of them would be read as pixels.
    if (bytes[0] != 0 || bytes[1] != 0) {
        failure.message = format("TGA '%s' has an image ID or a colour map.", name.c_str());
        return false;
    }
    if (!acceptSize(readLE16s(bytes + 12), readLE16s(bytes + 14), failure))
        return false;
    const std::int64_t rowBytes = std::int64_t(width) * 4;
    if (TGA_HEADER_SIZE + rowBytes * height > count) {
        failure.message = format("TGA '%s' is truncated.", name.c_str());
        return false;
    }
    if (bHeaderOnly)
        return true;

    allocatePixels();
    auto* out = reinterpret_cast<std::uint8_t*>(pImageData);
    for (std::int32_t k = 0; k < height; ++k)
        std::memcpy(out + (height - 1 - k) * rowBytes, bytes + TGA_HEADER_SIZE + k * rowBytes,
                    static_cast<size_t>(rowBytes));
    bAlpha = 1;
    return true;
}

bool MemoryImageFile::decodeBMP(const std::uint8_t* bytes, std::int32_t count, Failure& failure) {
    failure.function = "MemoryImageFile::loadBMP";
    if (bytes == nullptr || count < BMP_HEADER_SIZE) {
        failure.message = format("BMP '%s' is too short for its header.", name.c_str());
        return false;
    }
    if ((bytes[28] | bytes[29] << 8) != 24) {
        failure.message = "Only 24-bit BMPs are supported.";
        return false;
    }
    // A negative height marks a top-down BMP, which this reader does not take.
    const std::int32_t w = static_cast<std::int32_t>(readLE32(bytes + 18));
    const std::int32_t h = static_cast<std::int32_t>(readLE32(bytes + 22));
    if (!acceptSize(w, h, failure))
        return false;
    const std::int64_t offset = readLE32(bytes + 10);
    const std::int64_t rowBytes = std::int64_t(width) * 3;
    const std::int64_t stride = (rowBytes + 3) & ~std::int64_t(3);
    // The last row's padding may be missing; its pixels may not.
    if (offset + stride * (height - 1) + rowBytes > count) {
        failure.message = format("BMP '%s' is truncated.", name.c_str());
        return false;
    }
    if (bHeaderOnly)
        return true;

    allocatePixels();
    auto* out = reinterpret_cast<std::uint8_t*>(pImageData);
    for (std::int32_t k = 0; k < height; ++k) {
        const std::uint8_t* in = bytes + offset + k * stride;
        std::uint8_t* row = out + std::int64_t(height - 1 - k) * width * 4;
        for (std::int32_t x = 0; x < width; ++x) {
            row[4 * x + 0] = in[3 * x + 0];
            row[4 * x + 1] = in[3 * x + 1];
            row[4 * x + 2] = in[3 * x + 2];
            row[4 * x + 3] = 255;
        }
    }
    bAlpha = 0;
    return true;
}

bool MemoryImageFile::decodeJPG(const std::uint8_t* bytes, std::int32_t count, Failure& failure) {
    failure.function = "MemoryImageFile::loadJPG";
    if (bytes == nullptr || count <= 0) {
        failure.message = format("JPEG '%s' is empty.", name.c_str());
        return false;
    }

    // Everything the library changes lives outside this frame, so it keeps
    // its value across the jump back.
    auto decoder = std::make_unique<JpegDecoder>();
    jpeg_decompress_struct& cinfo = decoder->cinfo;
    JpegErrorManager& errors = decoder->errors;
    jpeg_source_mgr& source = decoder->source;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = my_error_exit;
    errors.pJump = &decoder->jump;
    errors.pFailure = &failure;

    // The jump back lands here; the failure was filled in by the handler.
    if (setjmp(decoder->jump)) {
        jpeg_destroy_decompress(&cinfo);
        delete[] pImageData;
        pImageData = nullptr;
        return false;
    }
    jpeg_create_decompress(&cinfo);

    source.next_input_byte = bytes;
    source.bytes_in_buffer = static_cast<size_t>(count);
    source.init_source = mem_init_source;
    source.fill_input_buffer = mem_fill_input_buffer;
    source.skip_input_data = mem_skip_input_data;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = mem_term_source;
    cinfo.src = &source;

    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width > MAX_JPEG_DIMENSION || cinfo.image_height > MAX_JPEG_DIMENSION) {
        failure.message = format("JPEG '%s' is %ux%u, larger than the largest texture (%dx%d).", name.c_str(),
                                 static_cast<unsigned>(cinfo.image_width), static_cast<unsigned>(cinfo.image_height),
                                 MAX_JPEG_DIMENSION, MAX_JPEG_DIMENSION);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (!acceptSize(cinfo.image_width, cinfo.image_height, failure)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (bHeaderOnly) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }

    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        failure.message = cinfo.output_components == 1
                              ? std::string("Not implemented.")
                              : format("JPEG '%s' has %d colour components; only 3 can be read.", name.c_str(),
                                       cinfo.output_components);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    allocatePixels();
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * 3, 1);
    auto* out = reinterpret_cast<std::uint8_t*>(pImageData);
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION y = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1)
            break;
        std::uint8_t* pixel = out + std::size_t(y) * width * 4;
        for (std::int32_t x = 0; x < width; ++x) {
            pixel[4 * x + 0] = row[0][3 * x + 2];
            pixel[4 * x + 1] = row[0][3 * x + 1];
            pixel[4 * x + 2] = row[0][3 * x + 0];
            pixel[4 * x + 3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    bAlpha = 0;
    return true;
}

void MemoryImageFile::saveTGA(const std::string& fileName) {
    DiskFile file(fileName, DiskFile::WRITE | DiskFile::PRIVATE);
    if (!file.bOk)
        return;
    std::uint8_t header[TGA_HEADER_SIZE] = {};
    header[2] = 2;
    writeLE16(header + 12, static_cast<std::uint32_t>(width));
    writeLE16(header + 14, static_cast<std::uint32_t>(height));
    header[16] = 32;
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
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    std::uint8_t header[BMP_HEADER_SIZE] = {};
    header[0] = 'B';
    header[1] = 'M';
    writeLE32(header + 2, stride * static_cast<std::uint32_t>(height) + BMP_HEADER_SIZE);
    writeLE32(header + 10, BMP_HEADER_SIZE);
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
    JpegErrorManager errors; // no jump target: an encoder error is fatal
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = my_error_exit;
    errors.pJump = nullptr;
    errors.pFailure = nullptr;
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    JSAMPROW rows[1] = {row.data()};
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(pImageData);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = pixels + size_t(y) * width * 4;
        for (std::int32_t x = 0; x < width; ++x) {
            row[3 * x + 0] = in[4 * x + 2];
            row[3 * x + 1] = in[4 * x + 1];
            row[3 * x + 2] = in[4 * x + 0];
        }
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

void MemoryImageFile::halveSize() {
    logEvent("MemoryImageFile::halveSize",
             format("Halving texture size (original size: %dx%d)", width, height));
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
                const size_t left = size_t(8 * x + c), right = left + 4;
                pixel[4 * x + c] =
                    std::uint8_t((top[left] >> 2) + (top[right] >> 2) + (bottom[left] >> 2) + (bottom[right] >> 2));
            }
        }
    }
    delete[] pImageData;
    pImageData = halved;
    width = newWidth;
    height = newHeight;
}

void MemoryImageFile::dither4() { dither(0xF0); }
void MemoryImageFile::dither5() { dither(0xF8); }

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
                int v = pixel[4 * x + c] + (current[(x + 1) * 3 + c] >> 4);
                if (v > 255)
                    v = 255;
                pixel[4 * x + c] = std::uint8_t(v & mask);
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
        std::memset(current, 0, cells * 3);
        std::swap(current, next);
    }
}
