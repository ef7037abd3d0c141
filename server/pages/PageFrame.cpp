/*
 * Builds the HTML document around a main part the caller supplies: head, navigation, language
 * links and foot. A handler settles the language with askedLanguage and languageOf, then calls
 * page, or badParameter for a refusal. A finished page goes to answerConditionally, which tags the
 * body and may turn the reply into a 304, so nothing may be added to the body after that. The
 * templates, the style and its policy are made once and only read afterwards.
 */
#include "server/pages/PageFrame.h"

#include "common/RecordLayout.h"
#include "localisation/StringId.h"
#include "server/http/ContentPolicy.h"
#include "server/pages/PageTemplate.h"
#include "server/pages/EmbeddedFiles.h"
#include "server/pages/GameTexts.h"
#include "server/pages/PageText.h"

#include <cstdio>
#include <ctime>
#include <xxhash.h>

namespace {

// The document around a page's main part: DOCUMENT_HEAD, the main part,
// DOCUMENT_FOOT.
const PageTemplate DOCUMENT_HEAD(R"(<!DOCTYPE html>
<html lang="{{lang}}">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{title}} - Tovmira</title>
<link rel="icon" href="/static/icon.png" type="image/png">
<style>{{raw style}}</style>
</head>
<body>
<header class="site-head">
<a href="{{homeLink}}"><img class="logo" src="/static/logo.png" width="384" height="120" alt="Tovmira"></a>
<nav aria-label="{{siteNavLabel}}">
<ul>
{{raw siteNav}}</ul>
</nav>
<nav aria-label="{{languageNavLabel}}">
<ul>
{{raw languageNav}}</ul>
</nav>
</header>
<main>
<h1>{{title}}</h1>
)");
const PageTemplate DOCUMENT_FOOT(R"(</main>
<footer class="site-foot">
<p>{{serverName}} &middot; Tovmira {{version}}</p>
</footer>
</body>
</html>
)");

// The page a link would lead to, where the reader is, is named, not linked.
const PageTemplate NAV_ITEM(R"(<li><a href="{{href}}">{{text}}</a></li>
)");
const PageTemplate NAV_HERE(R"(<li><span class="current">{{text}}</span></li>
)");
const PageTemplate LANGUAGE_ITEM(R"(<li><a href="{{href}}" hreflang="{{code}}" lang="{{code}}">{{text}}</a></li>
)");
const PageTemplate LANGUAGE_HERE(R"(<li><span class="current" lang="{{code}}">{{text}}</span></li>
)");
const PageTemplate NOTICE(R"(<p class="notice">{{text}}</p>
<p><a href="{{href}}">{{back}}</a></p>
)");

// Appends text to out, URL-encoded.
void appendPercentEncoded(std::string& out, std::string_view text) {
    static const char* const HEX = "0123456789ABCDEF";
    // Read as unsigned, so that a byte above 127 gives two indexes from 0 to 15. A space becomes
    // %20, and an e with an acute accent in UTF-8 becomes %C3%A9.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
}

std::string_view embedded(std::string_view name) {
    for (std::size_t i = 0; i < embeddedFileCount; ++i)
        if (name == embeddedFiles[i].name)
            return embeddedFiles[i].bytes;
    // An unknown name gives an empty view, which a caller cannot tell from an empty file.
    return {};
}

// What a page of the table takes, with room to spare.
constexpr std::size_t PAGE_BYTES = 48 * 1024;

} // namespace

std::string_view PageFrame::stylesheet() { return embedded("site.css"); }

const PageLanguage& PageFrame::languageOf(const PageLanguage* asked, const PageRequest& request) {
    return asked ? *asked : PageLanguages::fromAcceptLanguage(request.acceptLanguage);
}

// A missing or empty lang gives null with bBad false, and the browser's preference decides. An
// unknown code gives null too, but with bBad true, so a caller must look at bBad before it takes
// null for "not asked".
const PageLanguage* PageFrame::askedLanguage(const PageRequest& request, bool& bBad) {
    bBad = false;
    const auto lang = request.params.find("lang");
    if (lang == request.params.end() || lang->second.empty())
        return nullptr;
    const PageLanguage* l = PageLanguages::byCode(lang->second);
    bBad = l == nullptr;
    return l;
}

