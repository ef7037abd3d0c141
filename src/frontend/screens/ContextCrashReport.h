#pragma once
// "Error Reporting": shown at start-up when the last run ended on the fatal
// path and left its crash log. It offers the network wizard while that has
// never run (Next stays disabled until it has), and Next sends the crash log,
// the crash screenshot and the network-traffic file (each only when present)
// to the web server in one form, then shows the reply; Next then reads
// Finish and closes the screen. Escape does not close it; Cancel does.
//
// The log goes up as an anonymised copy (anonymiseLog): the player agreed
// to send an error report, not their user and computer names. The file on
// disk stays as it is. The crash files are deleted when the screen closes,
// once the wizard has run, unless sending them failed; before the wizard has
// run, or after a failed send, they stay, so the report is offered again at
// the next start. At shutdown nothing is deleted.
//
// The screen owns its upload and deletes it when it closes, also while it
// runs (the request's worker then finishes on its own, unseen). Server
// replies and error texts are cleaned (OutsideText) before they are shown.
// Main thread only.
#include "frontend/screens/ContextNetworkPage.h"

#include <cstdint>
#include <memory>
#include <string>

class HttpRequest;
class MenuItemButton;
class MessageViewer;

class ContextCrashReport : public ContextNetworkPage {
public:
    ContextCrashReport();
    ~ContextCrashReport() override;

    // Next is enabled exactly when the wizard has run, the wizard button
    // exactly when it has not.
    void onEnter(bool bFirst) override;
    // The children, then the upload's result (once), the wizard button and
    // Next.
    void tickContents(double time, double dt) override;

    // The crash log with the header's computer and user fields replaced by
    // "<computer>" and "<user>", and each path that begins with homeFolder
    // (a whole folder name: "/home/al" does not begin "/home/alice") beginning
    // with "~" instead. Nothing else changes. An empty home folder, or "/",
    // rewrites no path.
    static std::string anonymiseLog(const std::string& log, const std::string& homeFolder);
    // Deletes the three crash files; missing ones are skipped.
    static void deleteCrashFiles();

    MessageViewer* pViewer = nullptr;            // child
    std::unique_ptr<HttpRequest> pUpload;        // null until Next
    MenuItemButton* pNextButton = nullptr;       // child
    MenuItemButton* pWizardButton = nullptr;     // child; null when the wizard had run
    // The bytes that went up with the form's files.
    std::int64_t uploadedBytes = 0;
    // Set when the upload ended in failure: closing then keeps the files.
    bool bSendFailed = false;

private:
    void startUpload();
};
