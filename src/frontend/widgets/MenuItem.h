#pragma once
// The base of every clickable thing on the menu screens: a renderable with a
// caption, a frame stretched to the item's width (the item's own skin), a
// second frame that fades in while the pointer is over the item, a help line
// at the bottom of the screen while it is hovered, and a click latch that
// the owning screen reads and clears once per tick (takeClicked).
//
// A disabled item draws frame 3 of its texture, a pale face its dark
// disabled caption reads on, in place of the normal frame; a disabled
// caption beside or above the frame lies on a piece of the same face that
// reaches under the frame. Textures without a frame 3 keep the normal frame.
//
// Items are children of their screen: ticked and drawn with it, destroyed
// with it. Only the top screen is ticked, so only its items react. Both
// frames are owned by the item. Positions are world units of the screen's
// camera (logical pixels at z = 0, y up). Main thread only; needs the global
// object's fonts and the resources "gui-game-editbox" and "mouseClick".
#include "engine/core/objects/UColor.h"
#include "engine/media/drawing/Renderable.h"
#include "platform/d3d8/D3DXVector.h"

#include <string>

class FontQuad;
class Texture;

class MenuItem : public Renderable {
public:
    // Places the item and its highlight frame at the position, with the
    // frames of "gui-game-editbox" (insets 25, 0, 0, 25) and width 200.
    MenuItem(D3DXVECTOR3 position, const std::string& caption, const std::string& hint);
    ~MenuItem() override;

    // Children and state timers, then hover, highlight fade and caption colour.
    void tick(double time, double dt) override;
    // Shadow, frame, highlight frame, value, help line and caption. A caption
    // location other than 4, 5, 6 or 8 is fatal.
    void render() override;

    // Draws the item's value; nothing here.
    virtual void renderValue(D3DXVECTOR3 position);
    // Sets the latch and plays "mouseClick".
    virtual void onClick();

    // Replaces the frames with frames 0 (normal) and 1 (highlight) of the
    // texture, and frame 3 (disabled) when the texture has one, insets in
    // texture pixels. The texture must have two quad frames (fatal
    // otherwise, naming it).
    void setFrames(Texture* texture, int left, int top, int bottom, int right);
    // Both frames to the width; the height stays the source frame's.
    void setWidth(int width);
    // The latch, cleared.
    bool takeClicked();

    // 4 left of the frame, 5 centred on it, 6 right of it, 8 above it.
    int captionLocation = 4;
    bool bDisabled = false;
    bool bHover = false;
    std::string caption;
    std::string disabledHint;
    bool bClicked = false;
    double highlight = 0.0;
    UColor normalColor{0xff80c0ffu};
    UColor highlightColor{0xffffffffu};
    // The caption's current colour; the frame is drawn in Renderable::color.
    UColor color{0xffffffffu};
    UColor disabledColor{0xff406080u};
    std::string hint;
    FontQuad* pFont = nullptr;
    // Draws the highlight frame; not a child of the item.
    Renderable highlightFrame;
    // Draws the disabled face in place of the normal frame; no skin when
    // the texture has none.
    Renderable disabledFrame;

private:
    // The piece of disabled face under a disabled caption that stands off
    // the frame, in item coordinates; resized only when the caption, its
    // place, its font or the frame's width changed.
    void placeDisabledBand(float anchorX, float anchorY);
    Renderable disabledBand;
    std::string bandCaption;
    int bandLocation = 0;
    float bandFrameWidth = 0;
    FontQuad* bandFont = nullptr;
    float bandCentreX = 0;
    float bandCentreY = 0;
};
