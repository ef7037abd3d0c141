#pragma once
// "Upload scores": Next sends the persistent game record, as its 864 bytes
// are in memory now (this run's unsaved changes included), to the web server
// as the file "Tovmira.hst" of one form, then shows the reply; Next then
// reads Finish and closes the screen. A failed upload is not retried here:
// only Cancel or Escape leave, and opening the screen again starts anew.
// Nothing in the record changes. The hall of fame's options open it once the
// network wizard has run.
//
// The screen owns its upload and deletes it when it closes, also while it
// runs (the worker then finishes on its own, unseen). Server replies and
// error texts are cleaned (OutsideText) before they are shown. Main thread
// only.
#include "engine/core/Context.h"

#include <memory>

class HttpRequest;
class MenuItemButton;
class MessageViewer;

class ContextUploadScores : public Context {
public:
    ContextUploadScores();
    ~ContextUploadScores() override;

    // The children, then the upload's result (once) and Next.
    void tickContents(double time, double dt) override;

    MessageViewer* pViewer = nullptr;      // child
    std::unique_ptr<HttpRequest> pUpload;  // null until Next
    MenuItemButton* pNextButton = nullptr; // child
};
