#include "frontend/screens/ContextLogo.h"

#include "frontend/screens/LogoPicture.h"

namespace {

constexpr double SPLASH_SECONDS = 3.5;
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
}

ContextLogo::~ContextLogo() = default;
