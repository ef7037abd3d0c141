#pragma once
// Times (seconds since 1970) written in UTC, in the three forms the server
// shows; "-" for a time the C library cannot break down. Any thread.
#include <cstdint>
#include <string>

class UtcTime {
public:
    // 2024-05-01
    static std::string date(std::int64_t time);
    // 2024-05-01T12:00:00Z
    static std::string dateTime(std::int64_t time);
    // 20240501-120000, for names
    static std::string stamp(std::int64_t time);
};
