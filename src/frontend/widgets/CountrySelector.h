#pragma once
// A value selector over the countries of the country table, in the order
// of their codes: position 0 is "no country", positions 1 to 240 the other
// rows by code (AD, AE, AF, ...). The arrows step one position; while the
// pointer is over it, a key whose character is a letter jumps to the next
// code with that initial (either case), wrapping round, and sets the click
// latch whether or not one was found. While the latch is set the chosen
// country's code and its point on the globe are written into the game
// record. The bound int holds the position, not the table row; a stored
// position outside the table shows, stores and searches as position 0.
#include "frontend/widgets/ValueSelector.h"

#include <array>

class CountrySelector : public ValueSelector {
public:
    // Positions 0 .. COUNTRY_COUNT - 1, width 384.
    CountrySelector(D3DXVECTOR3 position, const std::string& caption, const std::string& hint, int* value);

    void tick(double time, double dt) override;
    // "CODE (Name)" of the chosen country.
    void renderValue(D3DXVECTOR3 position) override;

    // The table row shown at a position (row 0 outside the table).
    static int rowAt(int position);
};
