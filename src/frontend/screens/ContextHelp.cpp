/*
 * Fills the Help page entirely in its constructor: the shared options frame and title first, then
 * two link buttons, then Back. The page has no tick code of its own, so what a press does rests
 * with the buttons and the url each link button is given.
 */
#include "frontend/screens/ContextHelp.h"

#include "engine/core/engine/Qel.h"
#include "frontend/global/WebLinks.h"
#include "frontend/screens/OptionsFrame.h"
#include "frontend/widgets/UrlButton.h"
#include "localisation/Language.h"

ContextHelp::ContextHelp() {
    Language* language = qel->pLanguage;
    OptionsFrame::setUp(*this);
    OptionsFrame::addTitle(*this, StringId::HELPTITLE);
    auto* documentation = new UrlButton(D3DXVECTOR3{0, 50, 0}, language->getString(StringId::DOCUMENTATION),
                                        language->getString(StringId::DOCUMENTATIONHINT));
    documentation->url = WebLinks::getDocumentationLink();
    addChild(documentation);
    auto* onlineHelp = new UrlButton(D3DXVECTOR3{0, 0, 0}, language->getString(StringId::ONLINEHELP),
                                     language->getString(StringId::ONLINEHELPHINT));
    onlineHelp->url = WebLinks::getServerLink("/qzr/onlinehelp.php");
    addChild(onlineHelp);
    OptionsFrame::addBack(*this);
}

ContextHelp::~ContextHelp() = default;
