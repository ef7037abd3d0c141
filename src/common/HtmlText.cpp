#include "common/HtmlText.h"

namespace {

// The reference a character is written as, or none when it stands as itself.
std::string_view referenceOf(char c) {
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
    // Runs of plain characters go in whole.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view reference = referenceOf(text[i]);
        if (reference.empty())
            continue;
        out.append(text, plain, i - plain);
        out += reference;
        plain = i + 1;
    }
    out.append(text, plain, std::string_view::npos);
}
