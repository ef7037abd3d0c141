/*
 * Turns the bytes of an image file held in memory into an array of four-byte pixels and hands any
 * problem back to the caller as a Failure. decode picks a reader from the lower-cased name, and
 * each reader follows the same path: check the header, have acceptSize store the size, stop if
 * only the header is wanted, then call allocatePixels and fill the rows. That order matters,
 * because allocatePixels takes its size from width and height. The JPEG reader also has to set up
 * libjpeg's error and data source callbacks, whose failures return by a long jump instead of a
 * return value.
 */
#include "engine/media/images/ImageDecoder.h"

#include "common/LittleEndian.h"
#include "engine/core/objects/Utilities.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

// Pixels are handled as their four stored bytes: blue, green, red, alpha.
static_assert(sizeof(UColor) == 4 && std::endian::native == std::endian::little);

namespace {

constexpr int TGA_HEADER_SIZE = 18;
constexpr int BMP_HEADER_SIZE = 54;

// Sign-extends, so the bytes 00 80 read as -32768 rather than 32768; a TGA side that large is then
// refused by acceptSize as not positive.
std::int32_t readLE16s(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

std::string lowerCase(std::string s) {
    toLower(s);
    return s;
}

// libjpeg reports errors through error_exit, which must not return: the
// handler records the failure and jumps back to the decoder. Only plain data
// lives in the frames the jump leaves.
struct JpegErrorManager {
    // Must stay the first member: libjpeg keeps only a pointer to this part, and failJpeg casts
    // that pointer back to the whole struct.
    jpeg_error_mgr pub;
    std::jmp_buf* pJump;
    ImageDecoder::Failure* pFailure;
};

// The decoder's library state, zero-filled, kept on the heap.
struct JpegDecoder {
    // Zeroed before use, so a jump out of a failed jpeg_create_decompress finds a null memory
    // manager and the destroy call has nothing to free.
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    jpeg_source_mgr source;
    std::jmp_buf jump;
};

// Shared end of both failing callbacks. The message is copied into the caller's Failure before the
// jump, since the text may sit in a stack frame that the jump abandons.
[[noreturn]] void failJpeg(j_common_ptr cinfo, const char* message, const char* function) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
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
    // Reached once bytes_in_buffer is zero. Control never comes back here, so no value is returned
    // and a cut-off file becomes a failure instead of a partly filled picture.
    failJpeg(reinterpret_cast<j_common_ptr>(cinfo), "Should not ever be called.", "mem_fill_input_buffer");
}

// Nothing to open or close, as decodeJPG sets the pointer and count itself; the library still
// calls both hooks, so they must exist.
void mem_init_source(j_decompress_ptr) {}
void mem_term_source(j_decompress_ptr) {}

// A damaged file may ask to skip past its end: stop at the end, where the
// next read reports the file as truncated.
void mem_skip_input_data(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* source = cinfo->src;
    // A negative count cast to size_t would become huge and skip the whole rest of the file.
    if (count <= 0)
        return;
    // Asked to skip 500 bytes with 120 left, this moves 120; the buffer is then empty and the next
    // read goes to mem_fill_input_buffer.
    const size_t n = static_cast<size_t>(count) < source->bytes_in_buffer ? static_cast<size_t>(count)
                                                                           : source->bytes_in_buffer;
    source->next_input_byte += n;
    source->bytes_in_buffer -= n;
}

} // namespace

ImageDecoder::ImageDecoder(const std::string& fileName, bool headerOnly)
    : name(lowerCase(fileName)), bHeaderOnly(headerOnly) {}

ImageDecoder::Format ImageDecoder::formatOf(const std::string& lowerName) {
    // Matches anywhere in the name and in this fixed order, not by position: "sky.jpg.tga" and
    // "sky.tga.jpg" are both TGA. The name must already be lower case, and "photo.jpeg" matches
    // nothing.
    if (lowerName.find(".tga") != std::string::npos)
        return FORMAT_TGA;
    if (lowerName.find(".bmp") != std::string::npos)
        return FORMAT_BMP;
    if (lowerName.find(".jpg") != std::string::npos)
        return FORMAT_JPG;
    return FORMAT_NONE;
}

