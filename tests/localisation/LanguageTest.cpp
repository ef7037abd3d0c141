/*
 * Checks the table of texts that a Language holds once it is constructed, and the lookups made
 * through it. Most tests build a fresh Language and read its cells directly as
 * texts[language][id]; those that need getString or writeKeyNames choose a language first, since
 * construction leaves it at -1. Some compare cells with exact texts, others compare the
 * translations with English, which is row 0. The death tests expect the process to end on a bad
 * language index or a missing cell. The helpers at the top decide which cells may be empty, which
 * ids are key names and which printf conversions a text holds.
 */
#include "engine/media/input/QelInput.h"
#include "localisation/Language.h"
#include "localisation/LanguageTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Both ends belong to the range, which relies on the key ids forming one unbroken run in StringId.
bool isKeyName(int id) { return id >= toIndex(StringId::DIK_NONE) && id <= toIndex(StringId::DIK_MOUSEBUTTON3); }

// The cells that stay empty on purpose.
bool mayBeEmpty(int language, StringId id) {
    // The construction test compares this answer for equality, so a cell named here must be empty,
    // not merely may be. The placeholders hold a blank in English and nothing in the other
    // languages.
    switch (id) {
    case StringId::STRING_NULL:
    case StringId::DIK_NONE:
    case StringId::LANGUAGECODEPAGE:
        return true;
    case StringId::PLACEHOLDER0:
    case StringId::PLACEHOLDER1:
    case StringId::PLACEHOLDER2:
    case StringId::PLACEHOLDER3:
        return language != LANGUAGE_ENGLISH;
    default:
        return false;
    }
}

// printf conversions of a text, in order ("%%" is none).
std::vector<std::string> conversions(const char* text) {
    std::vector<std::string> out;
    for (const char* p = text; (p = std::strchr(p, '%')) != nullptr;) {
        if (p[1] == '%') {
            p += 2;
            continue;
        }
        // Counts the percent sign and all flags, width, precision and length characters after it;
        // the conversion letter comes next. For "%.2lf" the run ".2l" gives n = 4, and the letter
        // f makes the piece five characters long.
        const size_t n = 1 + std::strspn(p + 1, "-+ #0123456789.*hlLqjzt");
        // When the text ends before a conversion letter, p[n] is the terminating zero and is not
        // taken. "100%" therefore yields the piece "%", and p stops on the terminator instead of
        // moving past it.
        out.emplace_back(p, n + (p[n] ? 1 : 0));
        p += n + (p[n] ? 1 : 0);
    }
    return out;
}

} // namespace

TEST(Language, ConstructionFillsEveryCellAndLeavesTheLanguageUnset) {
    Language language;
    EXPECT_EQ(language.currentLanguage, -1);
    for (int l = 0; l < LANGUAGE_MAX; ++l)
        for (int id = 0; id < STRING_MAX; ++id) {
            // This has to be an ASSERT, because the next statement reads through the pointer.
            ASSERT_NE(language.texts[l][id], nullptr) << l << " " << id;
            const bool empty = language.texts[l][id][0] == '\0';
            EXPECT_EQ(empty, mayBeEmpty(l, static_cast<StringId>(id))) << "language " << l << ", id " << id;
        }
}

