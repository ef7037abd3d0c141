#pragma once
// The body the game's upload screen posts for a record: HttpRequest's
// multipart form with the record's bytes (GameRecord::bytes) in its HSTfile
// part, closed as HttpRequest closes it when it starts. For the score
// server's tests and benchmarks that post it with another client.
#include "engine/core/net/HttpRequest.h"
#include "frontend/global/GlobalData.h"

#include <string>

namespace testsupport {

// The form's boundary: its first line after the leading CRLF and "--".
inline std::string uploadBoundary(const std::string& form) { return form.substr(4, form.find("\r\n", 4) - 4); }

inline std::string uploadForm(const std::string& record) {
    HttpRequest request("127.0.0.1", "/qzr/highscoreupload.php");
    request.addField("HSTfile", record.data(), static_cast<int>(record.size()), GlobalData::getPath());
    const std::string form(request.body.begin(), request.body.end());
    return form + "\r\n--" + uploadBoundary(form) + "--\r\n";
}

inline std::string uploadContentType(const std::string& form) {
    return "multipart/form-data; boundary=" + uploadBoundary(form);
}

} // namespace testsupport
