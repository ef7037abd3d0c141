#pragma once
// The five built-in languages: the rows of the language table and the values
// of the current language and of the configuration keys defaultLanguage and
// singleLanguage.
#include <cstdint>

enum LanguageIndex : int32_t {
    LANGUAGE_ENGLISH = 0,
    LANGUAGE_FRENCH = 1,
    LANGUAGE_GERMAN = 2,
    LANGUAGE_ITALIAN = 3,
    LANGUAGE_SPANISH = 4,
};

constexpr int LANGUAGE_MAX = 5;
