/*
 * Answers the help page from a body made at build time. The language is settled before bBad is
 * looked at, because the refusal needs one too: for an unknown lang it is the one from
 * Accept-Language.
 */
#include "server/pages/OnlineHelpPage.h"

#include "server/pages/GameTexts.h"
#include "server/pages/HelpPages.h"
#include "server/pages/PageFrame.h"

HttpReply OnlineHelpPage::answer(const PageRequest& request) {
    bool bBad = false;
    const PageLanguage* asked = PageFrame::askedLanguage(request, bBad);
    const PageLanguage& language = PageFrame::languageOf(asked, request);
    if (bBad)
        return PageFrame::badParameter("lang", language, PageFrame::HELP_PATH);
    HttpReply reply = PageFrame::page(200, language, SitePage::HELP,
                                      GameTexts::get(StringId::ONLINEHELP, language.language),
                                      helpBodies[language.language], PageFrame::HELP_PATH, {});
    PageFrame::answerConditionally(reply, request, 0);
    return reply;
}
