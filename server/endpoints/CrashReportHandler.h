#pragma once
// POST /qzr/crashreport.php: gameName (this game's), gameVersion (printable
// text of at most 15 characters), and at least one of the files crashLog
// (at most 1 MB), crashScreenshot (a whole JPEG picture, at most 2 MB) and
// crashNetTraffic (at most 1 MB). The report is kept under a new id,
// "YYYYMMDD-HHMMSS-" and eight hexadecimal digits, with its files as
// crash.log, crash.jpg and crash.net, and the reply names the id. A form
// that breaks these rules gets 400 and nothing is kept. Thin.
#include "server/endpoints/HandlerContext.h"
#include "server/http/HttpReply.h"
#include "server/http/UploadForm.h"

#include <span>
#include <string>

class CrashReportHandler {
public:
    static std::span<const FormField> fields();
    static HttpReply answer(const UploadForm& form, HandlerContext& context);
    // A new report id for the time.
    static std::string newId(std::int64_t now);
    // True for text an id of newId's form could be.
    static bool isId(const std::string& text);
};
