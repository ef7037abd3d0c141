/*
 * Checks the helpers for text, vectors, colours, numeric ranges and date stamps against fixed
 * expected values, often through small tables walked by a loop. The tests share no mutable state,
 * so they can run in any order. Interpolation is covered twice: EASE_TABLE pins results inside the
 * time range bit by bit, and a second test covers clamped times, unknown modes and an output that
 * is also an input. Both compare through bitsOf. Loops add the row's input to their failure
 * messages where the values alone would not show which case broke.
 */
#include "engine/core/objects/UColor.h"
#include "engine/core/objects/Utilities.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

TEST(Format, LongResultsComeOutWhole) {
    std::string big(100000, 'x');
    std::string s = format("<%s>", big.c_str());
    EXPECT_EQ(s.size(), big.size() + 2);
    EXPECT_EQ(s.front(), '<');
    EXPECT_EQ(s.back(), '>');
}

TEST(Format, ResultsAtTheStackBufferEdgeAndIntoReplaceTheOldText) {
    // 65535 characters still fit the fixed buffer with their terminator; one
    // more takes the growing path.
    for (size_t length : {size_t(65535), size_t(65536)}) {
        // The temporary string lives until the end of the full expression, so the pointer from
        // c_str() stays valid while format reads it.
        std::string s = format("%s", std::string(length, 'y').c_str());
        EXPECT_EQ(s.size(), length);
    }
    std::string out = "old text";
    formatInto(out, "%d-%s", 7, "x");
    EXPECT_EQ(out, "7-x");
}

