/*
 * Builds a name from typed characters and hands it to the profiles once confirmed. Each tick takes
 * at most one character, edits name, lays the label out again and only then looks for a
 * confirmation, so OK's state and the saved name include the character taken in that same tick.
 */
#include "frontend/screens/ContextEnterName.h"

#include "common/NameCharacters.h"
#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/input/QelInput.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/widgets/CaptionPanel.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/TextLabel.h"
#include "localisation/Language.h"

namespace {

constexpr int CHAR_BACKSPACE = 8;
constexpr int CHAR_ENTER = 13;
constexpr const char* TRIMMED = " \t\r\n";

Sound* popSound() { return static_cast<Sound*>(qel->pResourceManager->find("pop", true)); }

std::string trim(const std::string& text) {
    std::size_t last = text.find_last_not_of(TRIMMED);
    // Text of nothing but blanks ends here, so a first character to keep is certain to exist
    // below.
    if (last == std::string::npos)
        return "";
    std::size_t first = text.find_first_not_of(TRIMMED);
    return text.substr(first, last - first + 1);
}

} // namespace

std::string appendCursor(const std::string& text) { return text + "_"; }

ContextEnterName::ContextEnterName(bool bEscape) {
    bDeleteWhenPopped = true;
    bEscapeCloses = bEscape;
    Language* language = qel->pLanguage;
    addChild(new CaptionPanel({0, 0, 0}, language->getString(StringId::ENTERYOURNAME), 640, 256));
    pNameLabel = new TextLabel({0, 50, 0}, "", global->fontLarge, 0xffffffffu);
    pNameLabel->bShadow = false;
    // tickContents writes through pNameLabel on each tick, so the label must not be removed, even
    // while its text is empty.
    pNameLabel->bRemoveWhenDone = false;
    pNameLabel->alignment = FONT_ALIGN_LEFT;
    addChild(pNameLabel);
    pOkButton = new MenuItemButton({0, -80, 0}, language->getString(StringId::OK), "");
    pOkButton->setWidth(160);
    addChild(pOkButton);
    // What was typed before the dialog opened (the key that opened it among
    // them) is not part of the name.
    if (QelInput* input = qel->pQelInput)
        input->clearTypedCharacters();
    popSound()->play();
}

ContextEnterName::~ContextEnterName() = default;

void ContextEnterName::tickContents(double t, double step) {
    Context::tickContents(t, step);

    QelInput* input = qel->pQelInput;
    // One character a frame, in the order typed: keys typed faster than
    // the frames wait for the next ones rather than being lost.
    int c = input ? input->takeTypedCharacter() : 0;
    if (c == CHAR_BACKSPACE) {
        // Backspace on an empty name does nothing and stays silent; pop_back on an empty string
        // would be undefined.
        if (!name.empty()) {
            Sound::playAt(popSound(), 2.0f);
            name.pop_back();
        }
    } else if (c != 0 && static_cast<int>(name.size()) < MAX_NAME_LENGTH && NameCharacters::isAllowed(c)) {
        popSound()->play();
        name += static_cast<char>(c);
    }

    // This is the screen's own clock, not the parameter t. The cursor shows for one eighth of a
    // second and hides for the next: at 0.30 the product 2.4 truncates to 2 and it shows, at 0.40
    // it gives 3 and it hides.
    bool bCursor = static_cast<long long>(time * 8) % 2 == 0;
    // The width includes the cursor even while it is hidden, otherwise the centred text would jump
    // sideways with each blink. A width of 200 puts the left edge at -100.
    float width = static_cast<float>(global->fontLarge->measureText(appendCursor(name), nullptr).width);
    pNameLabel->position.x = -(width / 2);
    pNameLabel->updateVisuals();
    pNameLabel->text = bCursor ? appendCursor(name) : name;

    std::string trimmed = trim(name);
    pOkButton->bDisabled = trimmed.empty();
    // Enter obeys the same condition as the mouse, so neither can add a profile with an empty
    // name.
    if (!pOkButton->bDisabled && ((pOkButton->bHover && input && input->anyMouseClick()) || c == CHAR_ENTER)) {
        global->profiles.addProfile(trimmed);
        bFinished = true;
    }
}

void ContextEnterName::renderContents() {
    // The cast gives null when the link before this one is not a Context, and then the dialog is
    // drawn alone.
    if (auto* below = dynamic_cast<Context*>(static_cast<BasicLink*>(prev)))
        below->renderFrame();
    Context::renderContents();
}

