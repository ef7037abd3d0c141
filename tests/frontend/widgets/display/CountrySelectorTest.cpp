// The country selector driven by pushed keys and clicks while the pointer
// is over it: the letter jump in either case with its wrap, a letter no
// code starts with, the arrows, the code and globe point written into the
// record, and a stored position outside the table.
#include "frontend/widgets/CountrySelector.h"
#include "common/CountryTable.h"
#include "platform/dinput8/DikCodes.h"

#include "SettingsWidgetFixture.h"

#include <cmath>
#include <string>

namespace {

using settingstest::SettingsFixture;

// Drives the selector with real key and mouse input and reads the results from the game record.
// The record's countryIndex is a position in the sorted order, not a row of the table, and rowAt()
// turns one into the other. The selector holds a pointer to that index, so a test can write a new
// position straight into the record and the next key or click starts from there. Each choice also
// updates the code and globe point beside it.
constexpr float DEGREES = 3.14159265358979323846f / 180.0f;

// Searches by position, so the result can be stored in countryIndex as it is; -1 means that no row
// has the code.
int positionOf(const std::string& code) {
    for (int p = 0; p < COUNTRY_COUNT; ++p)
        if (code == COUNTRY_TABLE[CountrySelector::rowAt(p)].code)
            return p;
    return -1;
}

class Countries : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        global->gameData.countryIndex = positionOf("DE");
        selector = pushItem(new CountrySelector(D3DXVECTOR3{0, 0, 0}, "C", "", &global->gameData.countryIndex));
        // Keys count only while the pointer is over the item, which is centred here.
        moveMouseTo(0, 0);
    }
    static std::string shown() { return COUNTRY_TABLE[CountrySelector::rowAt(global->gameData.countryIndex)].code; }
    // Takes exactly two bytes, so it does not depend on a terminator.
    static std::string storedCode() { return std::string(global->gameData.countryCode, 2); }
    CountrySelector* selector = nullptr;
};

TEST_F(Countries, TheSortedOrderKeepsNoCountryFirstAndTheCodesAscending) {
    EXPECT_EQ(CountrySelector::rowAt(0), 0);
    EXPECT_STREQ(COUNTRY_TABLE[CountrySelector::rowAt(1)].code, "AD");
    EXPECT_STREQ(COUNTRY_TABLE[CountrySelector::rowAt(2)].code, "AE");
    EXPECT_STREQ(COUNTRY_TABLE[CountrySelector::rowAt(COUNTRY_COUNT - 1)].code, "ZW");
    // Starts by comparing positions 1 and 2, as position 0 is the entry for no country. The strict
    // comparison also rules out a code that appears twice.
    for (int p = 2; p < COUNTRY_COUNT; ++p)
        EXPECT_LT(std::string(COUNTRY_TABLE[CountrySelector::rowAt(p - 1)].code),
                  COUNTRY_TABLE[CountrySelector::rowAt(p)].code);
}

TEST_F(Countries, ALetterJumpsToTheNextCodeWithItInEitherCaseAndWrapsRound) {
    int codesWithG = 0;
    for (const CountryRow& row : COUNTRY_TABLE)
        codesWithG += row.code[0] == 'G';
    tapKey(DIK_G);
    EXPECT_EQ(shown(), "GA");
    EXPECT_TRUE(selector->bClicked);
    tapKey(DIK_G);
    EXPECT_EQ(shown(), "GB");
    typeKey(DIK_G, true); // 'G' with Shift
    EXPECT_EQ(shown(), "GD");
    // Three G codes are already behind, so the remaining count - 3 taps end on the last one.
    for (int i = 3; i < codesWithG; ++i)
        tapKey(DIK_G);
    EXPECT_EQ(shown(), "GY");
    tapKey(DIK_G);
    EXPECT_EQ(shown(), "GA") << "after the last G code";
}

TEST_F(Countries, ALetterNoCodeStartsWithLatchesAndKeepsTheCountry) {
    selector->bClicked = false;
    tapKey(DIK_X);
    EXPECT_EQ(shown(), "DE");
    EXPECT_TRUE(selector->takeClicked());
}

TEST_F(Countries, TheChosenCountrysCodeAndGlobePointReachTheRecord) {
    clickAt(-168, 0); // left arrow of the 384-wide item
    EXPECT_EQ(global->gameData.countryIndex, positionOf("DE") - 1);
    clickAt(168, 0);
    EXPECT_EQ(storedCode(), "DE");
    const float lat = 52.5f * DEGREES, lon = 13.41f * DEGREES;
    // A point on the unit sphere with y towards the north pole; latitude 0 and longitude 0 give
    // (0, 0, -1), as checked for '--' below. Here it is about (0.141, 0.793, -0.592).
    EXPECT_NEAR(global->gameData.globePosition[0], std::cos(lat) * std::sin(lon), 1e-5);
    EXPECT_NEAR(global->gameData.globePosition[1], std::sin(lat), 1e-5);
    EXPECT_NEAR(global->gameData.globePosition[2], -std::cos(lat) * std::cos(lon), 1e-5);

    global->gameData.countryIndex = 1;
    clickAt(-168, 0);
    EXPECT_EQ(global->gameData.countryIndex, 0);
    EXPECT_EQ(storedCode(), "--");
    EXPECT_FLOAT_EQ(global->gameData.globePosition[0], 0);
    EXPECT_FLOAT_EQ(global->gameData.globePosition[1], 0);
    EXPECT_FLOAT_EQ(global->gameData.globePosition[2], -1);
}

TEST_F(Countries, APositionOutsideTheTableSearchesAndStoresAsPositionZero) {
    // One past the last position, far beyond it, and negative.
    for (int stored : {COUNTRY_COUNT, 500, -3}) {
        global->gameData.countryIndex = stored;
        selector->bClicked = false;
        // The failed search leaves the index alone but still writes the code, taken from position
        // 0.
        tapKey(DIK_X);
        EXPECT_EQ(global->gameData.countryIndex, stored) << "nothing found, nothing changed";
        EXPECT_EQ(storedCode(), "--") << stored;
        tapKey(DIK_A);
        EXPECT_EQ(global->gameData.countryIndex, 1) << "the first A code after position 0, from " << stored;
        EXPECT_EQ(storedCode(), "AD");
    }
}

TEST_F(Countries, KeysDoNothingWhileThePointerIsElsewhere) {
    selector->bClicked = false;
    moveMouseTo(0, 100);
    tapKey(DIK_G);
    EXPECT_EQ(shown(), "DE");
    EXPECT_FALSE(selector->bClicked);
}

} // namespace
