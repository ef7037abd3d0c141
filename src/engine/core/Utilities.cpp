/*
 * Formats printf-style text into strings; the variadic functions pass their arguments to vformat,
 * which formats once and repeats into a larger buffer when the text did not fit.
 */
#include "engine/core/Utilities.h"

#include <cstdio>
#include <vector>

void vformat(const char* fmt, va_list args, std::string& out) {
    char buffer[65536];
    // vsnprintf uses up the list it is given, so it gets a copy and args remains usable for a
    // second pass.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof buffer, fmt, copy);
    va_end(copy);
    if (n < 0) {
        out.clear();
        return;
    }
    if (static_cast<size_t>(n) < sizeof buffer) {
        out.assign(buffer, static_cast<size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    va_copy(copy, args);
    std::vsnprintf(big.data(), big.size(), fmt, copy);
    va_end(copy);
    out.assign(big.data(), static_cast<size_t>(n));
}

std::string format(const char* fmt, ...) {
    std::string out;
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args, out);
    va_end(args);
    return out;
}

void formatInto(std::string& out, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args, out);
    va_end(args);
}
