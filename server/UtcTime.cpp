#include "server/UtcTime.h"

#include <ctime>

std::string UtcTime::format(std::int64_t time, const char* pattern) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm parts{};
    char text[64];
    if (gmtime_r(&t, &parts) == nullptr || std::strftime(text, sizeof text, pattern, &parts) == 0)
        return "-";
    return text;
}
