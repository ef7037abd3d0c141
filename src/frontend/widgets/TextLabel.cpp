/*
 * Draws one string and drives its visibility from its own clock. tick uses up delay first and then
 * advances age towards lifetime, while render tests the same two fields. The text and its shadow
 * both take their opacity from the alpha that tick leaves in color.
 */
#include "frontend/widgets/TextLabel.h"

#include "engine/media/text/FontQuad.h"

#include <algorithm>

namespace {

// The shadow falls two units below the text, in black at a quarter of the
// label's opacity.
constexpr float SHADOW_OFFSET_Y = -2.0f;

} // namespace

TextLabel::TextLabel(D3DXVECTOR3 position, const std::string& text, FontQuad* font, UColor color)
    : pFont(font), text(text) {
    this->color = color;
    setPosition(position.x, position.y, position.z);
}

TextLabel::~TextLabel() = default;

void TextLabel::tick(double, double dt) {
    if (delay > 0) {
        delay -= dt;
        if (delay > 0)
            return;
    }
    // The tick that brings age up to lifetime has already passed this test, so bDead is set one
    // tick later; render draws nothing in between.
    if (age >= lifetime) {
        if (bRemoveWhenDone)
            bDead = true;
        return;
    }
    age = std::min(age + dt, lifetime);
    if (fadeIn > 0 || fadeOut > 0) {
        int alpha = 255;
        // With fadeIn 2, age 0.5 gives alpha 63. Where the two fades overlap, the fade-in wins.
        if (age < fadeIn)
            alpha = static_cast<int>(255.0 * age / fadeIn);
        else if (age > lifetime - fadeOut)
            alpha = static_cast<int>(255.0 * (lifetime - age) / fadeOut);
        color = color.withAlpha(static_cast<std::uint32_t>(std::clamp(alpha, 0, 255)));
    }
}

void TextLabel::render() {
    if (bHidden || delay > 0 || age >= lifetime)
        return;
    if (bShadow) {
        const UColor shadow(static_cast<std::uint32_t>(64 * color.alpha() / 255) << 24);
        pFont->printShadowed(this, alignment, text, 0.0f, SHADOW_OFFSET_Y, 0.0f, shadow);
    } else {
        pFont->renderString(this, alignment, text);
    }
}
