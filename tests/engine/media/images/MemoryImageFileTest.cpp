/*
 * Tests the image class from both ends: bytes built here go through its readers, and files made by
 * its writers are read back raw and compared. One colour function fills both the built files and
 * the images, so a pixel's expected value follows from its coordinates, and the TGA and BMP
 * builders serve both as reader input and as the writers' expected output. Damaged input goes
 * first through the check call, which returns a message, and later through the constructors, which
 * end the process and so need death tests. Halving and dithering are compared with fixed values.
 */
#include "engine/media/images/MemoryImageFile.h"
#include "support/LoggedEngine.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchFolder.h"
#include "support/StandardErrorPipe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Stores the low byte first, the order both TGA and BMP headers use: 640 (0x0280) becomes 80 02.
// The two bytes must already exist in the vector, as nothing here grows it.
void put16(Bytes& b, size_t at, std::uint32_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

// The low half goes first and put16 drops the bits above it, so 921654 (0x000E1036) is stored as
// 36 10 0E 00.
void put32(Bytes& b, size_t at, std::uint32_t v) {
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

// A pixel as its four stored bytes: blue, green, red, alpha.
struct Pixel {
    // The order is that of the image's memory, and four single bytes leave no padding, which is
    // what lets at() and set() copy a whole pixel with one memcpy.
    std::uint8_t b, g, r, a;
    bool operator==(const Pixel&) const = default;
};

// Lets a failed comparison print its channels. The casts matter, since a stream would write a
// std::uint8_t as a character.
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "(b" << int(p.b) << " g" << int(p.g) << " r" << int(p.r) << " a" << int(p.a) << ")";
}

// Row 0 is the top row. The position is not checked, and an image decoded for its header only has
// no pixels, so it must not be passed here.
Pixel at(const MemoryImageFile& image, int x, int y) {
    Pixel p;
    std::memcpy(&p, reinterpret_cast<const std::uint8_t*>(image.pImageData) + (size_t(y) * image.width + x) * 4, 4);
    return p;
}

void set(MemoryImageFile& image, int x, int y, Pixel p) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(image.pImageData) + (size_t(y) * image.width + x) * 4, &p, 4);
}

// A distinct colour for every pixel of a small image.
Pixel pattern(int x, int y) { return {std::uint8_t(10 * x + y), std::uint8_t(100 + x), std::uint8_t(200 + y), std::uint8_t(x * 16 + y)}; }

// A 32-bit TGA whose rows are stored bottom first, as the writer stores them.
Bytes tga(int w, int h, std::uint8_t descriptor = 8) {
    Bytes b(18, 0);
    b[2] = 2;
    put16(b, 12, std::uint32_t(w));
    put16(b, 14, std::uint32_t(h));
    b[16] = 32;
    // The default 8 declares eight alpha bits with the bottom row first; 0x28 adds the bit for a
    // top-left origin, which the reader refuses.
    b[17] = descriptor;
    for (int k = 0; k < h; ++k)
        for (int x = 0; x < w; ++x) {
            // The first row written is the image's last: with h = 2, k = 0 writes row 1 and k = 1
            // writes row 0.
            const Pixel p = pattern(x, h - 1 - k);
            b.insert(b.end(), {p.b, p.g, p.r, p.a});
        }
    return b;
}

// A 24-bit BMP, bottom row first, rows padded to four bytes.
Bytes bmp(int w, int h) {
    // Rounds the row length up to a multiple of four: one pixel gives 3 and becomes 4, three give
    // 9 and become 12, four give 12 and stay 12.
    const int stride = (3 * w + 3) & ~3;
    // The size of both headers together, 14 + 40 bytes. Fields not set below stay zero, among them
    // the compression, which marks plain pixels.
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, std::uint32_t(54 + stride * h));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, std::uint32_t(w));
    put32(b, 22, std::uint32_t(h));
    put16(b, 26, 1);
    put16(b, 28, 24);
    for (int k = 0; k < h; ++k) {
        for (int x = 0; x < w; ++x) {
            const Pixel p = pattern(x, h - 1 - k);
            b.insert(b.end(), {p.b, p.g, p.r});
        }
        // Fills the row up to its stride with zeros, the same padding the writer is expected to
        // produce.
        b.resize(b.size() + size_t(stride - 3 * w), 0);
    }
    return b;
}

