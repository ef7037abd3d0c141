#pragma once
// The first-start question for the language: the five flags in a column on
// dark blue; pointing at one shows that language's own name beside it, and a
// press of any mouse button on one stores its index in the engine's
// defaultLanguage and closes the screen. It shows no text of a current
// language, since none is current yet. Escape does not close it. Pushed by
// the loader's language step, which waits below it. Main thread only.
#include "engine/core/engine/Context.h"

class ContextLanguageSelect : public Context {
public:
    // The flags from the texture "languageFlags" (fatal when missing), and
    // the pointer placed a quarter screen left of the centre.
    ContextLanguageSelect();
};
