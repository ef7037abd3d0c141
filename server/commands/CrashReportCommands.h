#pragma once
// The operator's two commands over the kept crash reports:
//   crash-reports: one report a line, "ID TIME VERSION" and then each
//     file's "NAME SIZE", TIME in UTC as 2024-05-01T12:00:00Z;
//   crash-report ID --out FOLDER: the report's files written into FOLDER
//     (made when missing) through SafeFile, one line per file written.
// Both print on out, faults on err, and return the exit status: 0, or 1
// for a file that could not be written. Reading (find) and writing are
// apart, so that main can read as the data folder's owner and write as
// the operator.
#include "server/store/Store.h"

#include <cstdio>
#include <optional>
#include <string>

class CrashReportCommands {
public:
    static int list(Store& store, std::FILE* out);
    // The report of id; nothing for an id the server never gives out.
    static std::optional<CrashReport> find(Store& store, const std::string& id);
    static int writeOut(const CrashReport& report, const std::string& folder, std::FILE* out, std::FILE* err);
    static std::string isoTime(std::int64_t time);
};
