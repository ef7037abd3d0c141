// A row's dates as the table page writes them, against the C library's
// breakdown of the same time, in every language of the pages.
#include "server/UtcTime.h"
#include "server/pages/RowDate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// The date as the C library breaks the time down, in the language's order.
std::string libraryDate(std::int64_t time, const PageLanguage& language) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm parts{};
    if (gmtime_r(&t, &parts) == nullptr)
        return "-";
    char text[32];
    const char s = language.dateSeparator;
    if (language.dateOrder == 'Y')
        std::snprintf(text, sizeof text, "%04d%c%02d%c%02d", parts.tm_year + 1900, s, parts.tm_mon + 1, s,
                      parts.tm_mday);
    else
        std::snprintf(text, sizeof text, "%02d%c%02d%c%04d", parts.tm_mday, s, parts.tm_mon + 1, s,
                      parts.tm_year + 1900);
    return text;
}

void expectAsTheLibrary(std::int64_t time) {
    for (const PageLanguage& language : PAGE_LANGUAGES) {
        const RowDate shown = RowDate::of(time, language);
        EXPECT_EQ(std::string(shown.iso), UtcTime::dateTime(time)) << time;
        EXPECT_EQ(std::string(shown.date), libraryDate(time, language)) << time << " " << language.code;
    }
}

} // namespace

TEST(RowDate, EveryTimeShowsAsTheLibraryBreaksItDown) {
    const std::int64_t edges[] = {
        0, -1, 1, 59, 60, 3599, 3600, 86399, 86400, -86399, -86400, -86401,
        951782400,     // 2000-02-29
        4107542399,    // 2100-02-28T23:59:59, no leap day after
        -30610224000,  // 1000-01-01, the first of the years written here
        -30610224001,  // the last second before it, left to the library
        253402300799,  // 9999-12-31T23:59:59
        253402300800,  // 10000-01-01
        -(std::int64_t(1) << 62), INT64_MIN, INT64_MAX,
    };
    for (const std::int64_t time : edges)
        expectAsTheLibrary(time);
    // A time in every day of some fifty years, at a moving time of day.
    for (std::int64_t day = -3653; day < 15000; ++day)
        expectAsTheLibrary(day * 86400 + (day * 7919) % 86400);
}
