// Outside text on its way to the layout: markup and control bytes become
// spaces, and only the last lines of a long reply are kept.
#include "frontend/widgets/OutsideText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(OutsideText, ControlBytesAndThePipeBecomeSpacesAndEveryOtherByteStays) {
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    std::string cleaned = OutsideText::clean(std::string(1, '\0') + all);
    ASSERT_EQ(cleaned.size(), 256u);
    for (int c = 0; c < 256; ++c) {
        char expected = (c < 0x20 || c == '|') ? ' ' : static_cast<char>(c);
        EXPECT_EQ(cleaned[c], expected) << "byte " << c;
    }
}

TEST(OutsideText, KeepsTheLastTenLinesEachCleaned) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 13; ++i)
        lines.push_back("line|" + std::to_string(i) + "\x1e");
    std::vector<std::string> shown = OutsideText::lastLines(lines);
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown.front(), "line 4 ");
    EXPECT_EQ(shown.back(), "line 13 ");

    EXPECT_EQ(OutsideText::lastLines({"a", ""}), (std::vector<std::string>{"a", ""}));
    EXPECT_TRUE(OutsideText::lastLines({}).empty());
}
