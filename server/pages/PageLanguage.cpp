/*
 * Settles which row of PAGE_LANGUAGES a page uses, from an exact code, a game language index or an
 * Accept-Language header. The header is cut at its commas and each item at its first semicolon:
 * the left part names the language, the right part goes to qualityOf for its weight. The helpers
 * work on views of the caller's text, and the results refer to entries of the constant table, so
 * they stay valid after the header is gone.
 */
#include "server/pages/PageLanguage.h"

#include <cctype>
#include <string>

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The quality of a range's parameters ("q=0.8"), in thousandths; 1000
// without one, -1 when it cannot be read (the range is then left out).
int qualityOf(std::string_view parameters) {
    // at moves to one past the separator, so <= lets an empty last parameter through and the loop
    // still ends.
    for (size_t at = 0; at <= parameters.size();) {
        size_t end = parameters.find(';', at);
        if (end == std::string_view::npos)
            end = parameters.size();
        const std::string_view p = trimmed(parameters.substr(at, end - at));
        at = end + 1;
        if (p.size() < 2 || (p[0] != 'q' && p[0] != 'Q') || p[1] != '=')
            continue;
        const std::string_view v = p.substr(2);
        // qvalue = ( "0" [ "." 0*3DIGIT ] ) / ( "1" [ "." 0*3("0") ] )
        if (v.empty() || v.size() > 5 || (v[0] != '0' && v[0] != '1') || (v.size() > 1 && v[1] != '.'))
            return -1;
        // Counted in whole thousandths: "0.85" gives 0 + 8 * 100 + 5 * 10 = 850, and "1.001" gives
        // 1001, which the check at the end turns into -1.
        int value = (v[0] - '0') * 1000;
        int scale = 100;
        for (size_t i = 2; i < v.size(); ++i, scale /= 10) {
            if (!std::isdigit(static_cast<unsigned char>(v[i])))
                return -1;
            value += (v[i] - '0') * scale;
        }
        return value > 1000 ? -1 : value;
    }
    return 1000;
}

} // namespace

// Case counts here, unlike in fromAcceptLanguage: "DE" gives null.
const PageLanguage* PageLanguages::byCode(std::string_view code) {
    for (const PageLanguage& l : PAGE_LANGUAGES)
        if (code == l.code)
            return &l;
    return nullptr;
}

const PageLanguage& PageLanguages::of(LanguageIndex language) {
    for (const PageLanguage& l : PAGE_LANGUAGES)
        if (l.language == language)
            return l;
    return PAGE_LANGUAGES[0];
}

const PageLanguage& PageLanguages::fromAcceptLanguage(std::string_view header) {
    const PageLanguage* best = nullptr;
    int bestQuality = 0;
    for (size_t at = 0; at <= header.size();) {
        size_t end = header.find(',', at);
        if (end == std::string_view::npos)
            end = header.size();
        const std::string_view item = header.substr(at, end - at);
        at = end + 1;
        const size_t semicolon = item.find(';');
        const std::string_view range = trimmed(item.substr(0, semicolon));
        const int quality = semicolon == std::string_view::npos ? 1000 : qualityOf(item.substr(semicolon + 1));
        // An equal quality keeps the earlier range. As bestQuality starts at 0, a range with q=0
        // (not wanted) or -1 (unreadable) is never taken.
        if (quality <= bestQuality)
            continue;
        // Without a hyphen find gives npos, and substr then keeps the whole range.
        const std::string_view primary = range.substr(0, range.find('-'));
        const PageLanguage* found = range == "*" ? &PAGE_LANGUAGES[0] : nullptr;
        for (const PageLanguage& l : PAGE_LANGUAGES)
            if (sameLetters(primary, l.code))
                found = &l;
        if (found) {
            best = found;
            bestQuality = quality;
        }
    }
    return best ? *best : PAGE_LANGUAGES[0];
}
