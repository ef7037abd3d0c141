#pragma once
// A line of text placed, scaled and coloured like any renderable: the titles,
// explanations, headings and credits lines of the menu screens, and each
// coloured run of a message box's question. A label can wait (delay), then
// live for its lifetime, fading in at its start and out at its end when
// asked; once its lifetime is over it draws nothing and, with
// bRemoveWhenDone, marks itself dead so that its parent's next walk destroys
// it. An owner that keeps a pointer to a label clears bRemoveWhenDone and
// keeps the label alive itself, so the pointer never dangles. The fades
// change only the alpha byte of the colour. The label's tick neither runs a
// state timer nor ticks children: it has none. The font is not owned and
// must outlive the label. Main thread only; drawing in the render pass.
#include "engine/media/drawing/Renderable.h"
#include "platform/d3d8/D3DXVector.h"

#include <string>

class FontQuad;

class TextLabel : public Renderable {
public:
    // At position, in color, with the timing defaults below.
    TextLabel(D3DXVECTOR3 position, const std::string& text, FontQuad* font, UColor color);
    ~TextLabel() override;

    // Counts the delay down, then ages the label and sets its fade alpha.
    void tick(double time, double dt) override;
    // The text through the label's own transform and colour, shadowed with
    // bShadow; nothing while hidden, waiting or over.
    void render() override;

    bool bRemoveWhenDone = true;
    bool bShadow = true;
    double delay = 0;           // seconds before the label shows
    double lifetime = 999999.0; // seconds it lives after the delay
    double fadeIn = 0;          // seconds of fade-in at the start (0: none)
    double fadeOut = 0;         // seconds of fade-out at the end (0: none)
    int alignment = 5;          // font flags: centred on the position
    FontQuad* pFont = nullptr;
    std::string text;
    double age = 0; // seconds lived since the delay ran out
};
