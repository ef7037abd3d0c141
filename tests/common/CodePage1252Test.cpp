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

TEST(CodePage1252, TheBytesGoBackToTheSameUtf8) {
    const std::string utf8 = "Eintr\xc3\xa4ge \xe2\x82\xac \xc5\x93 \xc3\xbf A";
    std::string bytes;
    ASSERT_TRUE(CodePage1252::fromUtf8(utf8, bytes));
    EXPECT_EQ(CodePage1252::toUtf8(bytes), utf8);
    EXPECT_EQ(CodePage1252::toUtf8("\x81"), "\xef\xbf\xbd") << "a byte the code page leaves undefined";
}
