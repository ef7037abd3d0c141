// The country table: one row per country text, in the texts' order, with the
// rows the on-line tables rely on.
#include "common/CountryTable.h"
#include "localisation/StringId.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {

// The key of every string id, in id order.
const char* const STRING_KEYS[] = {
    "NULL",
#define STRING_ID(name) #name,
#include "localisation/StringIdList.h"
#undef STRING_ID
};

// The country ids run in the same order as the table, so row r belongs to the string id r places
// after COUNTRYNONE. A row inserted or moved in only one of the two shifts the names from there on
// and shows up here as a mismatch.
TEST(CountryTable, EachRowIsNamedByTheCountryTextOfItsCode) {
    const int first = toIndex(StringId::COUNTRYNONE);
    // STRING_KEYS puts "NULL" ahead of the included list, so this shows that its positions agree
    // with toIndex before the loop relies on them.
    EXPECT_STREQ(STRING_KEYS[first], "COUNTRYNONE");
    std::set<std::string> codes;
    // Row 0 is left out because its code is "--" while its text is COUNTRYNONE, so joining
    // "COUNTRY" and the code would not give its key.
    for (int r = 1; r < COUNTRY_COUNT; ++r) {
        EXPECT_EQ(std::string(STRING_KEYS[first + r]), std::string("COUNTRY") + COUNTRY_TABLE[r].code) << r;
        EXPECT_TRUE(codes.insert(COUNTRY_TABLE[r].code).second) << "repeated code " << COUNTRY_TABLE[r].code;
        EXPECT_LE(std::abs(COUNTRY_TABLE[r].latitude), 90.0f) << r;
        EXPECT_LE(std::abs(COUNTRY_TABLE[r].longitude), 180.0f) << r;
    }
    EXPECT_EQ(first + COUNTRY_COUNT - 1, toIndex(StringId::COUNTRYZW));
}

TEST(CountryTable, TellingRowsHoldTheirCodesAndPoints) {
    const struct {
        int row;
        const char* code;
        float latitude, longitude;
    } rows[] = {
        {0, "--", 0, 0},        {1, "AF", 34.46f, 69.18f},   {8, "AQ", -80.0f, 0.0f},
        {82, "DE", 52.5f, 13.41f}, {237, "RS", 44.83f, 20.61f}, {240, "ZW", -16.28f, 31.03f},
    };
    for (const auto& r : rows) {
        EXPECT_STREQ(COUNTRY_TABLE[r.row].code, r.code);
        EXPECT_FLOAT_EQ(COUNTRY_TABLE[r.row].latitude, r.latitude) << r.code;
        EXPECT_FLOAT_EQ(COUNTRY_TABLE[r.row].longitude, r.longitude) << r.code;
    }
}

} // namespace
