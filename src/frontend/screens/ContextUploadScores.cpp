#include "frontend/screens/ContextUploadScores.h"

#include "engine/core/HttpRequest.h"
#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelGraphics.h"
#include "frontend/global/Global.h"
#include "frontend/global/WebLinks.h"
#include "frontend/screens/ContextBackground.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/MenuItemCloseButton.h"
#include "frontend/widgets/MessageViewer.h"
#include "frontend/widgets/OutsideText.h"
#include "frontend/widgets/TextLabel.h"
#include "localisation/Language.h"

#include <cstdint>

ContextUploadScores::ContextUploadScores() {
    bDeleteWhenPopped = true;
    pPreContext = global->menuBackground;

    Language* language = qel->pLanguage;
    float w = static_cast<float>(qel->pQelGraphics ? qel->pQelGraphics->logicalWidth / 2 : 320);
    float h = static_cast<float>(qel->pQelGraphics ? qel->pQelGraphics->logicalHeight / 2 : 240);

    auto* title =
        new TextLabel({0, h - 50, 0}, language->getString(StringId::UPLOADSCORES), global->fontLarge, 0xffffffffu);
    title->alignment |= FONT_ALIGN_VCENTER;
    addChild(title);

    pViewer = new MessageViewer();
    pViewer->y = -0.5f * static_cast<float>(pViewer->maxLines) * pViewer->lineSpacing;
    addChild(pViewer);
    pViewer->addMessage(language->getString(StringId::UPLOADTEXT1));
    pViewer->addMessage(language->getString(StringId::UPLOADTEXT2));
    pViewer->addMessage(language->getString(StringId::UPLOADTEXT3));

    auto* cancel = new MenuItemCloseButton({100 - w, 50 - h, 0}, language->getString(StringId::CANCEL), "");
    cancel->setWidth(128);
    addChild(cancel);
    pNextButton = new MenuItemButton({w - 100, 50 - h, 0}, language->getString(StringId::NEXT), "");
    pNextButton->setWidth(128);
    addChild(pNextButton);
}

// A running upload finishes on its worker into the request's own block.
ContextUploadScores::~ContextUploadScores() = default;

void ContextUploadScores::tickContents(double time, double dt) {
    Context::tickContents(time, dt);
    Language* language = qel->pLanguage;

    if (pUpload) {
        int state = pUpload->state.load(std::memory_order_acquire);
        if (state == HTTP_FAILED || state == HTTP_DONE) {
            pUpload->state.store(HTTP_IDLE);
            if (state == HTTP_FAILED) {
                pViewer->addMessage(OutsideText::clean(pUpload->error));
                pViewer->addMessage(language->getString(StringId::CHECKCONNECTION));
                pViewer->addMessage(language->getString(StringId::FAILED));
            } else {
                pViewer->addMessage(language->getString(StringId::CONNECTED));
                for (const std::string& line : OutsideText::lastLines(pUpload->lines))
                    pViewer->addMessage(line);
                pViewer->addMessage(language->getString(StringId::DONEDOT));
                pNextButton->caption = language->getString(StringId::FINISH);
                pNextButton->bDisabled = false;
            }
        }
    }

    if (pNextButton->takeClicked()) {
        if (pUpload) {
            bFinished = true;
        } else {
            pNextButton->bDisabled = true;
            pViewer->addMessage(language->getString(StringId::STARTINGDOTS));
            pUpload = std::make_unique<HttpRequest>(WebLinks::getWebServer(), "/qzr/highscoreupload.php");
            std::uint8_t record[GlobalData::SIZE];
            global->gameData.toBytes(record);
            pUpload->addField("HSTfile", record, GlobalData::SIZE, GlobalData::getPath());
            pUpload->start();
        }
    }
}