// Runs the check that reports a refusal as text and leaves the process alive. Success gets a text
// of its own, so that accepted and refused input can share one column in the case tables.
std::string failure(const std::string& name, const Bytes& bytes) {
    std::string error;
    if (MemoryImageFile::check(name, bytes.data(), std::int32_t(bytes.size()), false, &error))
        return "(decoded)";
    return error;
}

// The constructor used here ends the process on bad data, so outside a death test it may only be
// given bytes that decode.
std::unique_ptr<MemoryImageFile> decode(const std::string& name, const Bytes& bytes, bool bHeaderOnly = false) {
    return std::make_unique<MemoryImageFile>(name, bytes.data(), std::int32_t(bytes.size()), bHeaderOnly);
}

class ImageFiles : public testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::scratchFolder("images").string();
    }
    std::string path(const std::string& name) const { return folder + "/" + name; }
    // A file that does not exist reads as an empty vector, not as an error, so callers check the
    // size or compare the whole content.
    Bytes read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::string folder;
};

// Gives the writers an image whose file can be predicted byte for byte with tga() or bmp() of the
// same size.
std::unique_ptr<MemoryImageFile> patterned(int w, int h) {
    auto image = std::make_unique<MemoryImageFile>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            set(*image, x, y, pattern(x, y));
    return image;
}

} // namespace

