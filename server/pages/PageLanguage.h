#pragma once
// The five languages of the server's pages, the game's own, and how a
// request picks one: ?lang= when it names one, else the best of the
// browser's Accept-Language that the pages have, else English. Values; any
// thread.
#include "localisation/LanguageIndex.h"

#include <optional>
#include <string_view>

struct PageLanguage {
    const char* code;       // ?lang= and <html lang>
    LanguageIndex language; // row of the game's catalogue and of the pages' own
    // The date of a row as the language writes it: the day, month and year
    // (dd.mm.yyyy, dd/mm/yyyy, or yyyy-mm-dd for English, whose readers
    // order day and month both ways).
    char dateOrder;         // 'D' day first, 'Y' year first
    char dateSeparator;
};

inline constexpr PageLanguage PAGE_LANGUAGES[] = {
    {"en", LANGUAGE_ENGLISH, 'Y', '-'},
    {"de", LANGUAGE_GERMAN, 'D', '.'},
    {"fr", LANGUAGE_FRENCH, 'D', '/'},
    {"it", LANGUAGE_ITALIAN, 'D', '/'},
    {"es", LANGUAGE_SPANISH, 'D', '/'},
};

class PageLanguages {
public:
    // The language of a code as ?lang= gives it ("de"); none for another.
    static const PageLanguage* byCode(std::string_view code);
    // The page language for the game's language index.
    static const PageLanguage& of(LanguageIndex language);
    // The language an Accept-Language header asks for: the highest
    // quality of the ranges that name one of the five (by its primary
    // subtag, so "de-AT" is German), the earlier range on a tie; "*" takes
    // English. English when the header names none of them.
    static const PageLanguage& fromAcceptLanguage(std::string_view header);
};
