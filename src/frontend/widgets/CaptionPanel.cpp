#include "frontend/widgets/CaptionPanel.h"

#include "engine/media/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/widgets/SkinFrame.h"

CaptionPanel::CaptionPanel(D3DXVECTOR3 where, const std::string& captionText, float w, float h)
    : caption(captionText) {
    position = where;
    auto* frame = new SkinFrame(SkinFrame::findQuadSkin("gui-game-button:0", "CaptionPanel::CaptionPanel"));
    frame->setBorders(16, 16, 16, 16);
    frame->setSize(w, h);
    pSkin = frame;
    bOwnsSkin = 1;
    updateVisuals();
}

CaptionPanel::~CaptionPanel() = default;

void CaptionPanel::render() {
    if (bHidden)
        return;
    Renderable::render();
    global->fontMedium->print(position.x, position.y + pSkin->height / 2 - 30, position.z, 0xff406080u,
                              FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER, caption);
}
