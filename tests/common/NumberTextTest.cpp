#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <climits>

// The languages' own separators are checked through the game's formatNumber
// (tests/frontend/global); here what only the rule itself can show.
TEST(NumberText, GroupsOfThreeTakeAnySeparatorAndTheMostNegativeValueToo) {
    EXPECT_EQ(NumberText::withThousands(1234567, "::"), "1::234::567");
    EXPECT_EQ(NumberText::withThousands(123, "::"), "123");
    EXPECT_EQ(NumberText::withThousands(LLONG_MIN, ","), "-9,223,372,036,854,775,808");
    EXPECT_EQ(NumberText::withThousands(LLONG_MAX, " "), "9 223 372 036 854 775 807");
    EXPECT_EQ(NumberText::withThousands(-100000, ""), "-100000");
}
