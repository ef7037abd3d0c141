#pragma once
// The accented letters of code page 1250 that the bitmap fonts compose from
// a base glyph and an accent glyph, in the order they are defined. Accents:
// 178 ogonek, 180 acute, 255 dot above. An offset of COMPOSITE_AUTO places
// the accent over the base automatically.
#include "engine/media/text/FontQuad.h"

constexpr CompositeCharacter compositeCharactersCp1250[] = {
    {165, 'A', 178, 0},
    {198, 'C', 180, COMPOSITE_AUTO},
    {202, 'E', 178, 0},
    {209, 'N', 180, COMPOSITE_AUTO},
    {211, 'O', 180, COMPOSITE_AUTO},
    {140, 'S', 180, COMPOSITE_AUTO},
    {143, 'Z', 180, COMPOSITE_AUTO},
    {175, 'Z', 255, COMPOSITE_AUTO},
    {185, 'a', 178, 0},
    {230, 'c', 180, COMPOSITE_AUTO},
    {234, 'e', 178, 0},
    {241, 'n', 180, COMPOSITE_AUTO},
    {243, 'o', 180, COMPOSITE_AUTO},
    {156, 's', 180, COMPOSITE_AUTO},
    {159, 'z', 180, COMPOSITE_AUTO},
    {191, 'z', 255, COMPOSITE_AUTO},
};
