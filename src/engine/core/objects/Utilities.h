#pragma once
// Free helpers used everywhere: printf-style formatting into strings, small
// string utilities, three-float vector operations with easing, and the UTC
// date stamp. All strings are byte strings in the system code page.
#include "platform/d3d8/D3DXVector.h"

#include <cstdarg>
#include <cstdint>
#include <string>

// Formats with the C library's printf rules. Results of any length come out
// whole: short ones are built in a 64 KiB stack buffer, longer ones grow.
void vformat(const char* fmt, va_list args, std::string& out) __attribute__((format(printf, 1, 0)));
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void formatInto(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Lower-cases A to Z in place; every other byte stays.
void toLower(std::string& text);
// Removes the first line from text and returns it without its line feed
// (and without one carriage return right before it); without a line feed
// the whole text is the line and text becomes empty.
std::string popLine(std::string& text);
// The first decimal integer of text (leading blanks skipped, trailing text
// ignored), held to the int range; 0 when there is no number.
int toInt(const std::string& text);

// Vector operations, all in single precision.
float vectorLength(const D3DXVECTOR3& v);
float vectorDistanceSquared(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
// Strictly closer than r.
bool vectorIsWithin(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float r);

// Easing modes of vectorInterpolate.
constexpr int INTERPOLATE_NONE = 0;
constexpr int INTERPOLATE_LINEAR = 1;
constexpr int INTERPOLATE_EASE_IN = 2;
constexpr int INTERPOLATE_EASE_OUT = 3;
constexpr int INTERPOLATE_SINE_OUT = 4;
constexpr int INTERPOLATE_SINE_IN = 5;
constexpr int INTERPOLATE_SINE_IN_OUT = 6;
constexpr int INTERPOLATE_SINE_THERE_AND_BACK = 7;
constexpr int INTERPOLATE_LINEAR_THERE_AND_BACK = 8;
constexpr int INTERPOLATE_PARABOLA_THERE_AND_BACK = 9;

// out = from + f * (to - from) per component, f the easing factor of mode at
// t clamped to 0..1; every step rounded to single precision so results are
// the same on every machine. Mode 0 gives from; an unknown mode leaves out
// unchanged. out may be from or to.
void vectorInterpolate(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int mode, float t, D3DXVECTOR3& out);

// value held to 0..1; NaN gives 0. For volumes and fractions from outside
// before they are scaled or converted.
float clampUnit(float value);
// a + (b - a) * t with t held to 0..1 (NaN gives 0), in single precision.
float lerpClamped(float a, float b, float t);
// (x - a) / (b - a) held to 0..1: how far x lies from a toward b. An empty
// range (a == b) gives 0 up to a and 1 past it.
float unlerpClamped(float a, float b, float x);
// x taken from the range from..to onto a..b and held there:
// lerpClamped(a, b, unlerpClamped(from, to, x)); to may lie below from.
float remapClamped(float a, float b, float from, float to, float x);
// seconds as whole milliseconds (truncated), held to 0..0xFFFFFFFF; negative
// and NaN give 0. For fade and slide times handed to the mixer.
std::uint32_t secondsToMilliseconds(double seconds);

// The UTC calendar time as "YYYY-MM-DD HH.MM.SS" (dots between the time
// fields, so it fits in file names); empty for a time the calendar cannot
// hold.
std::string formatDateStamp(std::int64_t time);
