#include "engine/core/Utilities.h"

#include <gtest/gtest.h>

TEST(Format, LongResultsComeOutWhole) {
    std::string big(100000, 'x');
    std::string s = format("<%s>", big.c_str());
    EXPECT_EQ(s.size(), big.size() + 2);
    EXPECT_EQ(s.front(), '<');
    EXPECT_EQ(s.back(), '>');
}
