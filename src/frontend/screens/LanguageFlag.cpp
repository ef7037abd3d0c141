/*
 * Draws one language's flag and takes a mouse click on it as the choice of that language. tick
 * works out bHover from the current screen's pointer, and render uses it to show the name beside
 * the flag. A press stores the index in qel->defaultLanguage and marks the top screen finished.
 */
#include "frontend/screens/LanguageFlag.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/input/QelInput.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/stack/ContextManager.h"
#include "localisation/Language.h"

namespace {

constexpr int MOUSE_BUTTONS = 4;

} // namespace

LanguageFlag::LanguageFlag(std::int32_t index) : languageIndex(index) {
    auto* texture = static_cast<Texture*>(qel->pResourceManager->find("languageFlags", true));
    // at() throws for an index without a skin; a negative one turns into a huge size_t and throws
    // as well.
    pSkin = texture->skins.at(static_cast<std::size_t>(index));
    bHasInvXform = 1;
    updateVisuals();
}

LanguageFlag::~LanguageFlag() = default;

void LanguageFlag::tick(double, double) {
    auto* screen = static_cast<Context*>(qel->pCurrentContext);
    bHover = screen && isPointInside(screen->pointerWorld);
    QelInput* input = qel->pQelInput;
    if (!bHover || !input)
        return;
    for (int button = 0; button < MOUSE_BUTTONS; ++button) {
        if (!input->isMouseButtonPressedNow(button))
            continue;
        qel->defaultLanguage = languageIndex;
        if (Context* top = global->contextManager->getTopContext())
            top->bFinished = true;
        return;
    }
}

void LanguageFlag::render() {
    Renderable::render();
    if (!bHover || !global->fontMedium)
        return;
    // The name is looked up under the flag's own index, not the running language, so each flag
    // shows its own language's entry.
    const char* name = qel->pLanguage->texts[languageIndex][toIndex(StringId::LANGUAGENAME)];
    global->fontMedium->printAt(position.x + 65, position.y, position.z, UColor(0xffffffffu), FONT_ALIGN_VCENTER,
                                name, 0, -2, 0, UColor(0x40000000u));
}
