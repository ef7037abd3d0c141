#pragma once
// The framed, titled panel that dialogs put behind their buttons: a frame
// over frame 0 of the button texture ("gui-game-button:0", insets 16 on
// every side) of any size, with its caption 30 units below the top edge.
// The frame is owned. The caption ignores the panel's rotation and scale.
#include "engine/media/Renderable.h"
#include "platform/d3d8/D3DXVector.h"

#include <string>

class CaptionPanel : public Renderable {
public:
    CaptionPanel(D3DXVECTOR3 position, const std::string& caption, float width, float height);
    ~CaptionPanel() override;

    // The frame, then the caption in the global medium font; nothing while
    // hidden.
    void render() override;

    std::string caption;
};
