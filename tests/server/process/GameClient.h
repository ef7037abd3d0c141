#pragma once
// The score server's test client: the game's own HttpRequest, as the
// upload, network and crash screens use it (a multipart form, the reply
// split into lines), and the answer's HTTP status read back from what the
// request reports. StoreReader counts what the server's database holds,
// read-only, beside the running server.
#include "engine/core/net/HttpRequest.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <regex>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace servertest {

struct Field {
    std::string name;
    std::string data;
    std::string fileName; // empty: a text field
};

struct Answer {
    int state = HTTP_RUNNING;
    int status = 0; // 200 for a done request, the code a failed one names, 0 when none
    std::string response;
    std::vector<std::string> lines;
    std::string error;
};

inline Answer request(const std::string& host, const std::string& path, const std::vector<Field>& fields) {
    HttpRequest request(host, path);
    for (const Field& field : fields)
        EXPECT_TRUE(request.addField(field.name, field.data.data(), int(field.data.size()), field.fileName))
            << field.name;
    request.start();
    Answer answer;
    answer.state = waitForResult(request, 60);
    answer.error = request.error;
    if (answer.state == HTTP_DONE) {
        answer.status = 200;
        answer.response = request.response;
        answer.lines = request.lines;
    }
    std::smatch code;
    if (answer.state == HTTP_FAILED && std::regex_search(answer.error, code, std::regex(R"(status code (\d+))")))
        answer.status = std::stoi(code[1].str());
    return answer;
}

// The record upload, as the upload screen sends it.
inline Answer upload(const std::string& host, const std::string& record) {
    return request(host, "/qzr/highscoreupload.php", {{"HSTfile", record, "Tovmira.hst"}});
}

class StoreReader {
public:
    explicit StoreReader(const std::string& folder) {
        const std::string path = folder + "/scores.sqlite";
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot read " << path;
            sqlite3_close(db);
            db = nullptr;
        }
    }
    ~StoreReader() { sqlite3_close(db); }
    StoreReader(const StoreReader&) = delete;
    StoreReader& operator=(const StoreReader&) = delete;

    // The first column of the first row of a query of the test's own.
    long long number(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        long long value = -1;
        if (db && sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        else
            ADD_FAILURE() << sql << ": " << (db ? sqlite3_errmsg(db) : "no database");
        sqlite3_finalize(statement);
        return value;
    }
    long long rows() { return number("SELECT COUNT(*) FROM score_rows"); }
    long long uploads() { return number("SELECT COUNT(*) FROM uploads"); }

private:
    sqlite3* db = nullptr;
};

} // namespace servertest
