#pragma once
// What every page of the server shares: the document around its main part
// (language, title, the game's logo, the site's and the languages' links,
// the stylesheet inline so that the strict Content-Security-Policy admits
// it by its digest), links that keep the page's language, the refusal page
// of a bad parameter, and the answer to a client whose copy is still good
// (ETag and Last-Modified, 304). Any thread.
#include "server/http/HttpReply.h"
#include "server/pages/PageLanguage.h"
#include "server/pages/PageRequest.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class SitePage { START, TABLE, HELP, OTHER };

class PageFrame {
public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    static constexpr const char* START_PATH = "/";
    static constexpr const char* TABLE_PATH = "/qzr/highscoretable.php";
    static constexpr const char* HELP_PATH = "/qzr/onlinehelp.php";

    // The language of a request: ?lang= (already checked), else the
    // browser's Accept-Language.
    static const PageLanguage& languageOf(const PageLanguage* asked, const PageRequest& request);

    // The ?lang= of a page that takes no other parameter; bBad when it
    // names a language the pages have not got.
    static const PageLanguage* askedLanguage(const PageRequest& request, bool& bBad);

    // path with its parameters, URL-encoded, and lang last.
    static std::string link(std::string_view path, const Parameters& parameters, const PageLanguage& language);

    // A whole page: main is HTML, everything else text. selfPath and
    // selfParameters make the links to the same page in the other languages.
    static HttpReply page(int status, const PageLanguage& language, SitePage current, const std::string& title,
                          const std::string& main, std::string_view selfPath, const Parameters& selfParameters);
    // The same, with the main part appended to the page by writeMain, in
    // its place, so that a large one is written once.
    static HttpReply page(int status, const PageLanguage& language, SitePage current, const std::string& title,
                          const std::function<void(std::string&)>& writeMain, std::string_view selfPath,
                          const Parameters& selfParameters);

    // 400 with a page in the language that names the parameter.
    static HttpReply badParameter(const std::string& parameter, const PageLanguage& language,
                                  std::string_view selfPath);

    // Marks reply with its ETag (a digest of its body, so any change of the
    // page changes it) and Last-Modified, and turns it into a bodiless 304
    // when the request shows the client holds the same page already.
    static void answerConditionally(HttpReply& reply, const PageRequest& request, std::int64_t lastModified);

    // An HTTP date ("Thu, 25 Dec 2025 00:00:00 GMT") and back; -1 when unreadable.
    static std::string httpDate(std::int64_t time);
    static std::int64_t parseHttpDate(const std::string& text);

    // The stylesheet every page carries.
    static std::string_view stylesheet();
};
