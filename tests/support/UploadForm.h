#pragma once
// The upload the game's upload screen sends, made by the game's own code: a
// record (GlobalData) after a game that ended in the hall of fame with one
// signed row, in HttpRequest's multipart form. For the score server's tests
// and benchmarks, which post it with another client.
#include "engine/core/net/HttpRequest.h"
#include "frontend/global/GlobalData.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace testsupport {

struct UploadRow {
    std::string name;
    std::int32_t score = 0;
    std::int32_t wave = 1;
    std::int32_t difficulty = 0;
    std::uint32_t installId = 1;
    std::string country = "--"; // two letters
};

// A fresh record with the row signed in it as the game signs it; false when
// the row does not enter the table (a score at or below the default rows').
inline bool makeRecord(const UploadRow& row, GlobalData& record) {
    record = GlobalData{GlobalDataWithoutFile{}};
    record.installId = row.installId;
    std::memcpy(record.countryCode, row.country.data(), 2);
    return record.insertHighscore(row.name, row.score, row.wave, row.difficulty, true) >= 0;
}

// The form's boundary: its first line after the leading CRLF and "--".
inline std::string uploadBoundary(const std::string& form) { return form.substr(4, form.find("\r\n", 4) - 4); }

// The multipart form the upload screen posts for the record, closed as
// HttpRequest closes it when it starts.
inline std::string uploadForm(const GlobalData& record) {
    std::uint8_t bytes[GlobalData::SIZE];
    record.toBytes(bytes);
    HttpRequest request("127.0.0.1", "/qzr/highscoreupload.php");
    request.addField("HSTfile", bytes, GlobalData::SIZE, GlobalData::getPath());
    const std::string form(request.body.begin(), request.body.end());
    return form + "\r\n--" + uploadBoundary(form) + "--\r\n";
}

inline std::string uploadContentType(const std::string& form) {
    return "multipart/form-data; boundary=" + uploadBoundary(form);
}

} // namespace testsupport
