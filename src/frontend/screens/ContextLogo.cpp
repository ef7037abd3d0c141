/*
 * Sets up a timed splash around one fading picture and ties that picture's texture to the splash's
 * stay on the stack. The constructor adds the texture to the hold, entering the screen holds it,
 * and only a pop lets it go.
 */
#include "frontend/screens/ContextLogo.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/media/drawing/Texture.h"
#include "frontend/screens/LogoPicture.h"

QEL_DECLARE_CLASS_INFO(Texture);

namespace {

constexpr double SPLASH_SECONDS = 3.5;
// The picture ends one second before the splash does, so the screen closes on plain black.
constexpr double PICTURE_SECONDS = 2.5;
constexpr double FADE_IN_SECONDS = 0.25;
constexpr double FADE_OUT_SECONDS = 0.5;

} // namespace

ContextLogo::ContextLogo() {
    duration = SPLASH_SECONDS;
    bDeleteWhenPopped = true;
    bSkippable = true;
    bShowPointer = false;
    clearColor = 0xff000000u;
    auto* picture = new LogoPicture("drovane:0");
    picture->lifetime = PICTURE_SECONDS;
    picture->fadeIn = FADE_IN_SECONDS;
    picture->fadeOut = FADE_OUT_SECONDS;
    addChild(picture);
    QelBase* texture = qel->pResourceManager->find("drovane", false);
    // The lookup may find nothing or an object of another class; the cast is made only after both
    // checks, and otherwise nothing is added to the hold.
    if (texture && texture->getClassInfo()->isKindOf(&QEL_CLASS_INFO(Texture)))
        image.add(static_cast<Texture*>(texture));
}

ContextLogo::~ContextLogo() = default;

void ContextLogo::onEnter(bool bFirst) {
    Context::onEnter(bFirst);
    image.hold();
}

// An exit without a pop keeps the texture held, so it is still there when the splash is entered
// again.
void ContextLogo::onExit(bool bPopped) {
    Context::onExit(bPopped);
    if (bPopped)
        image.letGo();
}
