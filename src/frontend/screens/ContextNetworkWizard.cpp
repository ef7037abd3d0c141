#include "frontend/screens/ContextNetworkWizard.h"

#include "engine/core/HttpRequest.h"
#include "frontend/global/Global.h"

// Until the wizard's pages are built it is an empty page that Escape closes.
ContextNetworkWizard::ContextNetworkWizard() { bDeleteWhenPopped = true; }
ContextNetworkWizard::~ContextNetworkWizard() = default;
void ContextNetworkWizard::tickContents(double time, double dt) { Context::tickContents(time, dt); }
