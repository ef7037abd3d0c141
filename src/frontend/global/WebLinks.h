#pragma once
// The game's two web addresses, kept in the user's configuration so that
// they can be changed without a new build: the game's web server ([Global]
// webServer: uploads, the network test, the world-wide scores and the
// on-line help) and the maker's web site ([Global] webSite). A missing key
// is written with its default. The file is the user's to edit, so a value is
// used only when it is a plain http or https address: anything else (other
// schemes, spaces or control bytes, a leading '-' that a browser launcher
// could read as an option) gives the default instead, with a log line.
// Main thread only; needs qel->pConfig.
#include <string>

class WebLinks {
public:
    static constexpr const char* SECTION = "Global";
    static constexpr const char* DEFAULT_WEB_SERVER = "https://tovmira.drovane.example";
    static constexpr const char* DEFAULT_WEB_SITE = "https://www.drovane.example/";

    // The web server's base address, as HttpRequest takes it for its host.
    static std::string getWebServer();
    // The maker's web site.
    static std::string getWebSite();
    // The web site with the query that tells it which game sent the visitor:
    // "?src=" followed by the game name, "v" and the version.
    static std::string getWebsiteLink();
    // A path on the web server ("/qzr/highscoretable.php"), without a
    // doubled '/' between the two.
    static std::string getServerLink(const std::string& path);

    // An http:// or https:// address (scheme in any case) with a host, no
    // byte at or below the space and no DEL.
    static bool isSafeLinkBase(const std::string& text);

private:
    static std::string readLink(const char* key, const char* defaultValue, const char* function);
};
