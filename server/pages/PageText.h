#pragma once
// The server pages' own texts in the game's five languages, UTF-8: one row
// a text, in the order of the game's catalogue rows (English, French,
// German, Italian, Spanish). Whatever the game's catalogue already says
// (countries, solar systems, difficulties, the thousands separator, menu
// names) the pages read from it instead (GameTexts). A "%s" in a text is
// filled with fill(), never through a printf format. Values; any thread.
#include "localisation/LanguageIndex.h"

#include <string>
#include <string_view>

enum class PageText {
    SERVER_NAME,
    START_INTRO,
    SERVED_VERSION,
    START_TABLES,
    START_HELP,
    SITE_NAV,
    HOME,
    PERIOD_LABEL,
    PERIOD_ALL,
    PERIOD_MONTH,
    PERIOD_WEEK,
    COUNTRY_LABEL,
    ALL_COUNTRIES,
    BOTH_DIFFICULTIES,
    NAME_LABEL,
    AROUND_LABEL,
    SHOW,
    COLUMN_RANK,
    COLUMN_NAME,
    COLUMN_SCORE,
    COLUMN_WAVE,
    COLUMN_DATE,
    TOTAL,
    PREVIOUS_PAGE,
    NEXT_PAGE,
    FIRST_PAGE,
    PAGES_LABEL,
    EMPTY_TABLE,
    UNKNOWN_COUNTRY,
    NO_SUCH_NAME,
    END_OF_TABLE,
    TIE_NOTE,
    OFFICIAL_NOTE,
    PERIOD_NOTE,
    API_NOTE,
    BAD_REQUEST_TITLE,
    BAD_PARAMETER,
    COUNT
};

struct PageTextRow {
    PageText id;
    const char* texts[LANGUAGE_MAX];
};

class PageTexts {
public:
    static std::string_view get(PageText id, LanguageIndex language);
    // text with its one "%s" replaced by value (as it stands: the page's
    // template escapes the whole).
    static std::string fill(std::string_view text, std::string_view value);
};
