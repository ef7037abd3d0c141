#pragma once
// What the options menu and each of its pages share: a screen deleted when
// popped and closed by Escape, drawn over the shared menu background, with
// its title centred near the top and a Back button in the bottom left
// corner that finishes it. Coordinates are centred logical units, y up.
#include "localisation/StringId.h"
#include "platform/d3d8/D3DXVector.h"

class Context;
class MenuItemCloseButton;
class TextLabel;

class OptionsFrame {
public:
    // Half the logical screen size, truncated.
    static int halfWidth();
    static int halfHeight();

    // The flags and the background.
    static void setUp(Context& screen);
    // The title in the large font, white, centred on (0, H/2 - 50).
    static TextLabel* addTitle(Context& screen, StringId title);
    // Back at (100 - W/2, 50 - H/2), 128 wide.
    static MenuItemCloseButton* addBack(Context& screen);
    // A corner button's position: (x, 50 - H/2).
    static D3DXVECTOR3 bottomRow(float x);
    // The six key bindings of a player (0 or 1): up, down, left, right,
    // fire and missile, 40 units apart from y = 120 down.
    static void addKeyBindings(Context& screen, int player);
};
