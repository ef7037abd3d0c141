#pragma once
// The built-in texts, generated at build time from assets/lang/*.txt by the
// langc converter: one row per language (English, French, German, Italian,
// Spanish), one NUL-terminated code-page-1252 text per string id. The
// converter has already checked every row against the English one (same keys,
// same printf conversions, only characters the bitmap fonts carry).
#include "localisation/LanguageIndex.h"
#include "localisation/StringId.h"

extern const char* const builtInTexts[LANGUAGE_MAX][STRING_MAX];
