/*
 * Builds the front page in the language of the request. The language is settled first, since even
 * the refusal of a bad lang parameter is written in it; then the texts and links fill the
 * template, and PageFrame wraps the result and answers conditionally.
 */
#include "server/pages/StartPage.h"

#include "common/RecordLayout.h"
#include "server/pages/PageTemplate.h"
#include "server/pages/GameTexts.h"
#include "server/pages/PageFrame.h"
#include "server/pages/PageText.h"

namespace {

// Each name in double braces needs an entry of the same name in the list that answer() passes to
// render().
const PageTemplate MAIN(R"(<p>{{intro}}</p>
<p>{{version}}</p>
<h2><a href="{{tableLink}}">{{tables}}</a></h2>
<p>{{tablesText}}</p>
<h2><a href="{{helpLink}}">{{help}}</a></h2>
<p>{{helpText}}</p>
)");

} // namespace

HttpReply StartPage::answer(const PageRequest& request) {
    bool bBad = false;
    // Sets bBad when the lang parameter cannot be used; languageOf() still picks a language to
    // answer in.
    const PageLanguage* asked = PageFrame::askedLanguage(request, bBad);
    const PageLanguage& language = PageFrame::languageOf(asked, request);
    if (bBad)
        return PageFrame::badParameter("lang", language, PageFrame::START_PATH);
    const LanguageIndex l = language.language;
    const std::string main = MAIN.render(
        {{"intro", std::string(PageTexts::get(PageText::START_INTRO, l))},
         {"version", PageTexts::fill(PageTexts::get(PageText::SERVED_VERSION, l), RecordLayout::VERSION_TEXT)},
         {"tableLink", PageFrame::link(PageFrame::TABLE_PATH, {}, language)},
         {"tables", GameTexts::get(StringId::WORLDWIDESCORES, l)},
         {"tablesText", std::string(PageTexts::get(PageText::START_TABLES, l))},
         {"helpLink", PageFrame::link(PageFrame::HELP_PATH, {}, language)},
         {"help", GameTexts::get(StringId::ONLINEHELP, l)},
         {"helpText", std::string(PageTexts::get(PageText::START_HELP, l))}});
    HttpReply reply = PageFrame::page(200, language, SitePage::START, std::string(PageTexts::get(PageText::SERVER_NAME, l)),
                                      main, PageFrame::START_PATH, {});
    PageFrame::answerConditionally(reply, request, 0);
    return reply;
}