TEST(ImageFormat, ChosenByTheFirstExtensionFoundInTheLowerCasedName) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* expected;
    };
    // The extension may stand anywhere in the name, which is why "pic.tga.old" is read as a TGA.
    // ".jpeg" does not contain ".jpg" and is refused, and the message shows the name in lower
    // case.
    const Case cases[] = {
        {"Menu.TGA", tga(2, 2), "(decoded)"},
        {"shot.jpg.bmp", bmp(2, 2), "(decoded)"}, // ".bmp" is searched before ".jpg"
        {"pic.tga.old", tga(2, 2), "(decoded)"},
        {"pic.bmp.tga", tga(2, 2), "(decoded)"}, // ".tga" is searched first
        {"PIC.JPEG", bmp(2, 2), "Unknown image format (pic.jpeg)."},
        {"pic.png", bmp(2, 2), "Unknown image format (pic.png)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure(c.name, c.bytes), c.expected) << c.name;
}

TEST(TgaReader, TurnsBottomUpRowsTopDownAndKeepsAlpha) {
    auto image = decode("a.tga", tga(3, 2));
    ASSERT_EQ(image->width, 3);
    ASSERT_EQ(image->height, 2);
    EXPECT_EQ(image->bAlpha, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(at(*image, x, y), pattern(x, y)) << x << "," << y;
    EXPECT_EQ(image->pData, nullptr) << "file bytes are not kept";

    // With the header-only flag the size is filled in but no pixel memory is made, so pImageData
    // stays null.
    auto header = decode("a.tga", tga(3, 2), true);
    EXPECT_EQ(header->width, 3);
    EXPECT_EQ(header->height, 2);
    EXPECT_EQ(header->pImageData, nullptr);
}

TEST(TgaReader, ChecksEveryHeaderFieldAndLength) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* expected;
    };
    // Takes the base file by value, so calls can be nested to spoil two fields at once.
    // changed(16, 24, changed(2, 10)) is both compressed and of the wrong depth, and the message
    // tells which test comes first.
    auto changed = [](size_t offset, std::uint8_t value, Bytes b = tga(3, 2)) {
        b[offset] = value;
        return b;
    };
    Bytes cut = tga(3, 2);
    // The whole file has 18 + 3 * 2 * 4 = 42 bytes; one byte less already counts as truncated.
    cut.pop_back();
    Bytes negative = tga(3, 2);
    // As a signed 16-bit number 0xfffe is -2, the height the message is expected to show.
    put16(negative, 14, 0xfffe);
    const Bytes whole = tga(3, 2);
    const Case cases[] = {
        {"descriptor 0x08", changed(17, 0x08), "(decoded)"},
        {"descriptor 0x00", changed(17, 0x00), "(decoded)"},
        {"descriptor 0x28 (top-left origin)", changed(17, 0x28), "TGA is flipped vertically."},
        {"run-length coded", changed(2, 10), "TGA is compressed."},
        {"24 bits", changed(16, 24), "TGA depth is not 32 bits"},
        {"type is checked before depth", changed(16, 24, changed(2, 10)), "TGA is compressed."},
        {"depth is checked before the descriptor", changed(17, 0x28, changed(16, 24)), "TGA depth is not 32 bits"},
        {"image ID", changed(0, 4), "TGA 'a.tga' has an image ID or a colour map."},
        {"colour map", changed(1, 1), "TGA 'a.tga' has an image ID or a colour map."},
        {"zero width", changed(12, 0, changed(13, 0)), "Image 'a.tga' has an unusable size (0x2)."},
        {"negative height", negative, "Image 'a.tga' has an unusable size (3x-2)."},
        {"pixels cut short", cut, "TGA 'a.tga' is truncated."},
        {"header cut short", Bytes(whole.begin(), whole.begin() + 17), "TGA 'a.tga' is too short for its header."},
        {"empty", {}, "TGA 'a.tga' is too short for its header."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure("a.tga", c.bytes), c.expected) << c.what;
}

TEST(BmpReader, ReadsPaddedBottomUpRowsWithOpaqueAlpha) {
    // The row lengths 3, 6, 9, 12 and 15 need 1, 2, 3, 0 and 1 bytes of padding, so each possible
    // amount occurs.
    for (int w : {1, 2, 3, 4, 5}) {
        const Bytes file = bmp(w, 3);
        ASSERT_EQ(file.size(), size_t(54 + ((3 * w + 3) & ~3) * 3));
        auto image = decode("b.bmp", file);
        ASSERT_EQ(image->width, w);
        ASSERT_EQ(image->height, 3);
        EXPECT_EQ(image->bAlpha, 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x) {
                Pixel expected = pattern(x, y);
                // The file holds no alpha, so the reader fills in 255 and leaves bAlpha at 0.
                expected.a = 255;
                EXPECT_EQ(at(*image, x, y), expected) << w << ": " << x << "," << y;
            }
    }
    // Rows of three and of four pixels both take 12 bytes, the first by padding and the second
    // exactly.
    EXPECT_EQ(bmp(3, 1).size(), 54u + 12u);
    EXPECT_EQ(bmp(4, 1).size(), 54u + 12u);
}

TEST(BmpReader, ChecksEveryHeaderFieldAndLength) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* expected;
    };
    // Writes four bytes even where the field has two. At offset 28 the upper half falls on the
    // start of the compression field, which is zero anyway, so only the depth changes.
    auto field = [](size_t offset, std::uint32_t value, Bytes b = bmp(3, 2)) {
        put32(b, offset, value);
        return b;
    };
    Bytes cut = bmp(3, 2);
    // Of the 78 bytes 74 remain: the last row loses its three padding bytes and one byte of its
    // last pixel.
    cut.resize(cut.size() - 4); // the last row's padding may go, its pixels may not
    Bytes padLess = bmp(3, 2);
    padLess.resize(padLess.size() - 3);
    Bytes signatureless = bmp(3, 2);
    signatureless[0] = 'X';
    // The sizes sit on purpose where arithmetic could go wrong. A width of 0x7fffffff times three
    // no longer fits in 32 bits, and a pixel offset of 0xfffffff0 would wrap if the row lengths
    // were added to it in 32 bits; both must end in a message.
    const Case cases[] = {
        {"no signature needed", signatureless, "(decoded)"},
        {"last row without padding", padLess, "(decoded)"},
        {"32 bits", field(28, 32), "Only 24-bit BMPs are supported."},
        {"top-down (negative height)", field(22, 0xfffffffe), "Image 'b.bmp' has an unusable size (3x-2)."},
        {"zero width", field(18, 0), "Image 'b.bmp' has an unusable size (0x2)."},
        {"huge width", field(18, 0x7fffffff), "Image 'b.bmp' has an unusable size (2147483647x2)."},
        {"width past the data", field(18, 1000), "BMP 'b.bmp' is truncated."},
        {"pixel data offset past the end", field(10, 0xfffffff0), "BMP 'b.bmp' is truncated."},
        {"pixels cut short", cut, "BMP 'b.bmp' is truncated."},
        {"header cut short", Bytes(53, 0), "BMP 'b.bmp' is too short for its header."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure("b.bmp", c.bytes), c.expected) << c.what;
}

