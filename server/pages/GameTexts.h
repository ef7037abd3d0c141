#pragma once
// The game's own texts as the pages show them: its catalogue (code page
// 1252, built into the server from assets/lang) in UTF-8. The country
// names follow the game's country table row by row, the solar systems its
// waves. Converted once, on first use; any thread after that.
#include "localisation/LanguageIndex.h"
#include "localisation/StringId.h"

#include <string>
#include <string_view>

class GameTexts {
public:
    // The text of id in language, UTF-8.
    static const std::string& get(StringId id, LanguageIndex language);
    // The name of the country table's row (0 is "not specified").
    static const std::string& countryName(int row, LanguageIndex language);
    // The solar system a wave (1 and up) belongs to, ten waves a system.
    static const std::string& systemOfWave(int wave, LanguageIndex language);
    // "rookie player", "veteran player" in the language (difficulty 0 or 1).
    static const std::string& difficultyName(int difficulty, LanguageIndex language);
    // value with the language's thousands separator, as the game writes it.
    static std::string number(long long value, LanguageIndex language);
    // The country table's row of a two-letter code ("DE"); -1 for none.
    static int countryRow(std::string_view code);
};
