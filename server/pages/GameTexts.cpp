/*
 * Looks up the game's texts in a UTF-8 table converted once from code page 1252. The named lookups
 * add a clamped number to the first StringId of a run and go through get, so the ids of each run
 * must stay consecutive and in order. countryRow goes the other way, from a code to its row,
 * through an index of its own.
 */
#include "server/pages/GameTexts.h"

#include "common/CodePage1252.h"
#include "common/CountryTable.h"
#include "common/NumberText.h"
#include "localisation/LanguageTexts.h"

#include <algorithm>
#include <vector>

namespace {

// The game's rule: waves 1-10 are the first system, 11-20 the second...
constexpr int WAVES_PER_SYSTEM = 10;
constexpr int SYSTEMS = 11;

const std::vector<std::string>& utf8Table() {
    static const std::vector<std::string> table = [] {
        // One flat row of STRING_MAX texts per language; get must compute the same index.
        std::vector<std::string> t(static_cast<size_t>(LANGUAGE_MAX) * STRING_MAX);
        for (int l = 0; l < LANGUAGE_MAX; ++l)
            for (int id = 0; id < STRING_MAX; ++id)
                t[static_cast<size_t>(l) * STRING_MAX + id] = CodePage1252::toUtf8(builtInTexts[l][id]);
        return t;
    }();
    return table;
}

} // namespace

const std::string& GameTexts::get(StringId id, LanguageIndex language) {
    return utf8Table()[static_cast<size_t>(language) * STRING_MAX + toIndex(id)];
}

const std::string& GameTexts::countryName(int row, LanguageIndex language) {
    return get(StringId::COUNTRYNONE + std::clamp(row, 0, COUNTRY_COUNT - 1), language);
}

const std::string& GameTexts::systemOfWave(int wave, LanguageIndex language) {
    // Waves 1 to 10 give 0, wave 11 gives 1, and from wave 111 on the last system stays. The clamp
    // keeps odd waves from reaching the ids next to the planets' names.
    const int system = std::clamp((wave - 1) / WAVES_PER_SYSTEM, 0, SYSTEMS - 1);
    return get(StringId::PLANETNAME1 + system, language);
}

const std::string& GameTexts::difficultyName(int difficulty, LanguageIndex language) {
    return get(StringId::ENUMDIFFICULTY0 + std::clamp(difficulty, 0, 1), language);
}

std::string GameTexts::number(long long value, LanguageIndex language) {
    return NumberText::withThousands(value, get(StringId::THOUSANDSEPARATOR, language));
}

int GameTexts::countryRow(std::string_view code) {
    // The table's codes are two capital letters (and "--", row 0): a code
    // is looked up by its letters, -1 where the table has none.
    constexpr int LETTERS = 26;
    static_assert([] {
        for (int r = 1; r < COUNTRY_COUNT; ++r)
            for (int i = 0; i < 2; ++i)
                if (COUNTRY_TABLE[r].code[i] < 'A' || COUNTRY_TABLE[r].code[i] > 'Z')
                    return false;
        return true;
    }(), "the country table's codes are two capital letters");
    static const std::vector<int> rows = [] {
        std::vector<int> made(LETTERS * LETTERS, -1);
        // Counted down so that the lowest row wins if a code occurs twice. "DE" lies at 3 * 26 + 4
        // = 82.
        for (int r = COUNTRY_COUNT - 1; r >= 1; --r)
            made[static_cast<std::size_t>((COUNTRY_TABLE[r].code[0] - 'A') * LETTERS + COUNTRY_TABLE[r].code[1] - 'A')] = r;
        return made;
    }();
    if (code == "--")
        return 0;
    if (code.size() != 2 || code[0] < 'A' || code[0] > 'Z' || code[1] < 'A' || code[1] > 'Z')
        return -1;
    return rows[static_cast<std::size_t>((code[0] - 'A') * LETTERS + code[1] - 'A')];
}