TEST_F(ImageFiles, JpegRoundTripAndHeaderOnly) {
    // A smooth image survives high-quality coding within a few levels.
    auto image = std::make_unique<MemoryImageFile>(40, 24);
    // Blue reaches 156 and green 184, so neither wraps round and the picture stays smooth. The
    // alpha of 7 is there to be lost: the decoded pixels must have 255.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            set(*image, x, y, {std::uint8_t(4 * x), std::uint8_t(8 * y), std::uint8_t(128), 7});
    image->saveJPG(path("shot.jpg"), 95);
    const Bytes file = read("shot.jpg");
    ASSERT_GT(file.size(), 100u);

    auto back = decode("shot.jpg", file);
    ASSERT_EQ(back->width, 40);
    ASSERT_EQ(back->height, 24);
    EXPECT_EQ(back->bAlpha, 0);
    int worst = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            const Pixel p = at(*back, x, y), q = at(*image, x, y);
            // Keeps the largest difference in any colour channel over the whole image, so that a
            // single bound covers all pixels.
            worst = std::max({worst, std::abs(p.b - q.b), std::abs(p.g - q.g), std::abs(p.r - q.r)});
            ASSERT_EQ(p.a, 255);
        }
    EXPECT_LE(worst, 12);

    auto header = decode("shot.jpg", file, true);
    EXPECT_EQ(header->width, 40);
    EXPECT_EQ(header->height, 24);
    EXPECT_EQ(header->pImageData, nullptr);

    // A progressive file, made by the JPEG library's own encoder.
    std::ifstream in(std::string(TOV_TESTS_DIR) + "/fuzz/corpus/image_jpg/rgb_progressive_9x5.jpg", std::ios::binary);
    auto progressive = decode("p.jpg", Bytes(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(progressive->width, 9);
    EXPECT_EQ(progressive->height, 5);
}

TEST_F(ImageFiles, DamagedJpegsAreRefusedWithoutReadingPastTheData) {
    patterned(16, 16)->saveJPG(path("good.jpg"), 60);
    const Bytes good = read("good.jpg");
    // Greyscale and CMYK samples made with the JPEG library's own encoder.
    auto sample = [](const char* name) {
        std::ifstream in(std::string(TOV_TESTS_DIR) + "/fuzz/corpus/image_jpg/" + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    };
    const Bytes grey = sample("grey_8x8.jpg"), cmyk = sample("cmyk_8x8.jpg");
    // A sample that could not be opened would come back empty and then fail below with a
    // misleading message.
    ASSERT_FALSE(grey.empty());
    ASSERT_FALSE(cmyk.empty());

    // The frame header's size (height, then width, big-endian) set to
    // another; the scan data stays the small image's.
    auto resized = [&good](std::uint32_t w, std::uint32_t h) {
        // Works on a copy and looks for the marker ff c0, which opens a baseline frame header.
        // After the marker come two length bytes and one for the precision, so the height stands
        // at i + 5 and the width at i + 7.
        Bytes b = good;
        for (size_t i = 2; i + 9 < b.size(); ++i)
            if (b[i] == 0xff && b[i + 1] == 0xc0) {
                b[i + 5] = std::uint8_t(h >> 8);
                b[i + 6] = std::uint8_t(h);
                b[i + 7] = std::uint8_t(w >> 8);
                b[i + 8] = std::uint8_t(w);
                return b;
            }
        // Marks the test as failed but does not leave the lambda, which still has to return a
        // value.
        ADD_FAILURE() << "no frame header";
        return b;
    };
    // 4096 is the largest side accepted. Only the header is decoded, since the scan data covers no
    // more than 16 x 16 pixels.
    auto header = decode("c.jpg", resized(4096, 4096), true);
    EXPECT_EQ(header->width, 4096);
    EXPECT_EQ(header->height, 4096);

    // A marker near the end whose length runs past the data.
    Bytes longSkip(good.begin(), good.begin() + 2);
    // The two bytes kept from the good file still announce a JPEG. The segment then claims 0xffff
    // = 65535 bytes, of which three follow.
    longSkip.insert(longSkip.end(), {0xff, 0xe5, 0xff, 0xff, 1, 2, 3});

    struct Case {
        const char* what;
        Bytes bytes;
        const char* expected;
    };
    // Width and height are each pushed over the limit alone, so a check of only one of them would
    // be noticed. The two bytes quoted for "hello" are the codes of 'h' and 'e'.
    const Case cases[] = {
        {"ends half way", Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)),
         "Should not ever be called."},
        {"ends before its last marker", Bytes(good.begin(), good.end() - 2), "Should not ever be called."},
        {"skip past the end", longSkip, "Should not ever be called."},
        {"greyscale", grey, "Not implemented."},
        {"CMYK", cmyk, "JPEG 'c.jpg' has 4 colour components; only 3 can be read."},
        {"not a JPEG", Bytes{'h', 'e', 'l', 'l', 'o'}, "Not a JPEG file: starts with 0x68 0x65"},
        {"empty", {}, "JPEG 'c.jpg' is empty."},
        {"wider than a texture", resized(4097, 16), "JPEG 'c.jpg' is 4097x16, larger than the largest texture (4096x4096)."},
        {"taller than a texture", resized(16, 60000), "JPEG 'c.jpg' is 16x60000, larger than the largest texture (4096x4096)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure("c.jpg", c.bytes), c.expected) << c.what;
}

TEST_F(ImageFiles, TgaWriterHeaderAndRoundTrip) {
    patterned(3, 2)->saveTGA(path("a.tga"));
    const Bytes file = read("a.tga");
    // Type 2 at offset 2, width 3 at 12, height 2 at 14, 32 bits at 16 and the descriptor 8 at 17.
    // It is spelled out here so that the header is also checked without the help of tga().
    const Bytes header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 8};
    ASSERT_EQ(file.size(), 18u + 3 * 2 * 4);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 18), header);
    EXPECT_EQ(file, tga(3, 2)) << "rows bottom first, pixels as stored";

    // Through the file manager, as textures read their images.
    MemoryImageFile back(path("a.tga"));
    ASSERT_EQ(back.width, 3);
    ASSERT_EQ(back.height, 2);
    EXPECT_EQ(back.pData, nullptr) << "file bytes are released once decoded";
    EXPECT_EQ(back.size, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(at(back, x, y), pattern(x, y));
    // The second argument asks for the header only, here with the file read by name.
    MemoryImageFile sizeOnly(path("a.tga"), true);
    EXPECT_EQ(sizeOnly.width, 3);
    EXPECT_EQ(sizeOnly.pImageData, nullptr);
}

