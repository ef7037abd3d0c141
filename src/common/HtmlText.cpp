#include "common/HtmlText.h"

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

} // namespace

std::string HtmlText::escape(std::string_view text) {
    std::string out;
    appendEscaped(out, text);
    return out;
}

void HtmlText::appendEscaped(std::string& out, std::string_view text) {
    static constexpr auto SPECIAL = [] {
        std::array<bool, 256> special{};
        for (int c = 0; c < 256; ++c)
            special[static_cast<std::size_t>(c)] = !referenceOf(static_cast<char>(c)).empty();
        return special;
    }();
    // Runs of plain characters go in whole.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!SPECIAL[static_cast<unsigned char>(text[i])])
            continue;
        const std::string_view reference = referenceOf(text[i]);
        out.append(text, plain, i - plain);
        out += reference;
        plain = i + 1;
    }
    out.append(text, plain, std::string_view::npos);
}
