// How a page picks its language, and the game's texts it shows in it.
#include "server/pages/GameTexts.h"
#include "server/pages/PageLanguage.h"
#include "server/pages/PageText.h"

#include "common/CountryTable.h"

#include <gtest/gtest.h>

namespace {

TEST(PageLanguage, TheBrowsersBestLanguageThatThePagesHaveIsChosen) {
    const struct {
        const char* header;
        const char* code;
    } cases[] = {
        {"", "en"},
        {"de", "de"},
        {"de-AT,de;q=0.9,en;q=0.8", "de"},
        {"nl,fr;q=0.7,it;q=0.5", "fr"},      // the first it has
        {"en;q=0.3, es;q=0.9", "es"},        // by quality, not by order
        {"it;q=0.8, fr;q=0.8", "it"},        // the earlier on a tie
        {"FR-ca", "fr"},                     // letters case aside
        {"es;q=0, de;q=0.1", "de"},          // quality 0 is "not this"
        {"pt-BR, *;q=0.5", "en"},            // "*" takes English
        {"de;q=1.5, it", "it"},              // a quality that cannot be is left out
        {"nl, pt", "en"},
        {",,;q=,", "en"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(PageLanguages::fromAcceptLanguage(c.header).code, c.code) << c.header;
    EXPECT_EQ(PageLanguages::byCode("es")->language, LANGUAGE_SPANISH);
    EXPECT_EQ(PageLanguages::byCode("ES"), nullptr);
}

// The pages show what the game shows: its country names, systems,
// difficulties and thousands separator, from its own catalogue, in UTF-8.
TEST(PageLanguage, TheGamesOwnTextsArriveInUtf8) {
    const int germany = GameTexts::countryRow("DE");
    ASSERT_GT(germany, 0);
    EXPECT_STREQ(COUNTRY_TABLE[germany].code, "DE");
    EXPECT_EQ(GameTexts::countryName(germany, LANGUAGE_GERMAN), "Deutschland");
    EXPECT_EQ(GameTexts::countryName(0, LANGUAGE_FRENCH), "non pr\xC3\xA9" "cis\xC3\xA9");
    EXPECT_EQ(GameTexts::countryRow("--"), 0);
    EXPECT_EQ(GameTexts::countryRow("ZZ"), -1);
    EXPECT_EQ(GameTexts::systemOfWave(1, LANGUAGE_ENGLISH), "pluto");
    EXPECT_EQ(GameTexts::systemOfWave(10, LANGUAGE_ENGLISH), "pluto");
    EXPECT_EQ(GameTexts::systemOfWave(11, LANGUAGE_ENGLISH), "neptune");
    EXPECT_EQ(GameTexts::systemOfWave(110, LANGUAGE_SPANISH), "el sol");
    EXPECT_EQ(GameTexts::systemOfWave(55, LANGUAGE_GERMAN), "der asteroideng\xC3\xBCrtel");
    EXPECT_EQ(GameTexts::difficultyName(0, LANGUAGE_GERMAN), "Anf\xC3\xA4nger");
    EXPECT_EQ(GameTexts::difficultyName(1, LANGUAGE_ENGLISH), "veteran player");
    EXPECT_EQ(GameTexts::number(1234567, LANGUAGE_ENGLISH), "1,234,567");
    EXPECT_EQ(GameTexts::number(1234567, LANGUAGE_GERMAN), "1.234.567");
    EXPECT_EQ(GameTexts::number(1234567, LANGUAGE_FRENCH), "1 234 567");
    EXPECT_EQ(GameTexts::number(999, LANGUAGE_ITALIAN), "999");
}

// Every row of the country table is found by its code, and nothing else is:
// not another case, a prefix, a longer code or other bytes.
TEST(PageLanguage, ACountryCodeFindsItsOwnRowAlone) {
    for (int row = 0; row < COUNTRY_COUNT; ++row)
        EXPECT_EQ(GameTexts::countryRow(COUNTRY_TABLE[row].code), row) << COUNTRY_TABLE[row].code;
    for (const char* code : {"", "D", "de", "De", "DEU", "D-", "-", "---", "@A", "A[", "ZZ", "\xC3\x84T"})
        EXPECT_EQ(GameTexts::countryRow(code), -1) << code;
}

TEST(PageLanguage, EveryPageTextIsThereInEveryLanguage) {
    for (int t = 0; t < static_cast<int>(PageText::COUNT); ++t)
        for (int l = 0; l < LANGUAGE_MAX; ++l) {
            const std::string_view text = PageTexts::get(static_cast<PageText>(t), static_cast<LanguageIndex>(l));
            EXPECT_FALSE(text.empty()) << t << " " << l;
            // A text with a value takes it in every language.
            EXPECT_EQ(text.find("%s") != std::string_view::npos,
                      PageTexts::get(static_cast<PageText>(t), LANGUAGE_ENGLISH).find("%s") != std::string_view::npos)
                << t << " " << l;
        }
    EXPECT_EQ(PageTexts::fill("Spieler: %s", "1.234"), "Spieler: 1.234");
}

} // namespace
