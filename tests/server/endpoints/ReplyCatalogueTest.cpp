// The reply lines as the game receives them: in the bytes its fonts draw,
// the same values in every language, and the game's own number forms.
#include "server/endpoints/ReplyCatalogue.h"

#include "common/CodePage1252.h"

#include <gtest/gtest.h>

namespace {

// Counts the places for values in a line. The search goes on two characters after each hit, past
// the whole "%s", so "%s of %s" gives 2.
int countValues(const std::string& text) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find("%s", at)) != std::string::npos; at += 2)
        ++n;
    return n;
}

} // namespace

TEST(ReplyCatalogue, EveryLineIsTextTheGamesViewerShowsInEveryLanguage) {
    // Both loops run to the enums' own ends, so a reply or a language added later is checked
    // without a change here.
    for (int id = 0; id < static_cast<int>(ReplyId::Count); ++id) {
        const ReplyId reply = static_cast<ReplyId>(id);
        for (int l = 0; l < LANGUAGE_MAX; ++l) {
            const LanguageIndex language = static_cast<LanguageIndex>(l);
            const std::string text = ReplyCatalogue::text(language, reply);
            std::string bytes;
            // The catalogue holds UTF-8, and the conversion fails on a character the code page
            // lacks; such a line could not be sent to the game.
            EXPECT_TRUE(CodePage1252::fromUtf8(text, bytes)) << "reply " << id << " language " << l << ": " << text;
            EXPECT_FALSE(bytes.empty()) << "reply " << id << " language " << l;
            // The viewer reads '|' as a line break.
            EXPECT_EQ(bytes.find('|'), std::string::npos) << text;
            // A translation that dropped or added a "%s" would lose a value or leave a gap, so
            // each language must have the same count.
            EXPECT_EQ(countValues(text), ReplyCatalogue::valueCount(reply)) << "reply " << id << " language " << l;
        }
    }
}

TEST(ReplyCatalogue, LinesAreSentInTheCodePageWithTheirValues) {
    EXPECT_EQ(ReplyCatalogue::line(LANGUAGE_GERMAN, ReplyId::NewScores, {"3"}), "Neue Eintr\xe4ge: 3");
    EXPECT_EQ(ReplyCatalogue::line(LANGUAGE_SPANISH, ReplyId::CrashReportKept, {"%s%n"}),
              "\xa1Gracias! Tu informe se ha guardado como %s%n.")
        << "a value is put in as it is, never read as a format";
    // The line has two places and gets one value: the first becomes 1, the second is left empty,
    // and the text ends after "of ".
    EXPECT_EQ(ReplyCatalogue::line(LANGUAGE_ENGLISH, ReplyId::WorldRank, {"1"}), "World rank: 1 of ")
        << "a missing value gives nothing";
}

TEST(ReplyCatalogue, NumbersAndCountriesAreTheGames) {
    // 1000 is the smallest number that gets a separator and 999 the largest that gets none.
    const struct {
        LanguageIndex language;
        long long value;
        const char* text;
    } numbers[] = {
        {LANGUAGE_ENGLISH, 1234567, "1,234,567"},
        {LANGUAGE_FRENCH, 1234567, "1 234 567"},
        {LANGUAGE_GERMAN, 1234567, "1.234.567"},
        {LANGUAGE_ITALIAN, 1000, "1.000"},
        {LANGUAGE_SPANISH, 999, "999"},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(ReplyCatalogue::number(n.language, n.value), n.text) << n.language;
    EXPECT_EQ(ReplyCatalogue::countryName(LANGUAGE_GERMAN, "DE"), "Deutschland");
    EXPECT_EQ(ReplyCatalogue::countryName(LANGUAGE_ENGLISH, "DE"), "Germany");
    // A code without a known name comes back unchanged.
    EXPECT_EQ(ReplyCatalogue::countryName(LANGUAGE_ENGLISH, "QQ"), "QQ");
}

TEST(ReplyCatalogue, TheCountrySuggestsTheLanguage) {
    // The match is on the exact code: Austria gets English although German is spoken there, and so
    // does "de" in lower case.
    const struct {
        const char* code;
        LanguageIndex language;
    } cases[] = {
        {"DE", LANGUAGE_GERMAN}, {"FR", LANGUAGE_FRENCH},  {"IT", LANGUAGE_ITALIAN}, {"ES", LANGUAGE_SPANISH},
        {"GB", LANGUAGE_ENGLISH}, {"AT", LANGUAGE_ENGLISH}, {"--", LANGUAGE_ENGLISH}, {"de", LANGUAGE_ENGLISH},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplyCatalogue::languageOf(c.code), c.language) << c.code;
}