TEST(Language, PerLanguageSettingsHoldTheirExactTexts) {
    struct Row {
        StringId id;
        const char* texts[LANGUAGE_MAX];
    };
    // The French name is split into two literals because a hex escape takes in every hex digit
    // that follows: without the split the a of "ais" would become part of \xE7. The Spanish name
    // needs no split, since o is not a hex digit.
    const Row rows[] = {
        {StringId::LANGUAGENAME, {"English", "Fran\xE7" "ais", "Deutsch", "Italiano", "Espa\xF1ol"}},
        {StringId::LANGUAGECODEPAGE, {"", "", "", "", ""}},
        {StringId::THOUSANDSEPARATOR, {",", " ", ".", ".", "."}},
        {StringId::DECIMALSEPARATOR, {".", ",", ".", ",", ","}},
        {StringId::PLACEHOLDER0, {" ", "", "", "", ""}},
        {StringId::PLACEHOLDER3, {" ", "", "", "", ""}},
        {StringId::DIK_UNKNOWN, {"UNKNOWN", "INCONNUE", "UNBEKANNT", "SCONOSCIUTO", "DESCONOCIDO"}},
        {StringId::DIK_LEFT, {"\x03", "\x03", "\x03", "\x03", "\x03"}},
        {StringId::DIK_RIGHT, {"\x04", "\x04", "\x04", "\x04", "\x04"}},
        {StringId::DIK_UP, {"\x05", "\x05", "\x05", "\x05", "\x05"}},
        {StringId::DIK_DOWN, {"\x06", "\x06", "\x06", "\x06", "\x06"}},
        {StringId::ENUMVIDEOMODES0, {"320x240", "320x240", "320x240", "320x240", "320x240"}},
        {StringId::ENUMVIDEOMODES3, {"1024x768", "1024x768", "1024x768", "1024x768", "1024x768"}},
    };
    Language language;
    for (const Row& row : rows)
        for (int l = 0; l < LANGUAGE_MAX; ++l)
            EXPECT_STREQ(language.texts[l][toIndex(row.id)], row.texts[l]) << toIndex(row.id) << " in " << l;
}

// The fonts draw these control codes as icons; the buttons carry them in a
// fixed place in every language.
TEST(Language, ButtonIconsSitWhereTheirReadersExpectThem) {
    Language language;
    for (int l = 0; l < LANGUAGE_MAX; ++l) {
        const std::string quit = language.texts[l][toIndex(StringId::QUIT)];
        const std::string back = language.texts[l][toIndex(StringId::BACK)];
        const std::string next = language.texts[l][toIndex(StringId::NEXT)];
        EXPECT_EQ(quit.substr(0, 3), "\x02  ") << l;
        EXPECT_EQ(back.substr(0, 3), "\x09  ") << l;
        // Guards the subtraction below: with fewer than three characters, size() - 3 would wrap
        // round and substr would throw. Four is the icon, its two blanks and at least one
        // character of label.
        ASSERT_GE(next.size(), 4u) << l;
        EXPECT_EQ(next.substr(next.size() - 3), "  \x0A") << l;
        EXPECT_GT(quit.size(), 3u);
        EXPECT_GT(back.size(), 3u);
    }
    EXPECT_STREQ(language.texts[LANGUAGE_ENGLISH][toIndex(StringId::CANCEL)], "\x02  Cancel");
    EXPECT_STREQ(language.texts[LANGUAGE_ENGLISH][toIndex(StringId::CHANGELANGUAGETEXT)],
                 "Please restart the game|and select your new language.");
}

TEST(Language, GetStringReadsTheCurrentLanguage) {
    Language language;
    language.setCurrentLanguage(LANGUAGE_GERMAN);
    EXPECT_EQ(language.currentLanguage, 2);
    EXPECT_STREQ(language.getString(StringId::LANGUAGENAME), "Deutsch");
    EXPECT_STREQ(language.getString(StringId::THOUSANDSEPARATOR), ".");
    EXPECT_STREQ(language.getString(StringId::DECIMALSEPARATOR), ".");
    EXPECT_STREQ(language.getString(StringId::STRING_NULL), "");
    // Compares the pointers, not the characters: getString must hand out the very cell of the
    // table.
    EXPECT_EQ(language.getString(StringId::HELLO), language.texts[2][toIndex(StringId::HELLO)]);
}

TEST(LanguageDeathTest, AnIndexOutsideTheLanguagesIsFatal) {
    Language language;
    // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test run.
    // The two values tried lie just outside the range on either side, and each must trip its own
    // check.
    EXPECT_EXIT(language.setCurrentLanguage(static_cast<LanguageIndex>(-1)), testing::ExitedWithCode(255),
                "Statement: currentLanguage>=0");
    EXPECT_EXIT(language.setCurrentLanguage(static_cast<LanguageIndex>(LANGUAGE_MAX)), testing::ExitedWithCode(255),
                "Statement: currentLanguage<LANGUAGE_MAX");
}