TEST_F(ImageFiles, BmpWriterHeaderPaddingAndRoundTrip) {
    auto big = std::make_unique<MemoryImageFile>(640, 480);
    big->saveBMP(path("big.bmp"));
    const Bytes file = read("big.bmp");
    ASSERT_EQ(file.size(), 921654u);
    Bytes header(54, 0);
    header[0] = 'B';
    header[1] = 'M';
    put32(header, 2, 921654);
    put32(header, 10, 54);
    put32(header, 14, 40);
    put32(header, 18, 640);
    put32(header, 22, 480);
    put16(header, 26, 1);
    put16(header, 28, 24);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), header);

    // Three pixels make 9 bytes, padded with zeros to 12; alpha is dropped.
    patterned(3, 2)->saveBMP(path("small.bmp"));
    EXPECT_EQ(read("small.bmp"), bmp(3, 2));

    // Rows of any width fit the row buffer.
    patterned(3000, 2)->saveBMP(path("wide.bmp"));
    const Bytes wide = read("wide.bmp");
    // A row of 3000 pixels takes 9000 bytes, a multiple of four, so no padding is added.
    ASSERT_EQ(wide.size(), 54u + 9000u * 2);
    auto back = decode("wide.bmp", wide);
    ASSERT_EQ(back->width, 3000);
    // Pixel 2730 takes up bytes 8190 to 8192 of its row, so it and its neighbours lie around the
    // 8192-byte mark; the others are the ends of the row.
    for (int x : {0, 1, 2729, 2730, 2731, 2999}) {
        Pixel expected = pattern(x, 1);
        expected.a = 255;
        EXPECT_EQ(at(*back, x, 1), expected) << x;
    }
}

