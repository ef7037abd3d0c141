/*
 * Greets the current player and leads to the screens that change or name the profile. Each tick
 * reads the profile name afresh, writes it into the label, ticks the children, and then tests the
 * screen's pointer against a band around the text. Clicks and a missing name both end in a push on
 * global->contextManager, so the new screen takes over from the next tick.
 */
#include "frontend/screens/PlayerGreeting.h"

#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/input/QelInput.h"
#include "frontend/global/Global.h"
#include "frontend/screens/ContextEnterName.h"
#include "frontend/screens/ContextPlayers.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/widgets/TextLabel.h"
#include "localisation/Language.h"

#include <string>

namespace {

constexpr UColor GREETING_COLOR = 0xff80c0ffu;
constexpr UColor GREETING_HOVER_COLOR = 0xffffffffu;
constexpr UColor HINT_COLOR = 0xff406080u;
// The band over which the greeting takes the pointer, from the label's y down.
constexpr float HOVER_HALF_WIDTH = 100.0f;
constexpr float HOVER_DEPTH = 36.0f;

// The text with its first "%s" replaced by the name: the name comes from a
// file and never passes through a format itself.
std::string fillName(const std::string& text, const std::string& name) {
    // Only the first "%s" is replaced and the result is not scanned again, so a name that itself
    // contains "%s" appears as typed. A text without the mark comes back unchanged.
    std::string out = text;
    std::size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, name);
    return out;
}

int halfHeight() { return qel->pQelGraphics ? qel->pQelGraphics->logicalHeight / 2 : 240; }

} // namespace

PlayerGreeting::PlayerGreeting() {
    float top = static_cast<float>(halfHeight());
    pLabel = new TextLabel({0, top - 170, 0}, "", global->fontMedium, GREETING_COLOR);
    pLabel->bShadow = false;
    // tick writes through pLabel every time, so the label must not be removed while the greeting
    // lives.
    pLabel->bRemoveWhenDone = false;
    addChild(pLabel);
    auto* hint = new TextLabel({0, top - 190, 0}, qel->pLanguage->getString(StringId::CLICKTOCHANGEPLAYERS),
                               global->fontSmall, HINT_COLOR);
    hint->bShadow = false;
    addChild(hint);
}

PlayerGreeting::~PlayerGreeting() = default;

void PlayerGreeting::tick(double time, double dt) {
    ProfileManager& profiles = global->profiles;
    std::string name = profiles.getCurrentProfileName();
    // Set before the children are ticked, so that the label ticks with the current name.
    pLabel->text = fillName(qel->pLanguage->getString(StringId::HELLO), name);
    QelBase::tick(time, dt);

    bool bHover = false;
    if (Context* screen = qel->pCurrentContext) {
        float x = screen->pointerWorld.x;
        float y = screen->pointerWorld.y;
        float labelY = pLabel->position.y;
        // On a 480 high screen the label is at y = 70 and the band takes 34 < y <= 70, which
        // includes the hint's position at y = 50.
        bHover = x >= -HOVER_HALF_WIDTH && x < HOVER_HALF_WIDTH && y > labelY - HOVER_DEPTH && y <= labelY;
    }
    pLabel->color = bHover ? GREETING_HOVER_COLOR : GREETING_COLOR;

    QelInput* input = qel->pQelInput;
    if (bHover && input && input->anyMouseClick())
        global->contextManager->pushContext(new ContextPlayers());

    // Tested after the click: if both apply, the name entry is pushed last and so lies on top of
    // the player list.
    if (name.empty()) {
        global->gameData.bNameRequested = true;
        global->contextManager->pushContext(new ContextEnterName(false));
    } else {
        global->gameData.bNameRequested = false;
    }
}
