/*
 * Stateless helpers for text, vectors, easing, clamping and time conversion. The formatting
 * functions all go through vformat, and the clamped interpolation functions all rest on clampUnit.
 * Conversions to integers check the range before the cast, because an out-of-range cast has no
 * defined result.
 */
#include "engine/core/objects/Utilities.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

void vformat(const char* fmt, va_list args, std::string& out) {
    char buffer[65536];
    va_list copy;
    // vsnprintf uses up the va_list it is given, so each pass works on its own copy and args stays
    // fresh for the second one.
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof buffer, fmt, copy);
    va_end(copy);
    if (n < 0) {
        out.clear();
        return;
    }
    // n leaves out the terminator, so 65535 characters just fit, while at 65536 the last one was
    // cut and the text must be built again.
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

void toLower(std::string& text) {
    // The explicit range test leaves bytes above 0x7F alone whatever the C locale is.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

std::string popLine(std::string& text) {
    size_t lf = text.find('\n');
    if (lf == std::string::npos) {
        std::string line;
        line.swap(text);
        return line;
    }
    // For "ab\r\ncd", lf is 3 and end becomes 2: "ab" is returned and four characters go, leaving
    // "cd". A blank line also returns "", so an empty result does not mean that text has run out.
    size_t end = lf;
    if (end > 0 && text[end - 1] == '\r')
        --end;
    std::string line = text.substr(0, end);
    text.erase(0, lf + 1);
    return line;
}

int toInt(const std::string& text) {
    // A scan with "%d" has no defined result for numbers beyond int (and the
    // text may come from any file), so the number is read wide and held.
    const char* begin = text.c_str();
    char* end = nullptr;
    long long value = std::strtoll(begin, &end, 10);
    // strtoll leaves end at the start when it finds no digits. Numbers too big even for long long
    // come back as its limits, so the two checks below hold them as well.
    if (end == begin)
        return 0;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

float vectorLength(const D3DXVECTOR3& v) {
    float sum = v.x * v.x;
    sum += v.y * v.y;
    sum += v.z * v.z;
    return std::sqrt(sum);
}

float vectorDistanceSquared(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    float dz = a.z - b.z;
    float sum = dx * dx;
    sum += dy * dy;
    sum += dz * dz;
    return sum;
}

bool vectorIsWithin(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float r) {
    // Comparing squares saves the root. With r of 0 even a point and itself are not within, since
    // 0 < 0 is false.
    return vectorDistanceSquared(a, b) < r * r;
}

namespace {
constexpr float HALF_PI = 1.5707964f;
constexpr float PI = 3.1415927f;
constexpr float THREE_HALF_PI = 4.712389f;

// The sine of a single-precision argument, taken in double precision and
// rounded back.
float sineOf(float argument) { return static_cast<float>(std::sin(static_cast<double>(argument))); }

// One component: each difference, product and sum rounded as it is formed.
float lerpComponent(float from, float to, float f) {
    float difference = to - from;
    float product = f * difference;
    return from + product;
}
} // namespace

void vectorInterpolate(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int mode, float t, D3DXVECTOR3& out) {
    if (t < 0.0f)
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    float f;
    switch (mode) {
    case INTERPOLATE_NONE:
        out = from;
        return;
    case INTERPOLATE_LINEAR:
        f = t;
        break;
    case INTERPOLATE_EASE_IN:
        f = t * t;
        break;
    case INTERPOLATE_EASE_OUT: {
        float u = 1.0f - t;
        f = 1.0f - u * u;
        break;
    }
    case INTERPOLATE_SINE_OUT:
        f = sineOf(t * HALF_PI);
        break;
    // The argument runs from 270 to 360 degrees, where the sine climbs from -1 to 0; adding 1
    // gives a slow start from 0 up to 1. At t = 0.5 f is about 0.293.
    case INTERPOLATE_SINE_IN: {
        float argument = t * HALF_PI;
        argument += THREE_HALF_PI;
        f = sineOf(argument) + 1.0f;
        break;
    }
    // Here the argument covers 270 to 450 degrees, so the sine goes from -1 to 1 and is halved and
    // shifted into 0..1. At t = 0.25 f is about 0.146, at 0.5 it is 0.5.
    case INTERPOLATE_SINE_IN_OUT: {
        float argument = t * PI;
        argument += THREE_HALF_PI;
        float half = sineOf(argument) * 0.5f;
        f = half + 0.5f;
        break;
    }
    case INTERPOLATE_SINE_THERE_AND_BACK:
        f = sineOf(t * PI);
        break;
    case INTERPOLATE_LINEAR_THERE_AND_BACK:
        f = t < 0.5f ? 2.0f * t : 2.0f * (1.0f - t);
        break;
    // u runs from 1 to -1, so f is 0 at both ends and 1 in the middle; t = 0.25 gives 1 - 0.25 =
    // 0.75.
    case INTERPOLATE_PARABOLA_THERE_AND_BACK: {
        float u = 1.0f - 2.0f * t;
        f = 1.0f - u * u;
        break;
    }
    default:
        return;
    }
    // Read both ends before writing, since out may be either of them.
    D3DXVECTOR3 result{lerpComponent(from.x, to.x, f), lerpComponent(from.y, to.y, f), lerpComponent(from.z, to.z, f)};
    out = result;
}

std::string formatDateStamp(std::int64_t time) {
    std::time_t seconds = static_cast<std::time_t>(time);
    // gmtime returns shared storage, so the fields are turned into text at once; it gives null
    // when the year does not fit.
    std::tm* calendar = std::gmtime(&seconds);
    if (!calendar)
        return "";
    char buffer[64];
    size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H.%M.%S", calendar);
    return std::string(buffer, length);
}

float clampUnit(float value) {
    // NaN compares false, so it lands on 0.
    if (!(value > 0))
        return 0;
    return value < 1 ? value : 1;
}

float lerpClamped(float a, float b, float t) { return a + (b - a) * clampUnit(t); }

// With a == b the division yields minus infinity, NaN or plus infinity for x below, at or above a,
// which clampUnit turns into 0, 0 and 1.
float unlerpClamped(float a, float b, float x) { return clampUnit((x - a) / (b - a)); }

float remapClamped(float a, float b, float from, float to, float x) {
    // Mapping 7.5 from the range 10..0 onto 0..100 gives -2.5 / -10 = 0.25, hence 25.
    return lerpClamped(a, b, unlerpClamped(from, to, x));
}

std::uint32_t secondsToMilliseconds(double seconds) {
    double ms = seconds * 1000;
    // Written as a negated comparison so that NaN is caught here too and never reaches the cast.
    if (!(ms > 0))
        return 0;
    if (ms >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(ms);
}
