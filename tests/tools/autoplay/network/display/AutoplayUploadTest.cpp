// The autoplay run's upload: the game ends in the hall of fame as a lost one
// does, and the real network wizard and upload screen, clicked through by the
// autopilot, send the table to a web server on loopback. The reply comes out
// line by line in UTF-8, the record file holds exactly what was sent, the
// autopilot's row in it is signed, and a failed test or upload says what the
// screen said, with status 3 and no record file.
#include "common/HighscoreEntry.h"
#include "common/MD5.h"
#include "frontend/global/GlobalData.h"

#include "support/CapturedRun.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string NETTEST_PATH = "/qzr/nettest.php?lang=en";
const std::string UPLOAD_PATH = "/qzr/highscoreupload.php?lang=en";
// The form's one file part, up to its data.
const std::string HST_PART = "Content-Disposition: form-data; name=\"HSTfile\"; filename=\"Tovmira.hst\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\n";
const std::string FORM_END = "\r\n-----------------------------7d33992b80330--\r\n";

struct Upload {
    testsupport::CapturedRun run;
    std::vector<std::string> requests;
    fs::path record;
};

// One run of two waves that uploads to `url`, or to the server when url is
// empty, and keeps the record in its scratch folder.
Upload upload(LoopbackHttpServer* server, const std::string& url = "") {
    const fs::path scratch = testsupport::scratchFolder("autoplay-upload");
    Upload result;
    result.record = scratch / "sent.hst";
    std::vector<std::string> environment = testsupport::inherited(
        {"DISPLAY", "HOME", "LIBGL_ALWAYS_SOFTWARE", "LP_NUM_THREADS", "SDL_AUDIODRIVER", "TOV_NO_DIALOGS"});
    environment.push_back("PATH=/usr/bin:/bin");
    environment.push_back("TMPDIR=" + scratch.string());
    result.run = testsupport::runCaptured(
        std::string(TOV_BIN_DIR) + "/tovmira-autoplay",
        {"--seed", "1", "--waves", "2", "--upload", url.empty() ? "http://" + server->host() : url, "--record",
         result.record.string()},
        environment, "", std::chrono::seconds(180));
    if (server)
        result.requests = server->requests();
    return result;
}

// The lines of the output that start with the tag, without it.
std::vector<std::string> tagged(const std::string& out, const std::string& tag) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(tag + " ", 0) == 0)
            lines.push_back(line.substr(tag.size() + 1));
    return lines;
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The rows whose tag is the keyed digest of the row with its tag zeroed.
int signedRows(const std::string& recordBytes) {
    GlobalData record{GlobalDataWithoutFile{}};
    record.fromBytes(reinterpret_cast<const std::uint8_t*>(recordBytes.data()));
    int count = 0;
    for (const HighscoreEntry& row : record.highscores) {
        std::uint8_t bytes[HighscoreEntry::SIZE];
        row.write(bytes);
        std::fill(bytes, bytes + HighscoreEntry::TAG_SIZE, 0);
        std::uint8_t digest[HighscoreEntry::TAG_SIZE];
        keyedMD5(getHighscoreTagKey(), HighscoreEntry::SIZE, bytes, digest);
        count += std::equal(digest, digest + HighscoreEntry::TAG_SIZE, row.tag);
    }
    return count;
}

