#pragma once
// A 32-bit colour: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7; in
// memory (least significant byte first) blue, green, red, alpha. A small
// value type that converts to and from its 32-bit number, so 0xFFFFFFFF is
// opaque white and 0 means "no colour" where a field uses it so.
#include <cstdint>

struct UColor {
    constexpr UColor() = default;
    constexpr UColor(std::uint32_t value) : argb(value) {}
    constexpr operator std::uint32_t() const { return argb; }

    // Each of the four channels a + (b - a) * t in floating point, truncated
    // toward zero and held to 0..255 (t is meant to lie in 0..1).
    static UColor lerp(UColor a, UColor b, float t);

    constexpr std::uint32_t alpha() const { return argb >> 24; }
    constexpr std::uint32_t red() const { return (argb >> 16) & 0xffu; }
    constexpr std::uint32_t green() const { return (argb >> 8) & 0xffu; }
    constexpr std::uint32_t blue() const { return argb & 0xffu; }
    // The colour bits without alpha.
    constexpr std::uint32_t rgb() const { return argb & 0xffffffu; }
    // The same colour with another alpha (0..255; higher bits are dropped).
    constexpr UColor withAlpha(std::uint32_t a) const { return UColor(rgb() | ((a & 0xffu) << 24)); }

    std::uint32_t argb = 0;
};

static_assert(sizeof(UColor) == 4, "UColor is one 32-bit word");