bool ImageDecoder::decode(const std::uint8_t* bytes, std::int32_t count, Failure& failure) {
    switch (formatOf(name)) {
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

// The single gate for sizes from all three formats. Width and height are stored only when the size
// passes, and they stay set if the reader fails later.
bool ImageDecoder::acceptSize(std::int64_t w, std::int64_t h, Failure& failure) {
    // The side limits are tested first, so the product stays small in 64 bits. 16384x4096 is
    // exactly 67108864 pixels and passes; 16384x4097 does not.
    if (w <= 0 || h <= 0 || w > MAX_DIMENSION || h > MAX_DIMENSION || w * h > MAX_PIXELS) {
        failure.message = format("Image '%s' has an unusable size (%lldx%lld).", name.c_str(),
                                 static_cast<long long>(w), static_cast<long long>(h));
        return false;
    }
    width = static_cast<std::int32_t>(w);
    height = static_cast<std::int32_t>(h);
    return true;
}

// Needs a size that acceptSize has passed, which caps the block at 67108864 pixels, or 256 MB.
void ImageDecoder::allocatePixels() {
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    pixels = std::make_unique_for_overwrite<UColor[]>(n);
    std::memset(static_cast<void*>(pixels.get()), 0, n * sizeof(UColor));
}

bool ImageDecoder::decodeTGA(const std::uint8_t* bytes, std::int32_t count, Failure& failure) {
    // Set before the first check so that each early return below, acceptSize's included, carries
    // the operation name.
    failure.function = "MemoryImageFile::loadTGA";
    if (bytes == nullptr || count < TGA_HEADER_SIZE) {
        failure.message = format("TGA '%s' is too short for its header.", name.c_str());
        return false;
    }
    // Type 2 is uncompressed true colour. Any other type stops here with this same message,
    // uncompressed greyscale included.
    if (bytes[2] != 2) {
        failure.message = "TGA is compressed.";
        return false;
    }
    if (bytes[16] != 32) {
        failure.message = "TGA depth is not 32 bits";
        return false;
    }
    // This bit marks rows stored top first; the copy loop below reverses the rows and would turn
    // such a picture upside down.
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
    // Worked in 64 bits. A 256x256 image needs 18 + 1024 * 256 = 262162 bytes; extra bytes after
    // the pixels are allowed and ignored.
    const std::int64_t rowBytes = std::int64_t(width) * 4;
    if (TGA_HEADER_SIZE + rowBytes * height > count) {
        failure.message = format("TGA '%s' is truncated.", name.c_str());
        return false;
    }
    if (bHeaderOnly)
        return true;

    allocatePixels();
    auto* out = reinterpret_cast<std::uint8_t*>(pixels.get());
    // File rows run bottom to top: with height 3, file row 0 lands in output row 2. Whole rows can
    // be copied because the file's byte order is already the pixels' own.
    for (std::int32_t k = 0; k < height; ++k)
        std::memcpy(out + (height - 1 - k) * rowBytes, bytes + TGA_HEADER_SIZE + k * rowBytes,
                    static_cast<size_t>(rowBytes));
    // Set without looking at the alpha bytes, and only by a full decode; a header-only one leaves
    // it 0.
    bAlpha = 1;
    return true;
}

bool ImageDecoder::decodeBMP(const std::uint8_t* bytes, std::int32_t count, Failure& failure) {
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
    // The header says where the pixels start, so headers longer than 54 bytes work too. Being
    // 64-bit, the sum in the length test cannot overflow.
    const std::int64_t offset = readLE32(bytes + 10);
    const std::int64_t rowBytes = std::int64_t(width) * 3;
    // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes and a stride of 16. With
    // height 2 and offset 54, the test below asks for 54 + 16 + 15 = 85 bytes.
    const std::int64_t stride = (rowBytes + 3) & ~std::int64_t(3);
    // The last row's padding may be missing; its pixels may not.
    if (offset + stride * (height - 1) + rowBytes > count) {
        failure.message = format("BMP '%s' is truncated.", name.c_str());
        return false;
    }
    if (bHeaderOnly)
        return true;

    allocatePixels();
    auto* out = reinterpret_cast<std::uint8_t*>(pixels.get());
    for (std::int32_t k = 0; k < height; ++k) {
        const std::uint8_t* in = bytes + offset + k * stride;
        std::uint8_t* row = out + std::int64_t(height - 1 - k) * width * 4;
        for (std::int32_t x = 0; x < width; ++x) {
            // BMP stores blue, green, red as well, so nothing is swapped; the padding is skipped
            // because each row starts from its own stride.
            row[4 * x + 0] = in[3 * x + 0];
            row[4 * x + 1] = in[3 * x + 1];
            row[4 * x + 2] = in[3 * x + 2];
            row[4 * x + 3] = 255;
        }
    }
    bAlpha = 0;
    return true;
}

bool ImageDecoder::decodeJPG(const std::uint8_t* bytes, std::int32_t count, Failure& failure) {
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
    // Fills in the library's default handlers, so error_exit has to be replaced after this call.
    // Both come before jpeg_create_decompress, which can itself report an error.
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = my_error_exit;
    errors.pJump = &decoder->jump;
    errors.pFailure = &failure;

    // The jump back lands here; the failure was filled in by the handler.
    if (setjmp(decoder->jump)) {
        jpeg_destroy_decompress(&cinfo);
        // The error may come halfway through the rows; dropping the array keeps a half-read
        // picture from being taken for a whole one.
        pixels.reset();
        return false;
    }
    // Called after setjmp so an error in here has somewhere to land. It clears cinfo except for
    // err, which is why src is set afterwards.
    jpeg_create_decompress(&cinfo);

    source.next_input_byte = bytes;
    source.bytes_in_buffer = static_cast<size_t>(count);
    source.init_source = mem_init_source;
    source.fill_input_buffer = mem_fill_input_buffer;
    source.skip_input_data = mem_skip_input_data;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = mem_term_source;
    cinfo.src = &source;

    // TRUE makes a stream holding only tables, with no image, an error.
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width > MAX_JPEG_DIMENSION || cinfo.image_height > MAX_JPEG_DIMENSION) {
        failure.message = format("JPEG '%s' is %ux%u, larger than the largest texture (%dx%d).", name.c_str(),
                                 static_cast<unsigned>(cinfo.image_width), static_cast<unsigned>(cinfo.image_height),
                                 MAX_JPEG_DIMENSION, MAX_JPEG_DIMENSION);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // With both sides at most 4096 only a zero side could fail here, but the call is still needed
    // to store width and height.
    if (!acceptSize(cinfo.image_width, cinfo.image_height, failure)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Leaves before the component check below, so a greyscale JPEG passes a header-only read yet
    // fails a full one.
    if (bHeaderOnly) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }

    jpeg_start_decompress(&cinfo);
    // output_components is known only after jpeg_start_decompress. The loop below steps three
    // bytes per pixel, so one-component grey and four-component files must stop here.
    if (cinfo.output_components != 3) {
        failure.message = cinfo.output_components == 1
                              ? std::string("Not implemented.")
                              : format("JPEG '%s' has %d colour components; only 3 can be read.", name.c_str(),
                                       cinfo.output_components);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    allocatePixels();
    // Comes from the library's image pool, so the library frees it on each way out, the jump
    // included.
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * 3, 1);
    auto* out = reinterpret_cast<std::uint8_t*>(pixels.get());
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const JDIMENSION y = cinfo.output_scanline;
        // Without a delivered row output_scanline would not move and the loop would never end.
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1)
            break;
        std::uint8_t* pixel = out + std::size_t(y) * width * 4;
        for (std::int32_t x = 0; x < width; ++x) {
            // libjpeg delivers red, green, blue and the pixels hold blue first, so the outer two
            // swap: FF 00 00 is stored as 00 00 FF FF. Rows come top first and need no reversal.
            pixel[4 * x + 0] = row[0][3 * x + 2];
            pixel[4 * x + 1] = row[0][3 * x + 1];
            pixel[4 * x + 2] = row[0][3 * x + 0];
            pixel[4 * x + 3] = 255;
        }
    }
    // Reads on to the end-of-image marker, so a file cut off after its last row can still jump
    // back and lose its pixels.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    bAlpha = 0;
    return true;
}

