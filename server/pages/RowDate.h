#pragma once
// A row's time as the table page writes it, twice: the ISO form of its
// <time> element (as UtcTime::dateTime writes it) and the date as the
// language writes it; "-" for a time the C library cannot break down.
// Broken down by calendar arithmetic rather than gmtime_r, which takes the
// C library's time zone lock, and a page has many rows; a year outside
// 1000-9999 (a row kept before rows had to be dated from 2000 on) is left
// to the C library. Values; any thread.
#include "server/pages/PageLanguage.h"

#include <cstdint>

struct RowDate {
    char iso[64];
    char date[32];

    static RowDate of(std::int64_t time, const PageLanguage& language);
};