TEST(LanguageDeathTest, AMissingCellStopsConstructionNamingIdAndLanguage) {
    // Only the pointers are copied, so clearing a cell here leaves builtInTexts as it is for the
    // other tests.
    static const char* table[LANGUAGE_MAX][STRING_MAX];
    std::memcpy(table, builtInTexts, sizeof table);
    // The two gaps are chosen to tell the search orders apart. Language 4 lacks the lower id, 7,
    // so a search that went id by id would report that one first; going language by language finds
    // id 500 of language 3.
    table[3][500] = nullptr;
    table[4][7] = nullptr; // a later language: the lowest language is reported first
    EXPECT_EXIT(Language language(&table[0][0]), testing::ExitedWithCode(255),
                "String 500 is missing from language 3\\.");
}

TEST(Language, KeyNamesFollowTheLanguage) {
    struct Case {
        LanguageIndex language;
        int slot;
        const char* name;
    };
    // The slots sit at the edges of the named runs: 256 begins the joystick directions, 260 and
    // 271 bound a gap without names, 272 to 303 are the joystick buttons, and 304 and 311 bound
    // the mouse names. A slot without a text of its own gets the language's DIK_UNKNOWN text, a
    // hyphen and its number.
    const Case cases[] = {
        {LANGUAGE_ENGLISH, 0, ""},
        {LANGUAGE_ENGLISH, 1, "ESC"},
        {LANGUAGE_ENGLISH, 28, "ENTER"},
        {LANGUAGE_ENGLISH, 56, "LALT"},
        {LANGUAGE_ENGLISH, 84, "UNKNOWN-84"},
        {LANGUAGE_ENGLISH, 200, "\x05"},
        {LANGUAGE_ENGLISH, 203, "\x03"},
        {LANGUAGE_ENGLISH, 255, "UNKNOWN-255"},
        {LANGUAGE_ENGLISH, 256, "JOY UP"},
        {LANGUAGE_ENGLISH, 260, "UNKNOWN-260"},
        {LANGUAGE_ENGLISH, 271, "UNKNOWN-271"},
        {LANGUAGE_ENGLISH, 272, "JOY BUTTON 0"},
        {LANGUAGE_ENGLISH, 303, "JOY BUTTON 31"},
        {LANGUAGE_ENGLISH, 304, "MOUSE UP"},
        {LANGUAGE_ENGLISH, 311, "MOUSE BUTTON 3"},
        {LANGUAGE_FRENCH, 0, ""},
        {LANGUAGE_FRENCH, 40, "\xF9 %"}, // a percent sign that must not be taken as a format
        {LANGUAGE_FRENCH, 84, "INCONNUE-84"},
        {LANGUAGE_GERMAN, 84, "UNBEKANNT-84"},
        {LANGUAGE_GERMAN, 260, "UNBEKANNT-260"},
        {LANGUAGE_GERMAN, 208, "\x06"},
        {LANGUAGE_ITALIAN, 84, "SCONOSCIUTO-84"},
        {LANGUAGE_SPANISH, 84, "DESCONOCIDO-84"},
        {LANGUAGE_SPANISH, 205, "\x04"},
    };
    for (int l = 0; l < LANGUAGE_MAX; ++l) {
        Language language;
        language.setCurrentLanguage(static_cast<LanguageIndex>(l));
        std::string names[NUMKEYS];
        language.writeKeyNames(names);
        for (const Case& c : cases) {
            if (c.language == l) {
                EXPECT_EQ(names[c.slot], c.name) << "language " << l << ", slot " << c.slot;
            }
        }

        // Every slot tells itself apart from every other in the same language,
        // and the named slots read exactly their catalogue texts.
        std::set<std::string> distinct(names, names + NUMKEYS);
        // The empty name of slot 0 counts as one of the distinct names, so this also proves that
        // no other slot is left empty.
        EXPECT_EQ(distinct.size(), static_cast<size_t>(NUMKEYS)) << "language " << l;
        EXPECT_EQ(names[1], language.getString(StringId::DIK_ESCAPE));
        EXPECT_EQ(names[237], language.getString(StringId::DIK_MEDIASELECT));
        EXPECT_EQ(names[259], language.getString(StringId::DIK_JOYRIGHT));
        EXPECT_EQ(names[308], language.getString(StringId::DIK_MOUSEBUTTON0));
        int generated = 0;
        const std::string unknown = std::string(language.getString(StringId::DIK_UNKNOWN)) + "-";
        for (int slot = 1; slot < NUMKEYS; ++slot)
            if (names[slot] == unknown + std::to_string(slot))
                ++generated;
        // The key ids other than DIK_NONE and DIK_UNKNOWN number 188. Taken from slots 1 to 311
        // they leave 123 generated names. Giving another slot a text of its own lowers this count.
        EXPECT_EQ(generated, 123) << "language " << l;
    }
}

