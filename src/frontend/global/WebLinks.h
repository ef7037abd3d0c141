#pragma once
// The game's two web addresses, kept in the user's configuration so that
// they can be changed without a new build: the game's web server ([Global]
// webServer: uploads, the network test, the world-wide scores and the
// on-line help) and the maker's web site ([Global] webSite). A missing key
// is written with its default. The file is the user's to edit, so a value is
// used only when it is a plain http or https address: anything else (other
// schemes, spaces or control bytes, a leading '-' that a browser launcher
// could read as an option) gives the default instead, with a log line. The
// web server alone may also be given as a bare host, with or without a port
// and a path ("127.0.0.1:31001"): it is taken as http://, which the log says
// once per value; a web server value that is no address at all is said once
// on stderr too, with the line and the default used instead.
//
// Everything the game asks its web server names the game's language with
// "?lang=" (en, fr, de, it, es), so pages and replies come in the language
// the player reads, whatever the browser prefers; the local documentation
// opens at the language's own section. Before a language is chosen (and
// without a language table) that is English.
// Main thread only; needs qel->pConfig.
#include <string>

class WebLinks {
public:
    static constexpr const char* SECTION = "Global";
    static constexpr const char* DEFAULT_WEB_SERVER = "https://tovmira.drovane.example";
    static constexpr const char* DEFAULT_WEB_SITE = "https://www.drovane.example/";
    static constexpr const char* DOCUMENTATION = "readme.htm";

    // The web server's base address, as HttpRequest takes it for its host.
    static std::string getWebServer();
    // The maker's web site.
    static std::string getWebSite();
    // The web site with the query that tells it which game sent the visitor:
    // "?src=" followed by the game name, "v" and the version.
    static std::string getWebsiteLink();
    // A page on the web server ("/qzr/highscoretable.php"), without a
    // doubled '/' between the two, with the language's query.
    static std::string getServerLink(const std::string& path);
    // The path of a request to the web server, as HttpRequest takes it: the
    // path with the language's query ("/qzr/nettest.php?lang=de").
    static std::string getRequestPath(const std::string& path);
    // The local documentation at the language's section ("readme.htm#fr").
    static std::string getDocumentationLink();
    // The game's language as the web server's query names it ("fr").
    static const char* getLanguageCode();

    // An http:// or https:// address (scheme in any case) with a host, no
    // byte at or below the space and no DEL.
    static bool isSafeLinkBase(const std::string& text);
    // A host name or address without a scheme, optionally followed by
    // ":port" (1 to 5 digits) and a path: "tovmira.example:8080/",
    // "[::1]:31001".
    static bool isBareHost(const std::string& text);

private:
    static std::string readLink(const char* key, const char* defaultValue, const char* function);
};