// Empty values are left out and lang comes last: "/p" with a=1 and an empty b gives
// "/p?a=1&lang=de" for German. The path must have no query of its own, and the parameters should
// not hold lang, or it would stand in the link twice.
std::string PageFrame::link(std::string_view path, const Parameters& parameters, const PageLanguage& language) {
    std::string out;
    out.reserve(path.size() + 128);
    out += path;
    char separator = '?';
    for (const auto& [name, value] : parameters) {
        if (value.empty())
            continue;
        out += separator;
        appendPercentEncoded(out, name);
        out += '=';
        appendPercentEncoded(out, value);
        separator = '&';
    }
    out += separator;
    out += "lang=";
    out += language.code;
    return out;
}

HttpReply PageFrame::page(int status, const PageLanguage& language, SitePage current, const std::string& title,
                          const std::string& main, std::string_view selfPath, const Parameters& selfParameters) {
    // The lambda holds main by reference, which is enough because the other overload calls it
    // before it returns.
    return page(status, language, current, title, [&main](std::string& out) { out += main; }, selfPath,
                selfParameters);
}

// Renders both navigations first, since the head needs them as finished markup, then appends head,
// main part and foot to one string. writeMain is handed the whole body with the head already in
// it, so it must only append.
HttpReply PageFrame::page(int status, const PageLanguage& language, SitePage current, const std::string& title,
                          const std::function<void(std::string&)>& writeMain, std::string_view selfPath,
                          const Parameters& selfParameters) {
    const LanguageIndex l = language.language;
    std::string siteNav;
    const struct {
        SitePage page;
        const char* path;
        std::string_view text;
    } items[] = {
        {SitePage::START, START_PATH, PageTexts::get(PageText::HOME, l)},
        {SitePage::TABLE, TABLE_PATH, GameTexts::get(StringId::WORLDWIDESCORES, l)},
        {SitePage::HELP, HELP_PATH, GameTexts::get(StringId::ONLINEHELP, l)},
    };
    // The entry for the current page uses a template without a link, which has no place for the
    // href given to both. With SitePage::OTHER no entry matches and all three are links.
    for (const auto& item : items)
        (item.page == current ? NAV_HERE : NAV_ITEM)
            .renderTo(siteNav, {{"href", link(item.path, {}, language)}, {"text", item.text}});
    std::string languageNav;
    for (const PageLanguage& other : PAGE_LANGUAGES)
        (&other == &language ? LANGUAGE_HERE : LANGUAGE_ITEM)
            .renderTo(languageNav, {{"href", link(selfPath, selfParameters, other)},
                                    {"code", other.code},
                                    {"text", GameTexts::get(StringId::LANGUAGENAME, other.language)}});
    static const std::string style(stylesheet());
    // Made from the same string that is written into the style element below; the two must not
    // drift apart, or the browser would be given a policy for another style.
    static const std::string policy = ContentPolicy::forStyle(style);
    HttpReply reply;
    reply.status = status;
    reply.contentType = "text/html; charset=utf-8";
    reply.headers.emplace_back("Content-Security-Policy", policy);
    reply.headers.emplace_back("Content-Language", language.code);
    // Room for a page of the table, so that its bytes are seldom moved.
    reply.body.reserve(PAGE_BYTES);
    DOCUMENT_HEAD.renderTo(reply.body, {{"lang", language.code},
                                        {"title", title},
                                        {"style", style},
                                        {"homeLink", link(START_PATH, {}, language)},
                                        {"siteNavLabel", PageTexts::get(PageText::SITE_NAV, l)},
                                        {"siteNav", siteNav},
                                        {"languageNavLabel", GameTexts::get(StringId::CHANGELANGUAGE, l)},
                                        {"languageNav", languageNav}});
    writeMain(reply.body);
    DOCUMENT_FOOT.renderTo(reply.body, {{"serverName", PageTexts::get(PageText::SERVER_NAME, l)},
                                        {"version", RecordLayout::VERSION_TEXT}});
    return reply;
}

