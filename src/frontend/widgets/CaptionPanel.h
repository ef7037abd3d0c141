#pragma once
// The framed, titled panel that dialogs put behind their buttons: a frame
// over frame 0 of the button texture ("gui-game-button:0", insets 16 on
// every side) of any size, with its caption 30 units below the top edge.
// The caption's fixed dark colour does not read on the blue frame, so it
// lies on a pale band (frame 4 of the button texture, when the texture has
// one) as wide as the caption plus a margin. The frame and the band are
// owned. The caption and its band ignore the panel's rotation and scale.
#include "engine/media/drawing/Renderable.h"
#include "platform/d3d8/D3DXVector.h"

#include <string>

class CaptionPanel : public Renderable {
public:
    CaptionPanel(D3DXVECTOR3 position, const std::string& caption, float width, float height);
    ~CaptionPanel() override;

    // The frame, then, for a caption, its band and the caption in the
    // global medium font; nothing while hidden.
    void render() override;

    std::string caption;

private:
    Renderable band;
    // The caption the band was last sized for (empty before the first):
    // the caption is measured when it changes, not every frame.
    std::string bandCaption;
};
