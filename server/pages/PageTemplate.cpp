/*
 * Cuts a template once into pieces, each a stretch of plain text and the name after it, and fills
 * them in on each render. The constructor stores positions; renderTo first looks up the values and
 * adds up an upper bound of the output, then writes everything in one go and cuts off the unused
 * end. Rendering changes nothing in the template.
 */
#include "server/pages/PageTemplate.h"

#include "common/HtmlText.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::string_view OPEN = "{{";
constexpr std::string_view CLOSE = "}}";
constexpr std::string_view RAW = "raw ";

// The value of name, looked for from next on and then from the start:
// values mostly come in the order their names stand in the template, so
// most lookups take one comparison. next moves past the one found.
const PageTemplate::Value* find(PageTemplate::Values values, std::string_view name, std::size_t& next) {
    const PageTemplate::Value* const all = values.begin();
    const std::size_t count = values.size();
    // Each value is tried once, wrapping at the end, so a name used twice in the template is found
    // again. With no values the loop is skipped and the modulo never divides by zero.
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t i = (next + step) % count;
        if (all[i].name == name) {
            next = i + 1;
            return &all[i];
        }
    }
    return nullptr;
}

} // namespace

PageTemplate::Escaped::Escaped(std::string_view text) : escaped(HtmlText::escape(text)) {}

PageTemplate::PageTemplate(std::string_view given) : text(given) {
    const std::string_view all(text);
    std::size_t at = 0;
    for (std::size_t open; (open = all.find(OPEN, at)) != std::string_view::npos;) {
        const std::size_t close = all.find(CLOSE, open + OPEN.size());
        // An opening without its closing is no name: it stays in the tail as plain text.
        if (close == std::string_view::npos)
            break;
        std::string_view name = all.substr(open + OPEN.size(), close - open - OPEN.size());
        const bool bRaw = name.substr(0, RAW.size()) == RAW;
        if (bRaw)
            name.remove_prefix(RAW.size());
        // Offsets, not views, so that a copied or moved template does not point into another one's
        // text. "Hi {{name}}!" gives text 0 to 3, name at 5 with size 4, and the tail from 11.
        pieces.push_back({at, open - at, static_cast<std::size_t>(name.data() - all.data()), name.size(), bRaw});
        at = close + CLOSE.size();
    }
    tailAt = at;
    literalBytes = text.size() - tailAt;
    for (const Piece& piece : pieces)
        literalBytes += piece.textSize;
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
    const std::string_view all(text);
    // The values of the pieces, found first, so that the output grows once
    // to the most they can take and is written in place.
    constexpr std::size_t MOST_PIECES = 32;
    // Not initialised: only the first pieces.size() entries are set and read.
    std::array<const Value*, MOST_PIECES> inPlace;
    std::vector<const Value*> more;
    const Value** found = inPlace.data();
    if (pieces.size() > MOST_PIECES) {
        more.resize(pieces.size());
        found = more.data();
    }
    std::size_t most = literalBytes, next = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        found[i] = find(values, all.substr(piece.nameAt, piece.nameSize), next);
        if (found[i])
            most += found[i]->text.size() * (piece.bRaw || found[i]->bEscaped ? 1 : HtmlText::MAX_GROWTH);
    }
    const std::size_t start = out.size();
    // Growing at least twofold keeps many renders into one string, such as the rows of a table,
    // from copying it each time. No value may view out itself, as its buffer can move here.
    if (out.capacity() < start + most)
        out.reserve(std::max(start + most, 2 * out.capacity()));
    out.resize(start + most);
    char* at = out.data() + start;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        at = std::copy_n(text.data() + piece.textAt, piece.textSize, at);
        if (found[i] && (piece.bRaw || found[i]->bEscaped))
            at = std::copy_n(found[i]->text.data(), found[i]->text.size(), at);
        else if (found[i])
            at = HtmlText::writeEscaped(at, found[i]->text);
    }
    at = std::copy_n(text.data() + tailAt, text.size() - tailAt, at);
    // Escaped values were counted at their largest growth, so the real end usually lies before the
    // reserved one.
    out.resize(static_cast<std::size_t>(at - out.data()));
}