// A player who reads "button 3" in one language presses the same button as
// one who reads it in another: every language counts the joystick and mouse
// buttons from the same first number, and every such name is words and a
// number, not one run-together token.
TEST(Language, ButtonNamesCountAlikeInEveryLanguage) {
    const struct {
        int firstSlot;
        int count;
    } buttonRuns[] = {{272, 32}, {308, 4}};
    for (int l = 0; l < LANGUAGE_MAX; ++l) {
        Language language;
        language.setCurrentLanguage(static_cast<LanguageIndex>(l));
        std::string names[NUMKEYS];
        language.writeKeyNames(names);
        for (const auto& run : buttonRuns)
            for (int i = 0; i < run.count; ++i) {
                const std::string& name = names[run.firstSlot + i];
                // The blank is part of what must match. Without it "BUTTON3" would pass, and so
                // would a name ending in 13 where 3 is expected.
                const std::string number = " " + std::to_string(i);
                // The size test comes first so that the subtraction cannot wrap on a short name;
                // being strict, it also demands something before the number.
                EXPECT_TRUE(name.size() > number.size() && name.compare(name.size() - number.size(), number.size(), number) == 0)
                    << "language " << l << ", slot " << run.firstSlot + i << ": \"" << name << "\"";
            }
        // Slots 260 to 271 are left out because their names are generated with a hyphen and need
        // not hold a blank.
        for (int slot = 256; slot < NUMKEYS; ++slot)
            if (slot < 260 || slot >= 272) {
                EXPECT_NE(names[slot].find(' '), std::string::npos) << "language " << l << ", slot " << slot;
            }
    }
}

TEST(Language, TranslationsCarryTheEnglishPrintfConversions) {
    Language language;
    int withConversions = 0;
    for (int id = 0; id < STRING_MAX; ++id) {
        // Key names may hold a bare percent sign, such as the French name of slot 40, which
        // conversions() would take for a conversion.
        if (isKeyName(id))
            continue;
        const auto english = conversions(language.texts[LANGUAGE_ENGLISH][id]);
        withConversions += english.empty() ? 0 : 1;
        for (int l = 1; l < LANGUAGE_MAX; ++l)
            EXPECT_EQ(conversions(language.texts[l][id]), english) << "id " << id << " in language " << l;
    }
    // Pins the number of English texts with conversions. If conversions() found nothing, every
    // comparison above would hold between empty lists; this count would not. It changes when an
    // English text gains its first conversion or loses its last.
    EXPECT_EQ(withConversions, 9);
    EXPECT_EQ(conversions(language.texts[LANGUAGE_ENGLISH][toIndex(StringId::ERRORMINVERSIONCLIENT)]),
              (std::vector<std::string>{"%s", "%.2lf"}));
}

// A translation must not be a forgotten copy of the English file: outside the
// key names, the country names and the video modes (which may read alike),
// nearly every text differs from English.
TEST(Language, TranslationsAreNotCopiesOfEnglish) {
    Language language;
    for (int l = 1; l < LANGUAGE_MAX; ++l) {
        int compared = 0, same = 0;
        for (int id = toIndex(StringId::CONFIRM); id < STRING_MAX; ++id) {
            if (id >= toIndex(StringId::ENUMVIDEOMODES0) && id <= toIndex(StringId::ENUMVIDEOMODES3))
                continue;
            ++compared;
            same += std::strcmp(language.texts[l][id], language.texts[LANGUAGE_ENGLISH][id]) == 0 ? 1 : 0;
        }
        // Fewer than one text in ten may read as in English. Multiplying avoids the rounding of an
        // integer division: of 500 texts, 49 alike pass and 50 fail.
        EXPECT_LT(same * 10, compared) << "language " << l << ": " << same << " of " << compared << " as in English";
        EXPECT_STRNE(language.texts[l][toIndex(StringId::COUNTRYDE)], "Germany") << l;
    }
}