// Screenshots land in the data folder, written as the records are: each
// writer makes a file only the user can read, whatever was at its name (a
// link is replaced, never written through; a pipe never blocks it), and
// where it cannot write (no folder, a full disk) it leaves no file and
// says so, once in the log and once on standard error.
TEST_F(ImageFiles, ScreenshotWritersReplaceWhatIsAtTheNameAndLeaveNothingWhenTheyFail) {
    // Keeps its log in the same folder as the screenshots, so the log file is also among the
    // entries walked at the end.
    testsupport::LoggedEngine engine{fs::path(folder)};
    auto image = patterned(64, 64);
    // The three writers share one signature here, so each format goes through the same steps. The
    // lambdas hold the image by reference and must not outlive it.
    const struct {
        const char* name;
        std::function<bool(const std::string&)> save;
    } writers[] = {
        {"shot.tga", [&](const std::string& p) { return image->saveTGA(p); }},
        {"shot.bmp", [&](const std::string& p) { return image->saveBMP(p); }},
        {"shot.jpg", [&](const std::string& p) { return image->saveJPG(p, 60); }},
    };
    // The target of the links. Its four bytes must still be there after a save to a link's name; a
    // writer that followed the link would change its size.
    const std::string victim = path("victim");
    { std::ofstream(victim, std::ios::binary) << "keep"; }
    for (const auto& w : writers) {
        ASSERT_TRUE(w.save(path(w.name))) << w.name;
        const Bytes written = read(w.name);
        // Comparing under the full mask shows that the owner can read and write, and also that no
        // bit for group or others is set.
        EXPECT_EQ(fs::status(path(w.name)).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << w.name;

        const std::string link = path(std::string("link.") + w.name);
        fs::create_symlink(victim, link);
        const std::string pipe = path(std::string("pipe.") + w.name);
        // Opening a pipe for writing waits until someone reads from it, so a writer that opened
        // this name directly would hang the test.
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        for (const std::string& planted : {link, pipe}) {
            EXPECT_TRUE(w.save(planted)) << planted;
            // symlink_status() does not follow links, so a link left in place would be seen as a
            // link and not as the file behind it.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(planted))) << planted;
            EXPECT_EQ(read(fs::path(planted).filename().string()), written) << planted;
        }
        EXPECT_EQ(fs::file_size(victim), 4u) << w.name;

        // The limit of 100 bytes is smaller than any of the three files, so the save starts and
        // then fails part of the way through.
        const struct {
            const char* label;
            std::string path;
            rlim_t limit; // 0: none
            const char* reason;
        } failures[] = {
            {"no folder", folder + "/missing/" + w.name, 0, "No such file or directory"},
            {"a full disk", path(std::string("full.") + w.name), 100, "File too large"},
        };
        for (const auto& f : failures) {
            std::string said;
            // Starts as true so that the false expected below must come from the writer.
            bool ok = true;
            {
                // The block ends before any expectation is tested. Its locals go in reverse order,
                // so the size limit is lifted first and standard error is given back after it; a
                // failure message then reaches the real output.
                testsupport::StandardErrorPipe caught;
                std::optional<testsupport::FileSizeLimit> limit;
                if (f.limit > 0)
                    limit.emplace(f.limit);
                ok = w.save(f.path);
                // Has to be taken while the pipe still stands in for standard error.
                said = caught.take();
            }
            const std::string line =
                "Could not save the screenshot '" + f.path + "': " + f.reason + ". No file was made.";
            EXPECT_FALSE(ok) << f.label << " " << w.name;
            EXPECT_EQ(said, line + "\n") << f.label << " " << w.name;
            // The log is on the same full disk.
            if (f.limit == 0) {
                EXPECT_TRUE(engine.logged("MemoryImageFile::save(): " + line)) << f.label << " " << w.name;
            }
        }
    }
    // A writer must not create the folder it was asked to write into.
    EXPECT_FALSE(fs::exists(folder + "/missing"));
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("full."), std::string::npos) << "a part of a screenshot was left: " << name;
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "a temporary was left: " << name;
    }
}

