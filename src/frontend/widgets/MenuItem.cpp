/*
 * Draws a menu item in layers and keeps its hover, fade and click state. tick works out the hover
 * and the caption colour, and render paints from the back: disabled band, shadow, frame,
 * highlight, value, help line, caption. The skins come from setFrames and are stretched by
 * setWidth, in that order, because setWidth needs the skins to exist and setFrames makes new ones
 * without the old width. onClick sets a latch that takeClicked hands out once.
 */
#include "frontend/widgets/MenuItem.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/drawing/Quad.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/widgets/SkinFrame.h"

#include <algorithm>

namespace {

constexpr UColor SHADOW_COLOR{0x40000000u};
constexpr int DISABLED_FRAME = 3;
// The disabled band's rounded ends, how far it reaches past the caption's
// outer end, and how far under the frame it reaches from the side.
constexpr int BAND_CAP = 25;
constexpr int BAND_MARGIN = 14;
constexpr int BAND_UNDER_FRAME = 25;

// Caption anchors in item coordinates as multiples of the frame's half
// width and half height, plus a fixed gap, with the font alignment.
struct CaptionPlace {
    int location;
    float halfWidths;
    float halfHeights;
    float gapX;
    float gapY;
    int align;
};

// Location 8 on a frame 40 high gives y = 40 / 2 + 5 = 25; location 4 on one 200 wide gives x =
// -200 / 2 - 5 = -105.
constexpr CaptionPlace CAPTION_PLACES[] = {
    {4, -1, 0, -5, 0, FONT_ALIGN_RIGHT | FONT_ALIGN_VCENTER},
    {5, 0, 0, 0, 0, FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER},
    {6, 1, 0, 5, 0, FONT_ALIGN_LEFT | FONT_ALIGN_VCENTER},
    {8, 0, 1, 0, 5, FONT_ALIGN_CENTER | FONT_ALIGN_TOP_ON_POINT},
};

// An owned skin is destroyed, a borrowed one only let go. Clearing both fields makes a second call
// do nothing.
void destroyOwnedSkin(Renderable& r) {
    if (r.bOwnsSkin && r.pSkin)
        r.pSkin->destroy();
    r.pSkin = nullptr;
    r.bOwnsSkin = 0;
}

} // namespace

MenuItem::MenuItem(D3DXVECTOR3 where, const std::string& captionText, const std::string& hintText)
    : caption(captionText), hint(hintText) {
    pFont = global->fontMedium;
    bHasInvXform = 1;
    position = where;
    highlightFrame.position = where;
    Texture* texture = SkinFrame::findFramedTexture("gui-game-editbox", 2, "MenuItem::MenuItem");
    setFrames(texture, 25, 0, 0, 25);
    setWidth(200);
}

MenuItem::~MenuItem() = default;

void MenuItem::setFrames(Texture* texture, int left, int top, int bottom, int right) {
    SkinFrame::requireQuadFrames(texture, 2, "MenuItem::setFrames");
    destroyOwnedSkin(*this);
    destroyOwnedSkin(highlightFrame);
    destroyOwnedSkin(disabledFrame);
    destroyOwnedSkin(disabledBand);
    // The new band has no size yet. An empty bandCaption cannot equal the non-empty caption render
    // asks for, so the next disabled draw measures afresh.
    bandCaption.clear();
    auto* normal = new SkinFrame(static_cast<Quad*>(texture->skins[0]));
    auto* lit = new SkinFrame(static_cast<Quad*>(texture->skins[1]));
    normal->setBorders(left, top, bottom, right);
    lit->setBorders(left, top, bottom, right);
    pSkin = normal;
    bOwnsSkin = 1;
    highlightFrame.pSkin = lit;
    highlightFrame.bOwnsSkin = 1;
    updateVisuals();
    highlightFrame.updateVisuals();
    // Frame 3 needs at least four skins, and one that is no Quad counts as missing. Both disabled
    // skins then stay null, which setWidth and render test for.
    auto* face = texture->skins.size() > DISABLED_FRAME ? dynamic_cast<Quad*>(texture->skins[DISABLED_FRAME]) : nullptr;
    if (face) {
        auto* disabled = new SkinFrame(face);
        disabled->setBorders(left, top, bottom, right);
        disabled->setSize(normal->width, -1);
        disabledFrame.pSkin = disabled;
        disabledFrame.bOwnsSkin = 1;
        auto* band = new SkinFrame(face);
        band->setBorders(BAND_CAP, 0, 0, BAND_CAP);
        disabledBand.pSkin = band;
        disabledBand.bOwnsSkin = 1;
    }
}

void MenuItem::setWidth(int w) {
    static_cast<SkinFrame*>(pSkin)->setSize(static_cast<float>(w), -1);
    static_cast<SkinFrame*>(highlightFrame.pSkin)->setSize(static_cast<float>(w), -1);
    if (disabledFrame.pSkin)
        static_cast<SkinFrame*>(disabledFrame.pSkin)->setSize(static_cast<float>(w), -1);
    updateVisuals();
    highlightFrame.updateVisuals();
}

