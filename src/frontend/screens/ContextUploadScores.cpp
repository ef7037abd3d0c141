/*
 * Sends the game record as one form upload and shows the reply in the page's viewer. pUpload tells
 * the stages apart: while it is null, Next builds and starts the request; once it exists, each
 * tick passes its result on to be shown, and the next click taken closes the page.
 */
#include "frontend/screens/ContextUploadScores.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/net/HttpRequest.h"
#include "frontend/global/Global.h"
#include "frontend/global/WebLinks.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/MessageViewer.h"
#include "localisation/Language.h"

#include <cstdint>

ContextUploadScores::ContextUploadScores() : ContextNetworkPage(StringId::UPLOADSCORES) {
    Language* language = qel->pLanguage;
    pViewer = addViewer();
    pViewer->addMessage(language->getString(StringId::UPLOADTEXT1));
    pViewer->addMessage(language->getString(StringId::UPLOADTEXT2));
    pViewer->addMessage(language->getString(StringId::UPLOADTEXT3));

    pNextButton = addCancelAndAction(StringId::NEXT);
}

// A running upload finishes on its worker into the request's own block.
ContextUploadScores::~ContextUploadScores() = default;

void ContextUploadScores::tickContents(double time, double dt) {
    Context::tickContents(time, dt);

    if (pUpload)
        showUploadResult(*pViewer, *pUpload, takeResult(*pUpload), *pNextButton);

    if (pNextButton->takeClicked()) {
        if (pUpload) {
            bFinished = true;
        } else {
            // Keeps a second click from being taken as Finish while the upload is still running.
            pNextButton->bDisabled = true;
            pViewer->addMessage(qel->pLanguage->getString(StringId::STARTINGDOTS));
            pUpload = std::make_unique<HttpRequest>(WebLinks::getWebServer(),
                                                    WebLinks::getRequestPath("/qzr/highscoreupload.php"));
            std::uint8_t record[GlobalData::SIZE];
            // The record is serialised at the moment of the click, and the field has to be added
            // before start() sets the request going.
            global->gameData.toBytes(record);
            pUpload->addField("HSTfile", record, GlobalData::SIZE, GlobalData::getPath());
            pUpload->start();
        }
    }
}
