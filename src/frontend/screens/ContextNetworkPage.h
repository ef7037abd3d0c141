#pragma once
// The frame every network screen shares: over the shared menu background and
// deleted when popped, a large title at the top, Cancel at the bottom left
// and the screen's action button (Next or Finish) at the bottom right. The
// screens that send a request add a MessageViewer in the middle, poll their
// request once per tick through takeResult and show its outcome there; each
// screen keeps its own texts, fields and steps.
//
// Each screen owns its request (a std::unique_ptr member) and deletes it when
// it closes, also while it runs: the request's worker then finishes on its
// own into the request's own block, unseen. Server replies and error texts
// are cleaned (OutsideText) before they are shown. Main thread only.
#include "engine/core/engine/Context.h"
#include "localisation/StringId.h"

class HttpRequest;
class MenuItemButton;
class MessageViewer;

class ContextNetworkPage : public Context {
protected:
    // Adds the title; the screen adds the rest in its own order.
    explicit ContextNetworkPage(StringId title);

    // A MessageViewer centred on the screen, added as a child.
    MessageViewer* addViewer();
    // Cancel (closes the screen) and the action button with `caption`, added
    // as children; returns the action button.
    MenuItemButton* addCancelAndAction(StringId caption);
    // HTTP_DONE or HTTP_FAILED once, when the request has ended (its state
    // then goes back to HTTP_IDLE); HTTP_IDLE while it runs or after that.
    static int takeResult(HttpRequest& request);
    // Adds the record's game name and version to the request's form, each
    // up to its NUL and never past its field's end.
    static void addGameFields(HttpRequest& request);
    // An upload's outcome (takeResult's) in `viewer`: on HTTP_FAILED the
    // error, "check your connection" and "failed"; on HTTP_DONE "connected",
    // the reply's last lines and "done", and `action` turns into an enabled
    // Finish. HTTP_IDLE shows nothing.
    static void showUploadResult(MessageViewer& viewer, const HttpRequest& request, int state,
                                 MenuItemButton& action);

    // Half the logical screen, in the screens' centred units.
    float halfWidth = 320;
    float halfHeight = 240;
};
