#include "server/pages/PageTemplate.h"

#include "common/HtmlText.h"

namespace {

constexpr std::string_view OPEN = "{{";
constexpr std::string_view CLOSE = "}}";
constexpr std::string_view RAW = "raw ";

// The value of name, looked for from next on and then from the start:
// values mostly come in the order their names stand in the template, so
// most lookups take one comparison. next moves past the one found.
const std::string_view* find(PageTemplate::Values values, std::string_view name, std::size_t& next) {
    const PageTemplate::Value* const all = values.begin();
    const std::size_t count = values.size();
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t i = (next + step) % count;
        if (all[i].name == name) {
            next = i + 1;
            return &all[i].text;
        }
    }
    return nullptr;
}

} // namespace

PageTemplate::PageTemplate(std::string_view given) : text(given) {
    const std::string_view all(text);
    std::size_t at = 0;
    for (std::size_t open; (open = all.find(OPEN, at)) != std::string_view::npos;) {
        const std::size_t close = all.find(CLOSE, open + OPEN.size());
        if (close == std::string_view::npos)
            break;
        std::string_view name = all.substr(open + OPEN.size(), close - open - OPEN.size());
        const bool bRaw = name.substr(0, RAW.size()) == RAW;
        if (bRaw)
            name.remove_prefix(RAW.size());
        pieces.push_back({at, open - at, static_cast<std::size_t>(name.data() - all.data()), name.size(), bRaw});
        at = close + CLOSE.size();
    }
    tailAt = at;
}

std::string PageTemplate::escape(std::string_view text) {
    return HtmlText::escape(text);
}

std::string PageTemplate::render(Values values) const {
    std::string out;
    renderTo(out, values);
    return out;
}

void PageTemplate::renderTo(std::string& out, Values values) const {
    std::size_t size = text.size() - tailAt;
    for (const Piece& piece : pieces)
        size += piece.textSize;
    for (const Value& value : values)
        size += value.text.size();
    out.reserve(out.size() + size);
    const std::string_view all(text);
    std::size_t next = 0;
    for (const Piece& piece : pieces) {
        out.append(all.substr(piece.textAt, piece.textSize));
        if (const std::string_view* value = find(values, all.substr(piece.nameAt, piece.nameSize), next)) {
            if (piece.bRaw)
                out.append(*value);
            else
                HtmlText::appendEscaped(out, *value);
        }
    }
    out.append(all.substr(tailAt));
}