HttpReply PageFrame::badParameter(const std::string& parameter, const PageLanguage& language,
                                  std::string_view selfPath) {
    const LanguageIndex l = language.language;
    const std::string main =
        NOTICE.render({{"text", PageTexts::fill(PageTexts::get(PageText::BAD_PARAMETER, l), parameter)},
                       {"href", link(TABLE_PATH, {}, language)},
                       {"back", GameTexts::get(StringId::WORLDWIDESCORES, l)}});
    // The language links get no parameters, so the refused value is not carried into them. The
    // text names the parameter, and the notice links back to the table.
    HttpReply reply = page(400, language, SitePage::OTHER, std::string(PageTexts::get(PageText::BAD_REQUEST_TITLE, l)),
                           main, selfPath, {});
    reply.refusal = "bad-parameter";
    return reply;
}

std::string PageFrame::httpDate(std::int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm parts{};
    gmtime_r(&t, &parts);
    // The names are spelled out here because HTTP dates are in English whatever the locale. Time 0
    // gives "Thu, 01 Jan 1970 00:00:00 GMT".
    static const char* const DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", DAYS[parts.tm_wday], parts.tm_mday,
                  MONTHS[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::int64_t PageFrame::parseHttpDate(const std::string& text) {
    std::tm parts{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
    // The text must match to its very end; anything left over counts as unreadable, as does
    // another date format.
    if (!end || *end)
        return -1;
    // timegm reads the parts as UTC, where mktime would shift them by the machine's time zone.
    return static_cast<std::int64_t>(timegm(&parts));
}

// Expects the finished page in reply.body, as the tag is computed from those bytes. The headers
// are appended, not replaced, so it should run once for a reply.
void PageFrame::answerConditionally(HttpReply& reply, const PageRequest& request, std::int64_t lastModified) {
    // A tag tells the client's copy from another, not one page from a forged
    // one: a fast 128-bit digest of the body serves.
    XXH128_canonical_t digest;
    // The canonical form has a fixed byte order, so the same body gets the same tag on any
    // machine: 32 hex digits between quotes.
    XXH128_canonicalFromHash(&digest, XXH3_128bits(reply.body.data(), reply.body.size()));
    std::string tag = "\"";
    for (const unsigned char b : digest.digest) {
        static const char* const HEX = "0123456789abcdef";
        tag += HEX[b >> 4];
        tag += HEX[b & 15];
    }
    tag += "\"";
    reply.headers.emplace_back("ETag", tag);
    reply.headers.emplace_back("Last-Modified", httpDate(lastModified));
    // The same address gives another page for another language; a cache
    // asks again each time, and is told 304 while the page is the same.
    reply.headers.emplace_back("Vary", "Accept-Language, Accept-Encoding");
    reply.headers.emplace_back("Cache-Control", "no-cache");
    // Other statuses keep the headers but are never turned into a 304.
    if (reply.status != 200)
        return;
    bool bSame = false;
    // The tags take precedence: when If-None-Match is given, the date is not looked at, even if no
    // tag matches.
    if (!request.ifNoneMatch.empty()) {
        // A list of tags, weak ones compared by their value; "*" matches any.
        std::string_view list = request.ifNoneMatch;
        // With "a", W/"b" the first comma is at 3, so the second piece starts at 4 and is trimmed
        // to "b". The last piece ends at the list's size, which puts at one past it and ends the
        // loop. Splitting at commas cannot cut a tag made here, since it holds only hex digits.
        for (size_t at = 0; at <= list.size();) {
            size_t comma = list.find(',', at);
            if (comma == std::string_view::npos)
                comma = list.size();
            std::string_view one = list.substr(at, comma - at);
            while (!one.empty() && one.front() == ' ')
                one.remove_prefix(1);
            while (!one.empty() && one.back() == ' ')
                one.remove_suffix(1);
            if (one.substr(0, 2) == "W/")
                one.remove_prefix(2);
            bSame |= one == tag || one == "*";
            at = comma + 1;
        }
    } else if (!request.ifModifiedSince.empty()) {
        const std::int64_t since = parseHttpDate(request.ifModifiedSince);
        // An unreadable date is -1 and gets the full page. Equal times count as unchanged.
        bSame = since >= 0 && lastModified <= since;
    }
    if (bSame) {
        // A 304 goes out without a body but keeps the headers set so far, the tag among them.
        reply.status = 304;
        reply.body.clear();
    }
}