void MenuItem::placeDisabledBand(float anchorX, float anchorY) {
    const float w = pSkin->width;
    // The band's width depends on these four values, so the text is measured only after one of
    // them changed; otherwise the last centre and size stand.
    if (caption == bandCaption && captionLocation == bandLocation && w == bandFrameWidth && pFont == bandFont)
        return;
    TextExtent text = pFont->measureText(caption, nullptr);
    float left = 0, right = 0;
    bandCentreY = anchorY;
    switch (captionLocation) {
    case 4: // right-aligned on the anchor left of the frame
        // With a frame 200 wide and a caption 80 wide, anchorX is -105: left is -199 and right is
        // -75, so the band is 124 wide about x = -137.
        left = anchorX - static_cast<float>(text.width + BAND_MARGIN);
        right = -w / 2 + BAND_UNDER_FRAME;
        break;
    case 6: // left-aligned on the anchor right of the frame
        left = w / 2 - BAND_UNDER_FRAME;
        right = anchorX + static_cast<float>(text.width + BAND_MARGIN);
        break;
    default: // centred, one line up from the anchor above the frame
        left = anchorX - static_cast<float>(text.width / 2 + BAND_MARGIN);
        // Subtracting the half already used keeps odd widths whole: 81 splits into 40 and 41.
        right = anchorX + static_cast<float>(text.width - text.width / 2 + BAND_MARGIN);
        bandCentreY = anchorY + static_cast<float>(pFont->lineHeight) / 2;
        break;
    }
    bandCentreX = (left + right) / 2;
    // The two rounded ends take 25 each, so the band is at least 50 wide: a caption 10 wide above
    // the frame would give only 38.
    static_cast<SkinFrame*>(disabledBand.pSkin)->setSize(std::max(right - left, 2.0f * BAND_CAP), -1);
    bandCaption = caption;
    bandLocation = captionLocation;
    bandFrameWidth = w;
    bandFont = pFont;
}

bool MenuItem::takeClicked() {
    bool b = bClicked;
    bClicked = false;
    return b;
}

void MenuItem::tick(double t, double step) {
    QelBase::tick(t, step);
    auto* context = static_cast<Context*>(qel->pCurrentContext);
    // Worked out for a disabled item too, since render shows disabledHint on hover.
    bHover = context && isPointInside(context->pointerWorld);
    // A rate of 4 per second fades fully in or out in a quarter of a second; the clamp stops it at
    // both ends.
    highlight += bHover ? 4 * step : -4 * step;
    highlight = std::clamp(highlight, 0.0, 1.0);
    color = bDisabled ? disabledColor : UColor::lerp(normalColor, highlightColor, static_cast<float>(highlight));
}

void MenuItem::renderValue(D3DXVECTOR3) {}

void MenuItem::onClick() {
    bClicked = true;
    static_cast<Sound*>(qel->pResourceManager->find("mouseClick", true))->play();
}

void MenuItem::render() {
    if (bHidden)
        return;
    QelGraphics* graphics = qel->pQelGraphics;
    const CaptionPlace* place = nullptr;
    for (const CaptionPlace& p : CAPTION_PLACES)
        if (p.location == captionLocation)
            place = &p;
    if (!place)
        QEL_ERROR("Invalid caption location.", "MenuItem::render");
    D3DXVECTOR3 anchor{place->halfWidths * pSkin->width / 2 + place->gapX,
                       place->halfHeights * pSkin->height / 2 + place->gapY, 0};
    // Under everything else, so that the frame covers the band's inner end.
    if (bDisabled && disabledBand.pSkin && captionLocation != 5 && !caption.empty()) {
        placeDisabledBand(anchor.x, anchor.y);
        D3DXVECTOR3 centre{bandCentreX, bandCentreY, 0};
        D3DXVECTOR3 at;
        local2world(centre, at);
        disabledBand.set(nullptr, &at, &rotation, &scale);
        // MenuItem::color hides the base member and belongs to the caption, so the frame's colour
        // needs the qualified name.
        disabledBand.color = Renderable::color;
        disabledBand.render();
    }
    if (graphics && graphics->bTextShadow) {
        Renderable shadow;
        D3DXVECTOR3 at{position.x, position.y - 2, position.z};
        shadow.set(pSkin, &at, &rotation, &scale);
        shadow.color = SHADOW_COLOR;
        shadow.render();
    }
    if (bDisabled && disabledFrame.pSkin) {
        disabledFrame.set(nullptr, &position, &rotation, &scale);
        disabledFrame.color = Renderable::color;
        disabledFrame.render();
    } else {
        Renderable::render();
    }
    if (!bDisabled && highlight > 0) {
        // Only scale and alpha are refreshed here. The position is the one given at construction,
        // so code that moves the item has to move highlightFrame too.
        highlightFrame.scale = scale;
        highlightFrame.color = highlightFrame.color.withAlpha(static_cast<std::uint32_t>(255 * highlight));
        highlightFrame.updateVisuals();
        highlightFrame.render();
    }
    renderValue(position);

    if (bHover && global->fontSmall) {
        int halfHeight = (graphics ? graphics->logicalHeight : 480) / 2;
        // With a height of 480 this is 4 - 240 = -236, four units above the bottom edge, as y runs
        // upwards from the screen centre.
        float y = static_cast<float>(4 - halfHeight);
        const int align = FONT_ALIGN_CENTER | FONT_ALIGN_TOP_ON_POINT;
        if (!bDisabled)
            global->fontSmall->printAt(0, y, 0, 0xffffffffu, align, hint, 0, -1, 0, 0xff000000u);
        else
            global->fontSmall->print(0, y, 0, 0xffffffffu, align, disabledHint);
    }

    D3DXVECTOR3 at;
    local2world(anchor, at);
    Renderable label;
    label.set(nullptr, &at, &rotation, &scale);
    label.color = color;
    if (!bDisabled)
        pFont->printShadowed(&label, place->align, caption, 0, -2, 0, SHADOW_COLOR);
    else
        pFont->renderString(&label, place->align, caption);
}
