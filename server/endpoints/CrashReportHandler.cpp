/*
 * Turns a crash report form into a stored report. answer tests the game name and version, gathers
 * the files that were sent, checks the picture, and then makes an id, stores the report and names
 * the id in the reply; a refusal returns before the store is called. newId and isId describe the
 * same form of id and must change together, since CrashReportCommands::find drops an id that isId
 * refuses.
 */
#include "server/endpoints/CrashReportHandler.h"

#include "common/RecordLayout.h"
#include "server/endpoints/JpegCheck.h"
#include "server/endpoints/ReplyCatalogue.h"
#include "server/http/ServerLimits.h"
#include "server/store/Store.h"
#include "server/UtcTime.h"

#include <cstdio>
#include <random>

namespace {

// answer dereferences the two fields marked true without a null test and tests the three marked
// false, so a changed flag needs a matching change there.
constexpr FormField FIELDS[] = {
    {"gameName", ServerLimits::TEXT_FIELD_MAX, true},
    {"gameVersion", ServerLimits::TEXT_FIELD_MAX, true},
    {"crashLog", ServerLimits::CRASH_LOG_MAX, false},
    {"crashScreenshot", ServerLimits::CRASH_SCREENSHOT_MAX, false},
    {"crashNetTraffic", ServerLimits::CRASH_NET_TRAFFIC_MAX, false},
};

// The form's file fields and the names their files are kept under.
struct FileField {
    const char* field;
    const char* name;
};
constexpr FileField FILES[] = {
    {"crashLog", "crash.log"},
    {"crashScreenshot", "crash.jpg"},
    {"crashNetTraffic", "crash.net"},
};

// One byte of the record's version field is left for the closing NUL.
constexpr std::size_t VERSION_MAX = RecordLayout::VERSION.size - 1;

// Space is outside the range, so a version stays one word in the space-separated lines of
// CrashReportCommands::list. Bytes above 0x7F fail whether char is signed or not. Empty text
// passes, which is why answer tests for it apart.
bool isPrintable(const std::string& text) {
    for (char c : text)
        if (c < 0x21 || c > 0x7E)
            return false;
    return true;
}

HttpReply badForm(const char* reason, ReplyId id, LanguageIndex language) {
    return HttpReply::refused(400, reason, ReplyCatalogue::line(language, id) + "\n");
}

} // namespace

std::span<const FormField> CrashReportHandler::fields() { return FIELDS; }

std::string CrashReportHandler::newId(std::int64_t now) {
    // Each thread seeds its own generator once, so ids are made without a lock.
    static thread_local std::mt19937 random{std::random_device{}()};
    char id[48];
    // For 1714564800 and a random value of 42 the id is "20240501-120000-0000002a": 15 characters
    // of stamp, a dash and 8 digits, the 24 that isId expects.
    std::snprintf(id, sizeof id, "%s-%08x", UtcTime::stamp(now).c_str(),
                  static_cast<unsigned>(random()));
    return id;
}

bool CrashReportHandler::isId(const std::string& text) {
    if (text.size() != 24 || text[8] != '-' || text[15] != '-')
        return false;
    // Positions 0 to 7 and 9 to 14 take decimal digits, 16 to 23 lower-case hexadecimal ones, as
    // %08x writes them. The form alone is tested: a month of 99 passes.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool bDigit = c >= '0' && c <= '9';
        const bool bHex = bDigit || (c >= 'a' && c <= 'f');
        if (i == 8 || i == 15)
            continue;
        if (i < 15 ? !bDigit : !bHex)
            return false;
    }
    return true;
}

HttpReply CrashReportHandler::answer(const UploadForm& form, HandlerContext& context) {
    const LanguageIndex language = ReplyCatalogue::languageOf(context.language, LANGUAGE_ENGLISH);
    const std::string& version = *form.value("gameVersion");
    if (*form.value("gameName") != RecordLayout::GAME_NAME_TEXT || version.empty() || version.size() > VERSION_MAX ||
        !isPrintable(version))
        return badForm("wrong-game", ReplyId::CrashReportBadForm, language);
    CrashReport report;
    report.time = context.now;
    report.version = version;
    // The files are kept in the order of FILES, whatever order the form had, and a field that was
    // not sent is skipped.
    for (const FileField& file : FILES)
        if (const std::string* data = form.value(file.field))
            report.files.push_back({file.name, *data});
    if (report.files.empty())
        return badForm("no-files", ReplyId::CrashReportBadForm, language);
    // Decoding the picture is the costliest test, so it runs after the others have passed.
    if (const std::string* screenshot = form.value("crashScreenshot"); screenshot && !JpegCheck::isWholeJpeg(*screenshot))
        return badForm("not-jpeg", ReplyId::CrashReportNotJpeg, language);
    report.id = newId(context.now);
    context.store.storeCrashReport(report);
    HttpReply reply;
    reply.body = ReplyCatalogue::line(language, ReplyId::CrashReportKept, {report.id}) + "\n";
    return reply;
}
