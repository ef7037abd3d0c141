/*
 * Gives settings pages their common frame in the constructor, so derived constructors add only
 * their content, and applies the record on popping.
 */
#include "frontend/screens/ContextSettingsPage.h"

#include "frontend/global/Global.h"
#include "frontend/screens/OptionsFrame.h"

ContextSettingsPage::ContextSettingsPage() { OptionsFrame::setUp(*this); }

ContextSettingsPage::~ContextSettingsPage() = default;

void ContextSettingsPage::onExit(bool bPopped) {
    if (bPopped && global && !global->bShuttingDown)
        global->applySettings();
}
