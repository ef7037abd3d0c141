#include "frontend/screens/ContextNetworkWizard.h"

#include "engine/core/HttpRequest.h"
#include "frontend/global/Global.h"

// Until the wizard's pages are built it closes at once, leaving the record as it was.
ContextNetworkWizard::ContextNetworkWizard() {
    bDeleteWhenPopped = true;
    bFinished = true;
}
ContextNetworkWizard::~ContextNetworkWizard() = default;
void ContextNetworkWizard::tickContents(double time, double dt) { Context::tickContents(time, dt); }
