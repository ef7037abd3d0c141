#include "server/pages/PageTemplate.h"

#include "common/HtmlText.h"

namespace {

constexpr std::string_view OPEN = "{{";
constexpr std::string_view CLOSE = "}}";
constexpr std::string_view RAW = "raw ";

} // namespace

std::string PageTemplate::escape(std::string_view text) {
    return HtmlText::escape(text);
}

std::string PageTemplate::render(const Values& values) const {
    std::string out;
    std::size_t at = 0;
    for (std::size_t open; (open = text.find(OPEN, at)) != std::string::npos;) {
        const std::size_t close = text.find(CLOSE, open + OPEN.size());
        if (close == std::string::npos)
            break;
        out.append(text, at, open - at);
        std::string_view name = std::string_view(text).substr(open + OPEN.size(), close - open - OPEN.size());
        const bool bRaw = name.substr(0, RAW.size()) == RAW;
        if (bRaw)
            name.remove_prefix(RAW.size());
        auto value = values.find(name);
        if (value != values.end())
            out += bRaw ? value->second : escape(value->second);
        at = close + CLOSE.size();
    }
    out.append(text, at, std::string::npos);
    return out;
}