// The line feed is dropped along with at most one carriage return before it, so "a\r\r\nb" still
// yields "a\r". Without a line feed the whole text is the line and nothing remains, which is also
// the outcome for empty text.
TEST(StringUtilities, PopLineSplitsAtTheFirstLineFeed) {
    struct Case {
        const char* text;
        const char* line;
        const char* rest;
    } cases[] = {
        {"a\r\nb", "a", "b"},
        {"a\r\r\nb", "a\r", "b"},
        {"abc", "abc", ""},
        {"\nx", "", "x"},
        {"", "", ""},
        {"\r\n", "", ""},
        {"one\ntwo\nthree", "one", "two\nthree"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(popLine(text), c.line) << "text: " << c.text;
        // popLine cuts its argument in place, so the remainder can only be checked after the call
        // above.
        EXPECT_EQ(text, c.rest) << "text: " << c.text;
    }
}

TEST(StringUtilities, ToIntReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {" 42px", 42}, {"px", 0}, {"-7", -7}, {"", 0}, {"\t+15 ", 15}, {"3.9", 3},
        // Beyond int the number is held to the range instead of wrapping.
        {"99999999999", INT_MAX}, {"-99999999999999999999999", INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toInt(c.text), c.value) << "text: " << c.text;
}

// The characters @, [ and ` sit directly beside the letter ranges in ASCII and catch a bound that
// is off by one. The two bytes above 0x7F must survive too, so the result may not depend on a
// locale.
TEST(StringUtilities, ToLowerChangesOnlyCapitalLetters) {
    std::string text = "AbZ@[`az09\xC4\xE4";
    toLower(text);
    EXPECT_EQ(text, "abz@[`az09\xC4\xE4");
}

// The difference of a and b is (3, 4, 0), which gives 9 + 16 = 25 and a distance of exactly 5. The
// limit itself counts as outside, so even a point compared with itself fails at radius 0.
TEST(Vectors, LengthDistanceAndStrictWithin) {
    D3DXVECTOR3 a{1, 2, 2};
    D3DXVECTOR3 b{4, 6, 2};
    EXPECT_FLOAT_EQ(vectorLength(a), 3.0f);
    EXPECT_FLOAT_EQ(vectorDistanceSquared(a, b), 25.0f);
    EXPECT_FALSE(vectorIsWithin(a, b, 5.0f));
    EXPECT_TRUE(vectorIsWithin(a, b, 5.001f));
    EXPECT_TRUE(vectorIsWithin(a, a, 0.001f));
    EXPECT_FALSE(vectorIsWithin(a, a, 0.0f));
}

namespace {
// Copies the bytes instead of casting the pointer, which would break the aliasing rules. Comparing
// bits also tells 0.0 from -0.0, which == does not.
std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// One row: the easing mode, the time, and the expected x, y and z as single-precision bit
// patterns.
struct EaseCase {
    int mode;
    float t;
    std::uint32_t expected[3];
};

// Results worked out independently, every step rounded to single precision
// and each sine taken in double precision of a single-precision argument.
// from = (1, -2, 100), to = (4, 7.5, -3.25).
constexpr EaseCase EASE_TABLE[] = {
    {1, 0.300000012f, {0x3ff33334u, 0x3f59999cu, 0x428a0ccdu}},
    {1, 0.5f, {0x40200000u, 0x40300000u, 0x42418000u}},
    {1, 0.699999988f, {0x40466666u, 0x4094cccdu, 0x41ddccccu}},
    {1, 0.333333343f, {0x40000000u, 0x3f955556u, 0x42832aaau}},
    {2, 0.300000012f, {0x3fa28f5cu, 0xbf928f5cu, 0x42b56a3du}},
    {2, 0.5f, {0x3fe00000u, 0x3ec00000u, 0x42946000u}},
    {2, 0.699999988f, {0x401e147au, 0x4029eb84u, 0x4245a148u}},
    {2, 0.333333343f, {0x3faaaaabu, 0xbf71c71cu, 0x42b10e39u}},
    {3, 0.300000012f, {0x4021eb85u, 0x4036147au, 0x423d5eb9u}},
    {3, 0.5f, {0x40500000u, 0x40a40000u, 0x41b48000u}},
    {3, 0.699999988f, {0x406eb852u, 0x40d4a3d6u, 0x40c15c30u}},
    {3, 0.333333343f, {0x402aaaabu, 0x4051c71eu, 0x422a8e38u}},
    {4, 0.300000012f, {0x40172a8bu, 0x401406b8u, 0x4254807du}},
    {4, 0.5f, {0x4047c3b6u, 0x4096f5e1u, 0x41d7ee08u}},
    {4, 0.699999988f, {0x406b12c1u, 0x40ceddb2u, 0x41000ea8u}},
    {4, 0.333333343f, {0x40200000u, 0x40300000u, 0x42418000u}},
    {5, 0.300000012f, {0x3fa9da82u, 0xbf76ed76u, 0x42b17e2au}},
    {5, 0.5f, {0x3ff07890u, 0x3f4850e8u, 0x428b8480u}},
    {5, 0.699999988f, {0x4028d575u, 0x404bf948u, 0x422e7f82u}},
    {5, 0.333333343f, {0x3fb3723cu, 0xbf3a2c84u, 0x42ac5592u}},
    {6, 0.300000012f, {0x3fcf252du, 0xbd2bf360u, 0x429d7057u}},
    {6, 0.5f, {0x40200001u, 0x40300002u, 0x42417ffeu}},
    {6, 0.699999988f, {0x40586d69u, 0x40b157e6u, 0x41903ea4u}},
    {6, 0.333333343f, {0x3fdffffeu, 0x3ebfffe0u, 0x42946001u}},
    {7, 0.300000012f, {0x405b54ceu, 0x40b5f0f2u, 0x4183c07cu}},
    {7, 0.5f, {0x40800000u, 0x40f00000u, 0xc0500000u}},
    {7, 0.699999988f, {0x405b54ceu, 0x40b5f0f0u, 0x4183c080u}},
    {7, 0.333333343f, {0x406646e2u, 0x40c74590u, 0x41295370u}},
    {8, 0.300000012f, {0x40333334u, 0x406cccceu, 0x42183333u}},
    {8, 0.5f, {0x40800000u, 0x40f00000u, 0xc0500000u}},
    {8, 0.699999988f, {0x40333334u, 0x406cccceu, 0x42183333u}},
    {8, 0.333333343f, {0x40400000u, 0x408aaaabu, 0x41f95554u}},
    {9, 0.300000012f, {0x406147aeu, 0x40bf5c2au, 0x415451e8u}},
    {9, 0.5f, {0x40800000u, 0x40f00000u, 0xc0500000u}},
    {9, 0.699999988f, {0x406147aeu, 0x40bf5c2au, 0x415451e8u}},
    {9, 0.333333343f, {0x406aaaabu, 0x40ce38e4u, 0x41038e38u}},
};
} // namespace

// No tolerance is allowed, so even reordering the float operations in vectorInterpolate can fail
// this test. For example, mode 1 at 0.5 gives x = 1 + 3 * 0.5 = 2.5, stored as 0x40200000, while
// mode 2 gives 1 + 3 * 0.25 = 1.75, stored as 0x3fe00000.
TEST(Vectors, InterpolateMatchesTheEasingTableBitForBit) {
    const D3DXVECTOR3 from{1.0f, -2.0f, 100.0f};
    const D3DXVECTOR3 to{4.0f, 7.5f, -3.25f};
    for (const EaseCase& c : EASE_TABLE) {
        D3DXVECTOR3 out{};
        vectorInterpolate(from, to, c.mode, c.t, out);
        EXPECT_EQ(bitsOf(out.x), c.expected[0]) << "mode " << c.mode << " t " << c.t;
        EXPECT_EQ(bitsOf(out.y), c.expected[1]) << "mode " << c.mode << " t " << c.t;
        EXPECT_EQ(bitsOf(out.z), c.expected[2]) << "mode " << c.mode << " t " << c.t;
    }
}

TEST(Vectors, InterpolateClampsTimeAndHandlesTheEnds) {
    const D3DXVECTOR3 from{1.0f, -2.0f, 100.0f};
    const D3DXVECTOR3 to{4.0f, 7.5f, -3.25f};
    auto same = [](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
        return bitsOf(a.x) == bitsOf(b.x) && bitsOf(a.y) == bitsOf(b.y) && bitsOf(a.z) == bitsOf(b.z);
    };
    for (int mode = 0; mode <= 9; ++mode) {
        D3DXVECTOR3 over{}, one{}, under{}, zero{};
        vectorInterpolate(from, to, mode, 1.5f, over);
        vectorInterpolate(from, to, mode, 1.0f, one);
        vectorInterpolate(from, to, mode, -1.0f, under);
        vectorInterpolate(from, to, mode, 0.0f, zero);
        EXPECT_TRUE(same(over, one)) << "mode " << mode;
        EXPECT_TRUE(same(under, zero)) << "mode " << mode;
        // Mode 0 stays at the start, while 8 and 9 go out to the target and come back, so both
        // ends must equal the start exactly. Mode 7 also turns back at half time, but its table
        // rows for 0.3 and 0.7 differ in the last bits, so no exact return is demanded of it.
        if (mode == 0 || mode == 8 || mode == 9) {
            EXPECT_TRUE(same(zero, from)) << "mode " << mode;
            EXPECT_TRUE(same(one, from)) << "mode " << mode;
        }
    }
    D3DXVECTOR3 halfway{};
    vectorInterpolate(from, to, 0, 0.5f, halfway);
    EXPECT_TRUE(same(halfway, from));

    // A mode outside 0 to 9 must leave the output as it was; the nines would reveal any write.
    D3DXVECTOR3 untouched{9.0f, 9.0f, 9.0f};
    vectorInterpolate(from, to, 10, 0.5f, untouched);
    vectorInterpolate(from, to, -1, 0.5f, untouched);
    EXPECT_TRUE(same(untouched, D3DXVECTOR3{9.0f, 9.0f, 9.0f}));

    // The output may be one of the inputs.
    D3DXVECTOR3 moving = from;
    // Half way, x is 1 + 3 * 0.5 = 2.5, y is -2 + 9.5 * 0.5 = 2.75 and z is 100 - 103.25 * 0.5 =
    // 48.375. A component overwritten before its last use would spoil this.
    vectorInterpolate(moving, to, 1, 0.5f, moving);
    EXPECT_TRUE(same(moving, D3DXVECTOR3{2.5f, 2.75f, 48.375f}));
}

// Channels are blended separately and cut towards zero: 255 * 0.5 = 127.5 becomes 0x7f. The limit
// applies to the channel, not to the fraction: in the last row alpha runs from 0x80 past 255 and
// is held at 0xff, whereas a fraction clamped to 0 would have left 0x80.
TEST(Colors, LerpTruncatesEachChannelAndHoldsItToItsRange) {
    struct Case {
        std::uint32_t a, b;
        float t;
        std::uint32_t expected;
    } cases[] = {
        {0xff000000u, 0xffffffffu, 0.5f, 0xff7f7f7fu},
        {0x00000000u, 0xffffffffu, 0.0f, 0x00000000u},
        {0x00000000u, 0xffffffffu, 1.0f, 0xffffffffu},
        {0x10203040u, 0x40302010u, 0.25f, 0x1c242c34u},
        // Outside 0..1 no channel wraps or spills into its neighbour.
        {0x00800080u, 0xff80ff80u, 2.0f, 0xff80ff80u},
        {0x80ff00ffu, 0x00000000u, -1.0f, 0xffff00ffu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(UColor::lerp(c.a, c.b, c.t)), c.expected)
            << std::hex << c.a << " " << c.b << " " << c.t;
}

TEST(Ranges, BlendsHoldTheirFractionToZeroToOne) {
    const float nan = std::nanf("");
    const struct {
        float a, b, t, expected;
    } lerps[] = {
        {0, 255, 0.5f, 127.5f}, {0, 255, 0, 0},     {0, 255, 1, 255},   {0, 255, -0.5f, 0},
        {0, 255, 3, 255},       {0, 255, nan, 0},   {10, -10, 0.25f, 5}, {255, 0, 2, 0},
    };
    for (const auto& c : lerps)
        EXPECT_FLOAT_EQ(lerpClamped(c.a, c.b, c.t), c.expected) << c.a << " " << c.b << " " << c.t;

    // The range may run downwards: from 100 to 50, x = 75 gives (75 - 100) / (50 - 100) = 0.5 and
    // so 127.5. Equal ends would divide by zero and therefore need the step rule; a NaN position
    // falls back to a.
    const struct {
        float a, b, from, to, x, expected;
    } remaps[] = {
        // A fade-out toward the top edge: 0 at the edge, 255 50 below it.
        {0, 255, 100, 50, 100, 0},
        {0, 255, 100, 50, 75, 127.5f},
        {0, 255, 100, 50, 50, 255},
        {0, 255, 100, 50, 0, 255},
        {0, 255, 100, 50, 180, 0},
        // A rising range.
        {0, 255, -200, -140, -230, 0},
        {0, 255, -200, -140, -170, 127.5f},
        {0, 255, -200, -140, -100, 255},
        // An empty range is a step: a up to and at it, b past it.
        {1, 2, 5, 5, 4, 1},
        {1, 2, 5, 5, 5, 1},
        {1, 2, 5, 5, 6, 2},
        {1, 2, 0, 10, nan, 1},
    };
    for (const auto& c : remaps)
        EXPECT_FLOAT_EQ(remapClamped(c.a, c.b, c.from, c.to, c.x), c.expected)
            << c.from << ".." << c.to << " at " << c.x;
    EXPECT_FLOAT_EQ(unlerpClamped(100, 50, 60), 0.8f);
    EXPECT_FLOAT_EQ(unlerpClamped(0, 4, 9), 1);
}

// Converting a double outside the target's range to an integer is undefined in C++, so negative,
// huge, infinite and NaN inputs need fixed results. The top value is 2^32 - 1 = 4294967295, and
// 4294967.2949 seconds shows that the fraction is cut off, not rounded up.
TEST(Ranges, MillisecondsTruncateAndHoldToThirtyTwoBits) {
    const struct {
        double seconds;
        std::uint32_t ms;
    } cases[] = {
        {0, 0},
        {1.5, 1500},
        {0.0009, 0},
        {-0.5, 0},
        {std::nan(""), 0},
        {4294967.295, 4294967295u},
        {4294967.2949, 4294967294u},
        {1e300, 4294967295u},
        {HUGE_VAL, 4294967295u},
        {-HUGE_VAL, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secondsToMilliseconds(c.seconds), c.ms) << c.seconds;
}

// The last stamp is one second before the year 2100 and exceeds a signed 32-bit integer, so the
// seconds must be carried in a wider type.
TEST(DateStamp, FormatsUtcWithDotsBetweenTimeFields) {
    EXPECT_EQ(formatDateStamp(0), "1970-01-01 00.00.00");
    EXPECT_EQ(formatDateStamp(981173106), "2001-02-03 04.05.06");
    EXPECT_EQ(formatDateStamp(4102444799LL), "2099-12-31 23.59.59");
}
