#include "frontend/global/WebLinks.h"

#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/Logger.h"
#include "frontend/global/Global.h"
#include "localisation/Language.h"

#include <cctype>
#include <cstdio>
#include <set>

namespace {

constexpr const char* SCHEMES[] = {"http://", "https://"};

// The codes of the query, by LanguageIndex.
constexpr const char* LANGUAGE_CODES[LANGUAGE_MAX] = {"en", "fr", "de", "it", "es"};
// LANGUAGE_CODES is indexed by these values, so renumbering a language stops the build instead of
// sending the wrong code.
static_assert(LANGUAGE_FRENCH == 1 && LANGUAGE_GERMAN == 2 && LANGUAGE_ITALIAN == 3 && LANGUAGE_SPANISH == 4);

bool isHostByte(char c) {
    // The cast is needed because isalnum is undefined for a negative char other than EOF.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

// True the first time a value is seen: each odd value is spoken of once,
// however often the links are built from it.
bool firstTime(const std::string& value) {
    static std::set<std::string> seen;
    return seen.insert(value).second;
}

// The value as it may be shown on a terminal: control bytes as '?'.
std::string shown(std::string value) {
    for (char& c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return value;
}

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size())
        return false;
    // Only the text is lowered, so the prefix must be given in lower case, as the entries of
    // SCHEMES are.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

bool WebLinks::isSafeLinkBase(const std::string& text) {
    if (text.empty() || text[0] == '-')
        return false;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // Compared as unsigned, so bytes from 0x80 up pass; as a signed char they would be
        // negative and be refused here.
        if (byte <= 0x20 || byte == 0x7F)
            return false;
    }
    for (const char* scheme : SCHEMES) {
        std::string prefix = scheme;
        // At most one scheme can match, since the fifth character is ':' in one and 's' in the
        // other, so the first match settles the answer.
        if (startsWithNoCase(text, prefix)) {
            // A host must follow the scheme.
            return text.size() > prefix.size() && text[prefix.size()] != '/' && text[prefix.size()] != '?' &&
                   text[prefix.size()] != '#';
        }
    }
    return false;
}

bool WebLinks::isBareHost(const std::string& text) {
    std::size_t at = 0;
    if (!text.empty() && text[0] == '[') {
        std::size_t close = text.find(']');
        // At least two characters must stand between the brackets, enough for "::". In "[:]" the
        // closing bracket is at 2, so it is refused.
        if (close == std::string::npos || close < 3)
            return false;
        for (std::size_t i = 1; i < close; ++i)
            if (!std::isxdigit(static_cast<unsigned char>(text[i])) && text[i] != ':' && text[i] != '.')
                return false;
        at = close + 1;
    } else {
        while (at < text.size() && isHostByte(text[at]))
            ++at;
        // A name starts with a letter or digit.
        if (at == 0 || !std::isalnum(static_cast<unsigned char>(text[0])))
            return false;
    }
    if (at < text.size() && text[at] == ':') {
        std::size_t digits = 0;
        while (at + 1 + digits < text.size() &&
               std::isdigit(static_cast<unsigned char>(text[at + 1 + digits])))
            ++digits;
        if (digits == 0 || digits > 5)
            return false;
        at += 1 + digits;
    }
    // After the host and port only a path may follow. Its bytes were not looked at above, so the
    // address check refuses spaces and control bytes in it.
    return (at == text.size() || text[at] == '/') && isSafeLinkBase("http://" + text);
}

std::string WebLinks::readLink(const char* key, const char* defaultValue, const char* function) {
    std::string value = qel->pConfig->getString(SECTION, key, defaultValue);
    if (isSafeLinkBase(value))
        return value;
    // Unlike getWebServer, this logs on each call, and it names the key without showing the
    // rejected value.
    logEvent(function, format("[%s] %s is not an http or https address; using '%s'.", SECTION, key, defaultValue));
    return defaultValue;
}

std::string WebLinks::getWebServer() {
    std::string value = qel->pConfig->getString(SECTION, "webServer", DEFAULT_WEB_SERVER);
    if (isSafeLinkBase(value))
        return value;
    if (isBareHost(value)) {
        std::string address = "http://" + value;
        if (firstTime(value))
            logEvent("WebLinks::getWebServer", format("[%s] webServer=%s names no scheme; using '%s'.",
                                                      SECTION, value.c_str(), address.c_str()));
        return address;
    }
    if (firstTime(value)) {
        // Only this branch needs the replacement: a value accepted as a bare host has already been
        // found free of control bytes.
        const std::string line = shown(value);
        logEvent("WebLinks::getWebServer", format("[%s] webServer=%s is not a web address; using '%s'.",
                                                  SECTION, line.c_str(), DEFAULT_WEB_SERVER));
        std::fprintf(stderr, "Tovmira: [%s] webServer=%s is not a web address; using %s instead.\n", SECTION,
                     line.c_str(), DEFAULT_WEB_SERVER);
    }
    return DEFAULT_WEB_SERVER;
}

std::string WebLinks::getWebSite() { return readLink("webSite", DEFAULT_WEB_SITE, "WebLinks::getWebSite"); }

std::string WebLinks::getWebsiteLink() {
    return getWebSite() + "?src=" + Global::getGameName() + "v" + Global::GAME_VERSION;
}

std::string WebLinks::getServerLink(const std::string& path) {
    std::string base = getWebServer();
    while (!base.empty() && base.back() == '/' && !path.empty() && path.front() == '/')
        base.pop_back();
    return base + getRequestPath(path);
}

std::string WebLinks::getRequestPath(const std::string& path) {
    // A path that already has a query is extended: "/a.php?x=1" becomes "/a.php?x=1&lang=de".
    return path + (path.find('?') == std::string::npos ? "?lang=" : "&lang=") + getLanguageCode();
}

std::string WebLinks::getDocumentationLink() {
    return std::string(DOCUMENTATION) + "#" + getLanguageCode();
}

const char* WebLinks::getLanguageCode() {
    const Language* language = qel ? qel->pLanguage : nullptr;
    // Looked up on each call, so a change of language shows in the next link. The range test keeps
    // a bad index from reading outside the table.
    if (!language || language->currentLanguage < 0 || language->currentLanguage >= LANGUAGE_MAX)
        return LANGUAGE_CODES[LANGUAGE_ENGLISH];
    return LANGUAGE_CODES[language->currentLanguage];
}
