/*
 * Draws a framed panel with a caption near its top, on a band that fits the text. The constructor
 * makes the panel's frame and, when the skin is found, the band's frame; render then sizes and
 * places the band before printing the caption over it. bandCaption records the text the band was
 * last sized for, so measuring happens only after a change.
 */
#include "frontend/widgets/CaptionPanel.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/drawing/Quad.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/widgets/SkinFrame.h"

#include <algorithm>

namespace {

constexpr const char* CAPTION_BAND_SKIN = "gui-game-button:4";
// The band's rounded ends, and how far it reaches past each end of the text.
constexpr int BAND_CAP = 25;
constexpr int BAND_MARGIN = 20;
constexpr UColor CAPTION_COLOR{0xff406080u};

} // namespace

CaptionPanel::CaptionPanel(D3DXVECTOR3 where, const std::string& captionText, float w, float h)
    : caption(captionText) {
    position = where;
    auto* frame = new SkinFrame(SkinFrame::findQuadSkin("gui-game-button:0", "CaptionPanel::CaptionPanel"));
    frame->setBorders(16, 16, 16, 16);
    frame->setSize(w, h);
    pSkin = frame;
    // The frame was created here for this panel alone, so the panel must be the one to free it.
    bOwnsSkin = 1;
    updateVisuals();
    // Older or stand-in button textures have no band; the caption is then
    // drawn on the frame alone.
    auto* bandSkin = dynamic_cast<Quad*>(qel->pResourceManager->find(CAPTION_BAND_SKIN, false));
    // The cast also gives null for a resource of another type, so that case ends without a band
    // too.
    if (bandSkin && bandSkin->pTexture) {
        auto* bandFrame = new SkinFrame(bandSkin);
        bandFrame->setBorders(BAND_CAP, 0, 0, BAND_CAP);
        band.pSkin = bandFrame;
        band.bOwnsSkin = 1;
    }
}

CaptionPanel::~CaptionPanel() = default;

void CaptionPanel::render() {
    if (bHidden)
        return;
    Renderable::render();
    // 30 units below the top edge: a panel 200 high at y = 0 has its caption at 70.
    float captionY = position.y + pSkin->height / 2 - 30;
    if (band.pSkin && !caption.empty()) {
        if (caption != bandCaption) {
            int width = global->fontMedium->measureText(caption, nullptr).width;
            // Never narrower than the two rounded ends: a text 100 wide gives 140, one 5 wide
            // gives 50 instead of 45. The cast relies on band.pSkin still being the SkinFrame from
            // the constructor.
            static_cast<SkinFrame*>(band.pSkin)->setSize(static_cast<float>(std::max(width + 2 * BAND_MARGIN, 2 * BAND_CAP)),
                                                         -1);
            bandCaption = caption;
        }
        // Copied at each render, so the band follows when the panel is moved.
        band.position = D3DXVECTOR3{position.x, captionY, position.z};
        band.updateVisuals();
        band.render();
    }
    global->fontMedium->print(position.x, captionY, position.z, CAPTION_COLOR, FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER,
                              caption);
}
