#pragma once
// The rising lines of the credits: a nested screen whose text labels move
// up at a steady speed, fade in over the band from 40 to 100 units above the
// bottom edge of its camera's view, fade out over the last 50 units below
// the top edge, draw nothing while transparent, and are removed once they
// are more than 64 units above the top. Lines are added from the bottom of
// the screen downward, so they enter one after the other. All labels are
// children of one holder object, itself a child of the scroller. Main
// thread only.
#include "engine/core/engine/Context.h"
#include "platform/d3d8/D3DXVector.h"

#include <string>

class CreditsScroller : public Context {
public:
    CreditsScroller();
    ~CreditsScroller() override;

    // A line in the large font, white, centred.
    void addHeading(const std::string& text);
    // A line in the medium font, white: see addLine.
    void addEntry(const std::string& left, const std::string& right);
    // A line in the medium font: blank when both texts are empty; the left
    // text centred when the right one is empty; otherwise the two texts in
    // columns that meet about three spaces' width from the centre line.
    void addLine(const std::string& left, const std::string& right, float yOffset, UColor color);
    // The game's credits.
    void addGameCredits();

    // The children, then every line moved, faded and retired.
    void tickContents(double time, double dt) override;

    QelBase* pLines = nullptr; // child
    D3DXVECTOR3 velocity{0, 30, 0};
    float nextLineY = 0;
};
