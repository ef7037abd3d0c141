#pragma once
// The game's help in each language as HTML for a page's main part, made at
// build time by tools/helpc from assets/help/*.txt, the same text as the
// game's readme.htm. Indexed by LanguageIndex; headings start at <h2>, the
// screenshot is /static/screenshot.jpg.
#include "localisation/LanguageIndex.h"

extern const char* const helpBodies[LANGUAGE_MAX];
