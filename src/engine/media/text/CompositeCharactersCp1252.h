#pragma once
// The accented letters of code page 1252 that the bitmap fonts compose from
// a base glyph and an accent glyph: base by base, accents in the order grave
// (96), acute (180), circumflex (136), tilde (152), diaeresis (168), ring
// (176), cedilla (184). Symbol 127 is the dotless i of the font textures.
// The cedilla hangs at a fixed offset of 0; the others are placed
// automatically.
#include "engine/media/text/FontQuad.h"

constexpr CompositeCharacter compositeCharactersCp1252[] = {
    {192, 'A', 96, COMPOSITE_AUTO},  {193, 'A', 180, COMPOSITE_AUTO}, {194, 'A', 136, COMPOSITE_AUTO},
    {195, 'A', 152, COMPOSITE_AUTO}, {196, 'A', 168, COMPOSITE_AUTO}, {197, 'A', 176, COMPOSITE_AUTO},
    {199, 'C', 184, 0},
    {200, 'E', 96, COMPOSITE_AUTO},  {201, 'E', 180, COMPOSITE_AUTO}, {202, 'E', 136, COMPOSITE_AUTO},
    {203, 'E', 168, COMPOSITE_AUTO},
    {204, 'I', 96, COMPOSITE_AUTO},  {205, 'I', 180, COMPOSITE_AUTO}, {206, 'I', 136, COMPOSITE_AUTO},
    {207, 'I', 168, COMPOSITE_AUTO},
    {209, 'N', 152, COMPOSITE_AUTO},
    {210, 'O', 96, COMPOSITE_AUTO},  {211, 'O', 180, COMPOSITE_AUTO}, {212, 'O', 136, COMPOSITE_AUTO},
    {213, 'O', 152, COMPOSITE_AUTO}, {214, 'O', 168, COMPOSITE_AUTO},
    {217, 'U', 96, COMPOSITE_AUTO},  {218, 'U', 180, COMPOSITE_AUTO}, {219, 'U', 136, COMPOSITE_AUTO},
    {220, 'U', 168, COMPOSITE_AUTO},
    {221, 'Y', 180, COMPOSITE_AUTO}, {159, 'Y', 168, COMPOSITE_AUTO},
    {224, 'a', 96, COMPOSITE_AUTO},  {225, 'a', 180, COMPOSITE_AUTO}, {226, 'a', 136, COMPOSITE_AUTO},
    {227, 'a', 152, COMPOSITE_AUTO}, {228, 'a', 168, COMPOSITE_AUTO}, {229, 'a', 176, COMPOSITE_AUTO},
    {231, 'c', 184, 0},
    {232, 'e', 96, COMPOSITE_AUTO},  {233, 'e', 180, COMPOSITE_AUTO}, {234, 'e', 136, COMPOSITE_AUTO},
    {235, 'e', 168, COMPOSITE_AUTO},
    {236, 127, 96, COMPOSITE_AUTO},  {237, 127, 180, COMPOSITE_AUTO}, {238, 127, 136, COMPOSITE_AUTO},
    {239, 127, 168, COMPOSITE_AUTO},
    {241, 'n', 152, COMPOSITE_AUTO},
    {242, 'o', 96, COMPOSITE_AUTO},  {243, 'o', 180, COMPOSITE_AUTO}, {244, 'o', 136, COMPOSITE_AUTO},
    {245, 'o', 152, COMPOSITE_AUTO}, {246, 'o', 168, COMPOSITE_AUTO},
    {249, 'u', 96, COMPOSITE_AUTO},  {250, 'u', 180, COMPOSITE_AUTO}, {251, 'u', 136, COMPOSITE_AUTO},
    {252, 'u', 168, COMPOSITE_AUTO},
    {253, 'y', 180, COMPOSITE_AUTO}, {255, 'y', 168, COMPOSITE_AUTO},
};
static_assert(sizeof(compositeCharactersCp1252) / sizeof(compositeCharactersCp1252[0]) == 54);
