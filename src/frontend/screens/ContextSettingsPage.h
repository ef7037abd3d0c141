#pragma once
// A settings page whose changes reach the engine when the page is closed:
// popping it applies the game record's settings once (Global::applySettings);
// being covered by another screen applies nothing. Nothing is applied while
// the program shuts down.
#include "engine/core/engine/Context.h"

class ContextSettingsPage : public Context {
public:
    ContextSettingsPage();
    ~ContextSettingsPage() override;

    void onExit(bool bPopped) override;
};
