/*
 * Builds the credits as text labels under one holder and moves them up the view tick by tick.
 * addHeading and addEntry place a label at nextLineY and then lower it by a line's height, so the
 * order of calls is the order on screen. From then on tickContents sets the labels' position,
 * alpha, hidden flag and end of life. The fonts in global must exist before lines are added,
 * because their metrics set the spacing.
 */
#include "frontend/screens/CreditsScroller.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/media/drawing/Camera.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/screens/OptionsFrame.h"
#include "frontend/widgets/TextLabel.h"
#include "localisation/Language.h"

#include <cstdint>

namespace {

constexpr UColor WHITE{0xffffffffu};
// A line's height is this much more than its font's.
constexpr float LINE_SPACING = 1.15f;
constexpr float FADE_OUT_BAND = 50.0f;
constexpr float FADE_IN_FROM = 40.0f;
constexpr float FADE_IN_TO = 100.0f;
constexpr float REMOVE_ABOVE_TOP = 64.0f;
constexpr char COLUMN_GAP[] = "   ";

} // namespace

CreditsScroller::CreditsScroller() {
    bDeleteWhenPopped = true;
    pLines = new QelBase();
    addChild(pLines);
    // With a half height of 240 the first line starts at y = -240 and later ones below it.
    nextLineY = -static_cast<float>(OptionsFrame::halfHeight());
}

CreditsScroller::~CreditsScroller() = default;

void CreditsScroller::addHeading(const std::string& text) {
    auto* label = new TextLabel(D3DXVECTOR3{0, nextLineY, 0}, text, global->fontLarge, WHITE);
    label->bShadow = false;
    pLines->addChild(label);
    nextLineY -= LINE_SPACING * static_cast<float>(global->fontLarge->lineHeight);
}

void CreditsScroller::addEntry(const std::string& left, const std::string& right) {
    addLine(left, right, 0, WHITE);
    nextLineY -= LINE_SPACING * static_cast<float>(global->fontMedium->lineHeight);
}

// Leaves nextLineY alone, so a caller that wants the next text on a new line has to lower it, as
// addEntry does.
void CreditsScroller::addLine(const std::string& left, const std::string& right, float yOffset, UColor color) {
    FontQuad* font = global->fontMedium;
    float x = 0;
    std::string text;
    int alignment = FONT_ALIGN_CENTER;
    if (!right.empty()) {
        text = left + COLUMN_GAP + COLUMN_GAP + right;
        alignment = FONT_ALIGN_LEFT;
        // The text begins left of the centre by the width of the left part and one gap. If these
        // measure 90, x is -90: the first gap ends at the centre and the right column starts one
        // gap further on.
        x = -static_cast<float>(font->measureText(left + COLUMN_GAP, nullptr).width);
    } else {
        text = left;
    }
    auto* label = new TextLabel(D3DXVECTOR3{x, nextLineY + yOffset, 0}, text, font, color);
    label->bShadow = false;
    if (!text.empty())
        label->alignment = alignment;
    pLines->addChild(label);
}

void CreditsScroller::addGameCredits() {
    Language* language = qel->pLanguage;
    auto text = [language](StringId id) { return std::string(language->getString(id)); };
    addHeading(text(StringId::VORLACKMAROZENS));
    addEntry(text(StringId::THARVONDE), "");
    addEntry("", "");
    addEntry(text(StringId::COPYRIGHT), "");
    addEntry("", "");
    // The single space makes the right text non-empty, so these lines take the column layout and
    // end where CREDITS1A3 ends instead of being centred.
    addEntry(text(StringId::CREDITS1A1), " ");
    addEntry(text(StringId::CREDITS1A2), " ");
    addEntry(text(StringId::CREDITS1A3), text(StringId::CREDITS1B));
    addEntry(text(StringId::CREDITS2A), text(StringId::CREDITS2B1));
    addEntry("", text(StringId::CREDITS2B2));
    addEntry("", text(StringId::CREDITS2B3));
    addEntry(text(StringId::CREDITS3A), text(StringId::CREDITS3B));
}

void CreditsScroller::tickContents(double t, double step) {
    Context::tickContents(t, step);
    // The camera has to stand at negative z for this to be positive. At distance 320 and aspect
    // 0.75 the half height is 240, so the view reaches 240 units above and below the target.
    const float distance = -pCamera->position.z;
    const float aspect = qel->pQelGraphics ? qel->pQelGraphics->aspect : 0.75f;
    const float halfHeight = aspect * distance;
    const float top = pCamera->target.y + halfHeight;
    const float bottom = pCamera->target.y - halfHeight;
    const auto seconds = static_cast<float>(step);
    const D3DXVECTOR3 move{velocity.x * seconds, velocity.y * seconds, velocity.z * seconds};

    // Every child of pLines must be a TextLabel, since the cast in the loop is unchecked.
    for (QelBase* child = static_cast<QelBase*>(pLines->first); child; child = static_cast<QelBase*>(child->next)) {
        auto* label = static_cast<TextLabel*>(child);
        label->position.x += move.x;
        label->position.y += move.y;
        label->position.z += move.z;
        label->updateVisuals();
        const float y = label->position.y;
        float alpha = 255;
        if (y > top - FADE_OUT_BAND)
            alpha = remapClamped(0, 255, top, top - FADE_OUT_BAND, y);
        else if (y < bottom + FADE_IN_TO)
            alpha = remapClamped(0, 255, bottom + FADE_IN_FROM, bottom + FADE_IN_TO, y);
        const auto alphaByte = static_cast<std::uint32_t>(alpha);
        label->color = label->color.withAlpha(alphaByte);
        label->bHidden = alphaByte == 0;
        // The line is marked, not deleted, so child->next stays readable for the loop. Its alpha
        // has been 0 since it reached the top edge, so its removal is not seen.
        if (y - REMOVE_ABOVE_TOP > top)
            label->bDead = true;
    }
}
