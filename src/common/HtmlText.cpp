/*
 * Escapes text for HTML. A table built at compile time from referenceOf marks the bytes to
 * replace, and writeEscaped copies the stretches between them whole; escape wraps it in a string
 * of its own.
 */
#include "common/HtmlText.h"

#include <algorithm>
#include <array>

namespace {

// The reference a character is written as, or none when it stands as itself.
constexpr std::string_view referenceOf(char c) {
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: return {};
    }
}

// Which bytes have a reference, by byte.
constexpr auto SPECIAL = [] {
    std::array<bool, 256> special{};
    for (int c = 0; c < 256; ++c)
        special[static_cast<std::size_t>(c)] = !referenceOf(static_cast<char>(c)).empty();
    return special;
}();

// escape sizes its buffer by MAX_GROWTH, so a longer reference would overrun it.
static_assert([] {
    for (int c = 0; c < 256; ++c)
        if (referenceOf(static_cast<char>(c)).size() > HtmlText::MAX_GROWTH)
            return false;
    return true;
}(), "no reference is longer than MAX_GROWTH");

} // namespace

std::string HtmlText::escape(std::string_view text) {
    // Makes room for the worst case, then cuts to the length written: "a<b" gets 18 bytes and
    // keeps 6.
    std::string out(text.size() * MAX_GROWTH, '\0');
    out.resize(static_cast<std::size_t>(writeEscaped(out.data(), text) - out.data()));
    return out;
}

char* HtmlText::writeEscaped(char* out, std::string_view text) {
    // Runs of plain characters go in whole.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A plain char may be negative, hence the cast before indexing.
        if (!SPECIAL[static_cast<unsigned char>(text[i])])
            continue;
        const std::string_view reference = referenceOf(text[i]);
        out = std::copy_n(text.data() + plain, i - plain, out);
        out = std::copy_n(reference.data(), reference.size(), out);
        plain = i + 1;
    }
    // The run after the last replaced character, or the whole text if none was.
    return std::copy_n(text.data() + plain, text.size() - plain, out);
}
