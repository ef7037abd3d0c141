#pragma once
// Free helpers used everywhere: printf-style formatting into strings, small
// string utilities, three-float vector operations with easing, and the UTC
// date stamp. All strings are byte strings in the system code page.
#include <cstdarg>
#include <cstdint>
#include <string>

// Formats with the C library's printf rules. Results of any length come out
// whole: short ones are built in a 64 KiB stack buffer, longer ones grow.
void vformat(const char* fmt, va_list args, std::string& out) __attribute__((format(printf, 1, 0)));
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void formatInto(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