// The alpha counts although it is zero throughout, which makes a new image fully transparent.
TEST(BlankImage, IsZeroFilledWithMeaningfulAlpha) {
    MemoryImageFile image(7, 5);
    EXPECT_EQ(image.bAlpha, 1);
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(image.height, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(at(image, x, y), (Pixel{0, 0, 0, 0}));
}

TEST(HalveSize, AveragesTwoByTwoBoxesAndDropsOddEdges) {
    MemoryImageFile image(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            set(image, x, y, {255, 3, std::uint8_t(x == 0 ? 4 : 8), std::uint8_t(x * 40 + y * 10)});
    // Halving 5 x 3 in whole numbers gives 2 x 1, so column 4 and row 2 belong to no box. The
    // second box has red 8 four times, which gives 4 * 2 = 8.
    image.halveSize();
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 1);
    // Four 255s give 4 x 63 = 252 and four 3s give 0: each sample loses its
    // low two bits before the sum. Red: 4, 8, 4, 8 gives 1 + 2 + 1 + 2.
    // Alpha: 0, 40, 10, 50 gives 0 + 10 + 2 + 12; 80, 120, 90, 130 gives 104.
    EXPECT_EQ(at(image, 0, 0), (Pixel{252, 0, 6, 24}));
    EXPECT_EQ(at(image, 1, 0), (Pixel{252, 0, 8, 104}));
}

TEST(Dither, FourBitGreyTableAndUntouchedAlpha) {
    MemoryImageFile image(8, 4);
    // 0x88 lies exactly between the 4-bit levels 0x80 and 0x90, so the error carried from pixel to
    // pixel decides which one comes out. The alpha runs from 0 to 31, so a changed or moved value
    // would show.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            set(image, x, y, {0x88, 0x88, 0x88, std::uint8_t(x + 8 * y)});
    image.dither4();
    // Pins the exact pattern and not just the average: the first row rounds down throughout, and
    // 13 of the 32 pixels come out as 0x90.
    const std::uint8_t expected[4][8] = {
        {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
        {0x90, 0x80, 0x90, 0x90, 0x80, 0x90, 0x90, 0x80},
        {0x90, 0x80, 0x90, 0x80, 0x90, 0x80, 0x80, 0x90},
        {0x80, 0x90, 0x80, 0x90, 0x80, 0x90, 0x80, 0x90},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t v = expected[y][x];
            EXPECT_EQ(at(image, x, y), (Pixel{v, v, v, std::uint8_t(x + 8 * y)})) << x << "," << y;
        }
}

TEST(Dither, ValuesAlreadyOnTheKeptBitsStay) {
    struct Case {
        void (MemoryImageFile::*dither)();
        int step;
    };
    // The step is the distance between two kept levels: 16 when four bits remain, 8 when five do.
    for (const Case& c : {Case{&MemoryImageFile::dither4, 16}, Case{&MemoryImageFile::dither5, 8}}) {
        MemoryImageFile image(9, 5);
        // Blue, green and red are multiples of the step, up to 240 or 248, so there is no
        // remainder to pass on. The alpha 0x5a is not a multiple and would change if it were
        // dithered too.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x)
                set(image, x, y, {std::uint8_t((x * c.step) & 0xff), std::uint8_t((y * 3 * c.step) & 0xff),
                                  std::uint8_t(255 & ~(c.step - 1)), 0x5a});
        // Dithering works in place, so the pixels are copied out first, in the row order that the
        // index y * 9 + x expects.
        std::vector<Pixel> before;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x)
                before.push_back(at(image, x, y));
        (image.*c.dither)();
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x)
                EXPECT_EQ(at(image, x, y), before[size_t(y * 9 + x)]) << c.step << ": " << x << "," << y;
    }
}

