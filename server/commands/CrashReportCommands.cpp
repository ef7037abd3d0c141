/*
 * Lists the store's crash reports and copies one of them to disk in two steps: find loads the
 * report with its files' bytes, and writeOut then works from that copy without touching the store.
 */
#include "server/commands/CrashReportCommands.h"

#include "server/endpoints/CrashReportHandler.h"
#include "server/SafeFile.h"
#include "server/store/Store.h"
#include "server/UtcTime.h"

std::string CrashReportCommands::isoTime(std::int64_t time) { return UtcTime::dateTime(time); }

int CrashReportCommands::list(Store& store, std::FILE* out) {
    for (const CrashReportSummary& report : store.crashReports()) {
        std::string line = report.id + " " + isoTime(report.time) + " " + report.version;
        // A summary carries names and sizes but not the files' bytes, so listing does not need the
        // contents that find returns.
        for (const auto& [name, size] : report.files)
            line += " " + name + " " + std::to_string(size);
        std::fprintf(out, "%s\n", line.c_str());
    }
    return 0;
}

std::optional<CrashReport> CrashReportCommands::find(Store& store, const std::string& id) {
    // An id of another form was never given out, and is not looked up.
    if (!CrashReportHandler::isId(id))
        return std::nullopt;
    return store.crashReport(id);
}

int CrashReportCommands::writeOut(const CrashReport& report, const std::string& folder, std::FILE* out,
                                  std::FILE* err) {
    std::string error;
    if (!SafeFile::makeFolder(folder, error)) {
        std::fprintf(err, "tovmira-server: %s\n", error.c_str());
        return 1;
    }
    // The first file that fails ends the command. If the second of three fails, the first stays in
    // the folder with its line printed, and the third is not tried.
    for (const CrashFile& file : report.files) {
        if (!SafeFile::write(folder, file.name, file.data, error)) {
            std::fprintf(err, "tovmira-server: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(out, "%s/%s %zu\n", folder.c_str(), file.name.c_str(), file.data.size());
    }
    return 0;
}
