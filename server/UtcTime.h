#pragma once
// A time (seconds since 1970) written in UTC with a strftime pattern; "-"
// for a time the C library cannot break down. Any thread.
#include <cstdint>
#include <string>

class UtcTime {
public:
    static std::string format(std::int64_t time, const char* pattern);
};
