/*
 * The three forms share one path: breakDown splits the seconds into UTC calendar parts and
 * strftime writes them by the form's own pattern; a failure of either step gives "-".
 */
#include "server/UtcTime.h"

#include <ctime>

namespace {

// gmtime_r fills the caller's struct, so threads share no static buffer as they would with gmtime.
bool breakDown(std::int64_t time, std::tm& parts) {
    const std::time_t t = static_cast<std::time_t>(time);
    return gmtime_r(&t, &parts) != nullptr;
}

} // namespace

std::string UtcTime::date(std::int64_t time) {
    std::tm parts{};
    char text[64];
    if (!breakDown(time, parts) || std::strftime(text, sizeof text, "%Y-%m-%d", &parts) == 0)
        return "-";
    return text;
}

std::string UtcTime::dateTime(std::int64_t time) {
    std::tm parts{};
    char text[64];
    if (!breakDown(time, parts) || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts) == 0)
        return "-";
    return text;
}

std::string UtcTime::stamp(std::int64_t time) {
    std::tm parts{};
    char text[64];
    if (!breakDown(time, parts) || std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts) == 0)
        return "-";
    return text;
}