TEST(AutoplayUpload, SendsTheSignedTableThroughTheGamesScreensAndPrintsTheReplyInUtf8) {
    // The reply in the game's code page: accents, a dash, the euro sign, and
    // a byte the code page leaves unassigned.
    LoopbackHttpServer server({LoopbackHttpServer::ok("127.0.0.1:23006"),
                               LoopbackHttpServer::ok("Merci ! 1 ligne nouvelle, d\xe9j\xe0 connues 0.\r\n"
                                                      "Meilleure ligne : 12e au monde, 1re en France.\r\n"
                                                      "\xc0 bient\xf4t \x97 \xa1ol\xe9! \x80 \x81")});
    Upload result = upload(&server);
    ASSERT_EQ(result.run.status, 0) << result.run.out << result.run.err;

    EXPECT_EQ(tagged(result.run.out, "wave").size(), 2u) << result.run.out;
    EXPECT_EQ(tagged(result.run.out, "END").size(), 1u) << result.run.out;
    EXPECT_EQ(tagged(result.run.out, "END")[0].rfind("game-over ", 0), 0u) << "the game ends as a lost one";
    EXPECT_EQ(tagged(result.run.out, "REPLY"),
              (std::vector<std::string>{"Merci ! 1 ligne nouvelle, déjà connues 0.",
                                        "Meilleure ligne : 12e au monde, 1re en France.",
                                        "À bientôt — ¡olé! € \uFFFD"}));
    EXPECT_TRUE(tagged(result.run.out, "FAILED").empty());
    EXPECT_LT(result.run.out.find("END "), result.run.out.find("REPLY ")) << "the upload comes after the game";

    ASSERT_EQ(result.requests.size(), 2u);
    EXPECT_EQ(result.requests[0].rfind("POST " + NETTEST_PATH + " ", 0), 0u) << result.requests[0];
    const std::string& sent = result.requests[1];
    ASSERT_EQ(sent.rfind("POST " + UPLOAD_PATH + " ", 0), 0u) << sent.substr(0, 200);
    const std::size_t data = sent.find(HST_PART);
    ASSERT_NE(data, std::string::npos);
    const std::string part = sent.substr(data + HST_PART.size());
    ASSERT_EQ(part.size(), std::size_t(GlobalData::SIZE) + FORM_END.size()) << "one part of the record's size";
    EXPECT_EQ(part.substr(GlobalData::SIZE), FORM_END);

    const std::string recorded = fileBytes(result.record);
    EXPECT_EQ(recorded, part.substr(0, GlobalData::SIZE));
    EXPECT_GE(signedRows(recorded), 1) << "the autopilot's row is signed";
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(result.record.parent_path()), {}),
              std::vector<fs::path>{result.record})
        << "the record file alone, no temporary beside it, and no scratch folder left";
}

// A network test or upload that fails: the screen's lines after
// "Starting..." as FAILED lines, status 3, and nothing recorded.
TEST(AutoplayUpload, AFailedTestOrUploadPrintsTheScreensLinesAndEndsWithStatus3) {
    struct Case {
        const char* name;
        std::vector<std::string> replies; // none: nothing listens
        std::vector<std::string> failed;  // an empty line: the system's own reason, not compared
        std::size_t requests;
    };
    const std::string check = "Please check your internet connection and try again.";
    const std::string continueWithout = "You can continue, but some network features will be unavailable.";
    const Case cases[] = {
        {"nothing listens", {}, {"", check, continueWithout}, 0},
        {"the test answers no address",
         {LoopbackHttpServer::ok("Busy\r\nTry later")},
         {"Busy", "Try later", check, continueWithout, "Done."},
         1},
        {"the upload is refused",
         {LoopbackHttpServer::ok("127.0.0.1:23006"),
          "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
         {"Failed with HTTP status code 404", check, "Failed."},
         2},
    };
    for (const Case& c : cases) {
        std::unique_ptr<LoopbackHttpServer> server;
        Upload result;
        if (c.replies.empty()) {
            result = upload(nullptr, "http://127.0.0.1:" + std::to_string(closedLoopbackPort()));
        } else {
            server = std::make_unique<LoopbackHttpServer>(c.replies);
            result = upload(server.get());
        }
        EXPECT_EQ(result.run.status, 3) << c.name << "\n" << result.run.out << result.run.err;
        std::vector<std::string> failed = tagged(result.run.out, "FAILED");
        if (!failed.empty() && c.failed[0].empty()) {
            EXPECT_EQ(failed[0].rfind("Could not ", 0), 0u) << c.name << ": " << failed[0];
            failed[0].clear();
        }
        EXPECT_EQ(failed, c.failed) << c.name;
        EXPECT_TRUE(tagged(result.run.out, "REPLY").empty()) << c.name;
        EXPECT_EQ(result.requests.size(), c.requests) << c.name;
        EXPECT_FALSE(fs::exists(result.record)) << c.name;
    }
}

} // namespace
