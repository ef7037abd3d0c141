#include "common/CodePage1252.h"

#include <gtest/gtest.h>

#include <string>

TEST(CodePage1252, Utf8TurnsIntoTheBytesTheFontsDraw) {
    const struct {
        const char* utf8;
        bool bOk;
        std::string bytes;
    } cases[] = {
        {"Plain text 123", true, "Plain text 123"},
        {"Eintr\xc3\xa4ge \xc3\xa0 \xc3\xb1 \xc3\x9f", true, "Eintr\xe4ge \xe0 \xf1 \xdf"},
        {"\xe2\x82\xac \xc5\x93 \xe2\x80\x99", true, "\x80 \x9c \x92"}, // euro, oe, right quote
        {"\xc2\xa0", false, ""},         // the no-break space
        {"\xc2\xad", false, ""},         // the soft hyphen
        {"\x7f", false, ""},             // the dotless i's slot
        {"tab\t", false, ""},            // a control code
        {"\xe4\xb8\xad", false, ""},     // outside the code page
        {"\xc3", false, ""},             // cut short
        {"\xc0\xaf", false, ""},         // overlong
        {"\xed\xa0\x80", false, ""},     // a surrogate
        {"\xf4\x90\x80\x80", false, ""}, // past U+10FFFF
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(CodePage1252::fromUtf8(c.utf8, out), c.bOk) << c.utf8;
        if (c.bOk) {
            EXPECT_EQ(out, c.bytes) << c.utf8;
        }
    }
}

// Pages show the game's texts in UTF-8: every byte the fonts draw comes
// back as itself, and the five bytes the code page leaves out show as the
// replacement character rather than as a wrong letter.
TEST(CodePage1252, EveryByteTheFontsDrawRoundTripsThroughUtf8) {
    for (unsigned b = 0x20; b <= 0xFF; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = CodePage1252::toUtf8(byte);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
            EXPECT_EQ(utf8, "\xEF\xBF\xBD") << b;
            continue;
        }
        std::string back;
        if (CodePage1252::fromUtf8(utf8, back)) {
            EXPECT_EQ(back, byte) << b;
        } else {
            // Only the bytes the fonts lack may fail to come back.
            EXPECT_TRUE(b == 0x7F || b == 0xA0 || b == 0xAD) << b;
        }
    }
    EXPECT_EQ(CodePage1252::toUtf8("Fran\xE7" "ais \x80" "5"), "Fran\xC3\xA7" "ais \xE2\x82\xAC" "5");
}

TEST(CodePage1252, TheBytesGoBackToTheSameUtf8) {
    const std::string utf8 = "Eintr\xc3\xa4ge \xe2\x82\xac \xc5\x93 \xc3\xbf A";
    std::string bytes;
    ASSERT_TRUE(CodePage1252::fromUtf8(utf8, bytes));
    EXPECT_EQ(CodePage1252::toUtf8(bytes), utf8);
    EXPECT_EQ(CodePage1252::toUtf8("\x81"), "\xef\xbf\xbd") << "a byte the code page leaves undefined";
}
