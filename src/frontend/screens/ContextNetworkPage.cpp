/*
 * Provides the common layout and request handling for network screens. The constructor measures
 * the screen and places the title, and the helpers that add widgets rely on those measurements.
 * For requests, a screen adds the game fields before starting, polls takeResult on each tick and
 * passes the state it returns on to the display code. The state has to be passed along because
 * takeResult resets it in the request.
 */
#include "frontend/screens/ContextNetworkPage.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/net/HttpRequest.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/screens/ContextBackground.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/MenuItemCloseButton.h"
#include "frontend/widgets/MessageViewer.h"
#include "frontend/widgets/OutsideText.h"
#include "frontend/widgets/TextLabel.h"
#include "localisation/Language.h"

#include <cstring>

ContextNetworkPage::ContextNetworkPage(StringId title) {
    bDeleteWhenPopped = true;
    pPreContext = global->menuBackground;

    if (qel->pQelGraphics) {
        halfWidth = static_cast<float>(qel->pQelGraphics->logicalWidth / 2);
        halfHeight = static_cast<float>(qel->pQelGraphics->logicalHeight / 2);
    }

    auto* label =
        new TextLabel({0, halfHeight - 50, 0}, qel->pLanguage->getString(title), global->fontLarge, 0xffffffffu);
    // Adds vertical centring to whatever alignment the label already has, instead of replacing it.
    label->alignment |= FONT_ALIGN_VCENTER;
    addChild(label);
}

MessageViewer* ContextNetworkPage::addViewer() {
    auto* viewer = new MessageViewer();
    // Offsets the viewer by half the height of a full set of lines: 10 lines spaced 20 apart give
    // y = -100.
    viewer->y = -0.5f * static_cast<float>(viewer->maxLines) * viewer->lineSpacing;
    addChild(viewer);
    return viewer;
}

MenuItemButton* ContextNetworkPage::addCancelAndAction(StringId caption) {
    Language* language = qel->pLanguage;
    // With the default half sizes of 320 and 240, Cancel is at (-220, -190) and the action button
    // at (220, -190).
    auto* cancel =
        new MenuItemCloseButton({100 - halfWidth, 50 - halfHeight, 0}, language->getString(StringId::CANCEL), "");
    cancel->setWidth(128);
    addChild(cancel);
    auto* action = new MenuItemButton({halfWidth - 100, 50 - halfHeight, 0}, language->getString(caption), "");
    action->setWidth(128);
    addChild(action);
    return action;
}

int ContextNetworkPage::takeResult(HttpRequest& request) {
    // The acquire load pairs with a releasing store on the worker's side, so results written
    // before that store can be read once the end state is seen.
    int state = request.state.load(std::memory_order_acquire);
    if (state != HTTP_FAILED && state != HTTP_DONE)
        return HTTP_IDLE;
    // Makes the outcome show up only once. Only the state changes here; the reply and the error
    // text stay readable in the request.
    request.state.store(HTTP_IDLE);
    return state;
}

void ContextNetworkPage::addGameFields(HttpRequest& request) {
    const GlobalData& record = global->gameData;
    // The length is bounded by the field size because a name that fills its field has no NUL to
    // stop at.
    request.addField("gameName", record.gameName,
                     static_cast<int>(strnlen(record.gameName, GlobalData::GAME_NAME_SIZE)), "");
    request.addField("gameVersion", record.version,
                     static_cast<int>(strnlen(record.version, GlobalData::VERSION_SIZE)), "");
}

void ContextNetworkPage::showUploadResult(MessageViewer& viewer, const HttpRequest& request, int state,
                                          MenuItemButton& action) {
    Language* language = qel->pLanguage;
    // A failure leaves the action button as it was; only a finished upload changes its caption and
    // enables it.
    if (state == HTTP_FAILED) {
        viewer.addMessage(OutsideText::clean(request.error));
        viewer.addMessage(language->getString(StringId::CHECKCONNECTION));
        viewer.addMessage(language->getString(StringId::FAILED));
    } else if (state == HTTP_DONE) {
        viewer.addMessage(language->getString(StringId::CONNECTED));
        for (const std::string& line : OutsideText::lastLines(request.lines))
            viewer.addMessage(line);
        viewer.addMessage(language->getString(StringId::DONEDOT));
        action.caption = language->getString(StringId::FINISH);
        action.bDisabled = false;
    }
}
