#include "frontend/global/WebLinks.h"

#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/Logger.h"
#include "frontend/global/Global.h"

#include <cctype>

namespace {

constexpr const char* SCHEMES[] = {"http://", "https://"};

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size())
        return false;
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
        if (byte <= 0x20 || byte == 0x7F)
            return false;
    }
    for (const char* scheme : SCHEMES) {
        std::string prefix = scheme;
        if (startsWithNoCase(text, prefix)) {
            // A host must follow the scheme.
            return text.size() > prefix.size() && text[prefix.size()] != '/' && text[prefix.size()] != '?' &&
                   text[prefix.size()] != '#';
        }
    }
    return false;
}

std::string WebLinks::readLink(const char* key, const char* defaultValue, const char* function) {
    std::string value = qel->pConfig->getString(SECTION, key, defaultValue);
    if (isSafeLinkBase(value))
        return value;
    logEvent(function, format("[%s] %s is not an http or https address; using '%s'.", SECTION, key, defaultValue));
    return defaultValue;
}

std::string WebLinks::getWebServer() { return readLink("webServer", DEFAULT_WEB_SERVER, "WebLinks::getWebServer"); }

std::string WebLinks::getWebSite() { return readLink("webSite", DEFAULT_WEB_SITE, "WebLinks::getWebSite"); }

std::string WebLinks::getWebsiteLink() {
    return getWebSite() + "?src=" + Global::getGameName() + "v" + Global::GAME_VERSION;
}

std::string WebLinks::getServerLink(const std::string& path) {
    std::string base = getWebServer();
    while (!base.empty() && base.back() == '/' && !path.empty() && path.front() == '/')
        base.pop_back();
    return base + path;
}