TEST(Dither, FiveBitsKeepTheTopFiveBitsAndCarryTheRest) {
    // A uniform 0x84 (remainder 4 of 7) must come out as a mix of 0x80 and
    // 0x88 whose mean stays near 0x84.
    MemoryImageFile image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            set(image, x, y, {0x84, 0x84, 0x84, 255});
    image.dither5();
    int sum = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const Pixel p = at(image, x, y);
            ASSERT_TRUE(p.b == 0x80 || p.b == 0x88) << int(p.b);
            sum += p.b;
        }
    // With a share f of the 256 pixels at 0x88 the mean is 128 + 8f. The tolerance of 1 around 132
    // therefore allows f from 3/8 to 5/8.
    EXPECT_NEAR(sum / 256.0, 0x84, 1.0);
}

TEST(ImageFileDeathTest, BadDataIsFatalWithTheReadersMessage) {
    // The statement runs in a child process, so its exit does not end the test program. The text
    // is a regular expression matched against standard error, hence the escaped brackets.
    EXPECT_EXIT(decode("a.tga", [] {
                    Bytes b = tga(2, 2);
                    b[17] = 0x28;
                    return b;
                }()),
                testing::ExitedWithCode(255),
                "Error: TGA is flipped vertically.\n Function: MemoryImageFile::loadTGA\\(\\)\n File: MemoryImageFile.cpp");
    EXPECT_EXIT(decode("c.jpg", Bytes{'h', 'e', 'l', 'l', 'o'}), testing::ExitedWithCode(255),
                "Error: Not a JPEG file: starts with 0x68 0x65\n Function: my_error_exit\\(\\)");
    EXPECT_EXIT(decode("PIC.JPEG", bmp(1, 1)), testing::ExitedWithCode(255),
                "Error: Unknown image format \\(pic.jpeg\\).\n Function: MemoryImageFile::MemoryImageFile\\(\\)");
}

TEST_F(ImageFiles, FileReaderStopsOnBadDataAndUnknownNames) {
    patterned(2, 2)->saveTGA(path("Flip.TGA"));
    // Overwrites only byte 17, the descriptor, in a file that is otherwise valid. The file is
    // closed before the reader opens it, so that the change has been flushed.
    std::fstream flip(path("Flip.TGA"), std::ios::in | std::ios::out | std::ios::binary);
    flip.seekp(17);
    flip.put(char(0x28));
    flip.close();
    EXPECT_EXIT(MemoryImageFile(path("Flip.TGA")), testing::ExitedWithCode(255), "Error: TGA is flipped vertically.");

    // The writer does not look at the extension, so this is a sound BMP under a name the reader
    // does not know. The message shows the path in lower case, whereas the file was created with
    // capitals.
    patterned(2, 2)->saveBMP(path("Shot.JPEG"));
    EXPECT_EXIT(MemoryImageFile(path("Shot.JPEG")), testing::ExitedWithCode(255),
                "Error: Unknown image format \\(.*/shot.jpeg\\).");
}

// The box shows the decoder's words only; the log line before it names the
// file as it was asked for.
TEST_F(ImageFiles, DamagedDataIsLoggedWithTheFilesNameBeforeTheFatalBox) {
    // The unnamed stream is destroyed at the end of the statement, so the text is on disk before
    // the image is read.
    std::ofstream(path("Damaged.JPG"), std::ios::binary) << "hello";
    std::filesystem::create_directories(path("log"));
    testsupport::LoggedEngine logged(path("log"));
    // The child process writes the log line before it dies; the parent can find it only because it
    // goes to a file.
    EXPECT_DEATH(MemoryImageFile(path("Damaged.JPG")), "Not a JPEG file");
    // The path is expected with its capitals, unlike in the unknown-format message, which shows
    // the name in lower case.
    EXPECT_TRUE(logged.logged("MemoryImageFile::fail(): Image '" + path("Damaged.JPG") +
                              "' is damaged or not readable: Not a JPEG file: starts with 0x68 0x65"));
}
