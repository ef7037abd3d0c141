/*
 * Turns a time in seconds since 1970 into two texts, an ISO one in UTC and a date in the order and
 * separator of the page's language. Years of four digits are split with plain arithmetic and
 * written digit by digit; other times take the slower way through gmtime_r and snprintf.
 */
#include "server/pages/RowDate.h"

#include "server/UtcTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

// Fills exactly digits places from the right, so 7 in two places gives "07". value must not be
// negative, and no terminator is written.
void writeDigits(char* at, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        at[i] = static_cast<char>('0' + value % 10);
}

} // namespace

RowDate RowDate::of(std::int64_t time, const PageLanguage& language) {
    constexpr std::int64_t DAY = 86400;
    constexpr std::int64_t FIRST = -30610224000; // 1000-01-01T00:00:00Z
    constexpr std::int64_t LAST = 253402300799;  // 9999-12-31T23:59:59Z
    // The braces matter: they clear the buffers, and writeDigits does not end the texts itself.
    RowDate out{};
    int year, month, day, second;
    if (time >= FIRST && time <= LAST) {
        // Rounds down before 1970 too, where plain division would round towards zero: -1 gives day
        // -1 and second 86399, which is 1969-12-31 23:59:59.
        const std::int64_t days = time >= 0 ? time / DAY : -((-time + DAY - 1) / DAY);
        const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
        year = int(ymd.year());
        month = int(unsigned(ymd.month()));
        day = int(unsigned(ymd.day()));
        second = static_cast<int>(time - days * DAY);
    } else {
        const std::time_t t = static_cast<std::time_t>(time);
        std::tm parts{};
        // Fails when the year does not fit into tm_year; both texts are then a dash.
        if (gmtime_r(&t, &parts) == nullptr) {
            std::snprintf(out.iso, sizeof out.iso, "-");
            std::snprintf(out.date, sizeof out.date, "-");
            return out;
        }
        const std::string iso = UtcTime::dateTime(time);
        std::snprintf(out.iso, sizeof out.iso, "%s", iso.c_str());
        const char s = language.dateSeparator;
        if (language.dateOrder == 'Y')
            std::snprintf(out.date, sizeof out.date, "%04d%c%02d%c%02d", parts.tm_year + 1900, s, parts.tm_mon + 1, s,
                          parts.tm_mday);
        else
            std::snprintf(out.date, sizeof out.date, "%02d%c%02d%c%04d", parts.tm_mday, s, parts.tm_mon + 1, s,
                          parts.tm_year + 1900);
        return out;
    }
    // yyyy-mm-ddThh:mm:ssZ
    writeDigits(out.iso, year, 4);
    out.iso[4] = '-';
    writeDigits(out.iso + 5, month, 2);
    out.iso[7] = '-';
    writeDigits(out.iso + 8, day, 2);
    out.iso[10] = 'T';
    writeDigits(out.iso + 11, second / 3600, 2);
    out.iso[13] = ':';
    // Second 45296 of the day gives 12, then 754 % 60 = 34, then 56: 12:34:56.
    writeDigits(out.iso + 14, second / 60 % 60, 2);
    out.iso[16] = ':';
    writeDigits(out.iso + 17, second % 60, 2);
    out.iso[19] = 'Z';
    const char s = language.dateSeparator;
    if (language.dateOrder == 'Y') {
        writeDigits(out.date, year, 4);
        out.date[4] = s;
        writeDigits(out.date + 5, month, 2);
        out.date[7] = s;
        writeDigits(out.date + 8, day, 2);
    } else {
        writeDigits(out.date, day, 2);
        out.date[2] = s;
        writeDigits(out.date + 3, month, 2);
        out.date[5] = s;
        writeDigits(out.date + 6, year, 4);
    }
    return out;
}
