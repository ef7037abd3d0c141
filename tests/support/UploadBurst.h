#pragma once
// Uploads of distinct rows sent to a running tovmira-server the way many
// players would send them at once, and what the store holds afterwards, for
// the tests that kill the server or restart its database in the middle.
//
// Upload i carries one signed row made by the game's own code (GameRecord):
// install id firstInstall + i, name "Burst<i>", its own score and wave, and
// a country. Each of several client threads sends its share over its own
// keep-alive connection (cpp-httplib's client, as any HTTP client) and
// keeps every answer: the status, and Retry-After on a 503.
#include "support/GameRecord.h"
#include "support/UploadForm.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct BurstRow {
    std::uint32_t installId = 0;
    std::string name;
    std::int32_t score = 0;
    std::int32_t wave = 0;
    std::int32_t difficulty = 0;
    std::string country;
    std::int64_t time = 0; // the row's time, as the record holds it
};

struct BurstAnswer {
    int status = 0; // 0: no answer (the connection failed)
    bool bRetryAfter = false;
    double seconds = 0;
    int tries = 0;
};

class UploadBurst {
public:
    UploadBurst(int count, std::uint32_t firstInstall) {
        static const char* const COUNTRIES[] = {"DE", "FR", "IT", "ES", "--", "GB"};
        for (int i = 0; i < count; ++i) {
            BurstRow row;
            row.installId = firstInstall + static_cast<std::uint32_t>(i);
            char name[16];
            std::snprintf(name, sizeof name, "Burst%04d", i);
            row.name = name;
            row.score = 100001 + (i * 7919) % 900000;
            row.wave = 1 + i % 110;
            row.difficulty = i % 2;
            row.country = COUNTRIES[i % 6];
            GameRecord record(row.installId, row.country.c_str());
            record.enter(row.name, row.score, row.wave, row.difficulty);
            row.time = record.data.highscores[0].time;
            forms.push_back(uploadForm(record.bytes()));
            rows.push_back(row);
        }
        answers.resize(rows.size());
    }

    // Sends every upload from threads clients on port; each 503 is tried
    // again after retryPause up to tries times in all (1: never). onAnswer
    // runs after each answer with the number answered so far (from the
    // client threads). Returns when every upload has its answer.
    void send(int port, int threads, int tries = 1,
              std::chrono::milliseconds retryPause = std::chrono::milliseconds(200),
              const std::function<void(int)>& onAnswer = {}) {
        std::atomic<int> next{0};
        std::atomic<int> answered{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
                client->set_connection_timeout(std::chrono::seconds(5));
                client->set_read_timeout(std::chrono::seconds(30));
                for (int i; (i = next.fetch_add(1)) < static_cast<int>(forms.size());) {
                    BurstAnswer& answer = answers[static_cast<std::size_t>(i)];
                    for (answer.tries = 1;; ++answer.tries) {
                        const auto tryStart = std::chrono::steady_clock::now();
                        httplib::Result reply = client->Post("/qzr/highscoreupload.php", forms[static_cast<std::size_t>(i)],
                                                             uploadContentType(forms[static_cast<std::size_t>(i)]).c_str());
                        answer.seconds = std::max(answer.seconds,
                                                  std::chrono::duration<double>(std::chrono::steady_clock::now() - tryStart).count());
                        answer.status = reply ? reply->status : 0;
                        if (reply && reply->status == 503)
                            answer.bRetryAfter = answer.bRetryAfter || reply->has_header("Retry-After");
                        if (!reply)
                            client = std::make_unique<httplib::Client>("127.0.0.1", port);
                        if (answer.status != 503 || answer.tries >= tries)
                            break;
                        std::this_thread::sleep_for(retryPause);
                    }
                    const int done = answered.fetch_add(1) + 1;
                    if (onAnswer)
                        onAnswer(done);
                }
            });
        for (std::thread& worker : workers)
            worker.join();
    }

    int count(int status) const {
        int n = 0;
        for (const BurstAnswer& answer : answers)
            n += answer.status == status ? 1 : 0;
        return n;
    }

    std::vector<BurstRow> rows;
    std::vector<std::string> forms;
    std::vector<BurstAnswer> answers;
};

// A stored score row as the tests read it back from the database.
struct StoredScore {
    std::uint32_t installId = 0;
    std::string name;
    std::int32_t score = 0;
    std::int32_t wave = 0;
    std::int32_t difficulty = 0;
    std::int64_t time = 0;
    int official = 0;
    std::string country;
    int identityBytes = 0;
    int uploadNewRows = -1; // the new_rows of the upload it came in; -1 when that upload is missing
};

// The query both databases answer alike, one row a line, fields by '|'.
inline constexpr char STORED_SCORES_SQL[] =
    "SELECT r.install_id, r.name, r.score, r.wave, r.difficulty, r.row_time, r.official, r.country, "
    "length(r.identity), coalesce(u.new_rows, -1) FROM score_rows r LEFT JOIN uploads u ON u.id = r.upload_id "
    "ORDER BY r.install_id, r.id";

inline std::vector<StoredScore> parseStoredScores(const std::string& text) {
    std::vector<StoredScore> scores;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty())
            continue;
        std::vector<std::string> f;
        std::size_t from = 0;
        for (std::size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1)
            f.push_back(line.substr(from, bar - from));
        f.push_back(line.substr(from));
        if (f.size() != 10)
            continue;
        scores.push_back({static_cast<std::uint32_t>(std::stoul(f[0])), f[1], std::stoi(f[2]), std::stoi(f[3]),
                          std::stoi(f[4]), std::stoll(f[5]), std::stoi(f[6]), f[7], std::stoi(f[8]), std::stoi(f[9])});
    }
    return scores;
}

// What a test asserts after a fault: every upload answered 200 is stored,
// each row once and whole (every field as sent, in an upload that counts it),
// and nothing else of the burst is stored. Empty when all holds, else the
// first faults found.
inline std::vector<std::string> checkBurstStored(const UploadBurst& burst, const std::vector<StoredScore>& stored) {
    std::vector<std::string> faults;
    std::map<std::uint32_t, int> times;
    std::map<std::uint32_t, const StoredScore*> byInstall;
    for (const StoredScore& s : stored) {
        ++times[s.installId];
        byInstall[s.installId] = &s;
    }
    for (std::size_t i = 0; i < burst.rows.size() && faults.size() < 10; ++i) {
        const BurstRow& sent = burst.rows[i];
        const int copies = times.count(sent.installId) ? times[sent.installId] : 0;
        if (copies > 1)
            faults.push_back(sent.name + " is stored " + std::to_string(copies) + " times");
        if (burst.answers[i].status == 200 && copies == 0)
            faults.push_back(sent.name + " was answered 200 and is not stored");
        if (copies == 1) {
            const StoredScore& s = *byInstall[sent.installId];
            if (s.name != sent.name || s.score != sent.score || s.wave != sent.wave ||
                s.difficulty != sent.difficulty || s.time != sent.time || s.official != 1 ||
                s.country != sent.country || s.identityBytes != 16 || s.uploadNewRows != 1)
                faults.push_back(sent.name + " is stored partly or changed");
        }
    }
    if (stored.size() > burst.rows.size())
        faults.push_back(std::to_string(stored.size()) + " rows are stored for " + std::to_string(burst.rows.size()) +
                         " uploads");
    return faults;
}

} // namespace testsupport
