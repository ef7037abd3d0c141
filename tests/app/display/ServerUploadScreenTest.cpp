// The game's upload screen against the real score server, driven by hand:
// the real program, started in one of its five languages on a record whose
// country asks the server for that language, is clicked through the main
// menu, the hall of fame and its options to "Upload scores" and Next with
// X input. The server keeps the signed row; the viewer is handed each reply
// line as the server worded it (the log), and the picture of the window
// shows them there: every line of the viewer inside its room, and the
// reply taking exactly one viewer line per line it has (the lines that were
// there before Next move up by as many lines as the reply brought).
// The pictures are kept in the build's test data (screenshots/) to look at.
#include "engine/core/net/HttpRequest.h"
#include "frontend/global/GlobalData.h"
#include "frontend/global/ProfileManager.h"
#include "localisation/LanguageIndex.h"
#include "localisation/LanguageTexts.h"
#include "localisation/StringId.h"
#include "support/LoopbackHttpServer.h"
#include "support/ServerProcess.h"
#include "support/ViewerPicture.h"
#include "support/WindowPicture.h"
#include "support/XProgramSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

using namespace std::chrono_literals;
using testsupport::pause;
using testsupport::waitForRestingPicture;
using testsupport::WindowPicture;
namespace fs = std::filesystem;

namespace {

// Where the screens' buttons lie, in centred logical units, y up.
constexpr float HALL_OF_FAME_X = 0, HALL_OF_FAME_Y = -40;          // main menu
constexpr float HALL_OPTIONS_X = 320 - 148, HALL_OPTIONS_Y = -190; // hall of fame: "More options..."
constexpr float UPLOAD_X = 0, UPLOAD_Y = 40;                       // its options: "Upload scores"
constexpr float NEXT_X = 220, NEXT_Y = -190;                       // the upload screen's Next
// A place on the main menu where a click hits nothing (and the pointer
// wakes nothing up: over the title the title shines).
constexpr float EMPTY_X = -250, EMPTY_Y = 0;

// Two slots show the same line when at most this share of their ink differs
// (the blended rims of letters over another part of the background);
// different lines differ in most of theirs.
constexpr double MOST_UNLIKE_SAME_LINE = 0.15;

struct LanguageCase {
    LanguageIndex language;
    const char* code;    // the picture's name
    const char* country; // the record's, whose language the reply takes
    // The lines the server answers for the record below, in the bytes the
    // game's fonts draw (code page 1252).
    std::vector<std::string> reply;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.code;
}

// The player's record: a signed game of 1,234,567 points at the last wave
// and an unsigned one (cheats allowed) below it, the rest the default
// table, which no upload counts.
constexpr char PLAYER[] = "Ann";
constexpr int BEST_SCORE = 1234567;

const char* text(LanguageIndex language, StringId id) {
    return builtInTexts[language][toIndex(id)];
}

class ServerUploadScreen : public testsupport::XProgramSession,
                           public testing::WithParamInterface<LanguageCase> {
protected:
    ServerUploadScreen() : XProgramSession("serverupload") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(XProgramSession::SetUp());
        if (!serverData.whyNot.empty())
            GTEST_SKIP() << serverData.whyNot;
        // Loopback requests must not go through a proxy of the environment.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        server = std::make_unique<testsupport::ServerProcess>(serverData);
        ASSERT_TRUE(server->started()) << server->output();

        const LanguageCase& c = GetParam();
        std::ofstream config(data / "Tovmira.cfg", std::ios::binary);
        config << "[Qel]\r\ndefaultLanguage=" << int(c.language)
               << "\r\n[QelGraphics]\r\nbFullScreen=No\r\nscreenWidth=640\r\nscreenHeight=480\r\n"
                  "[Global]\r\nwebServer=http://"
               << server->host() << "\r\n";
        config.close();

        // The record and the profiles as an earlier run of this player left
        // them: a name, a country, the network wizard done, two games played.
        GlobalData record{GlobalDataWithoutFile{}};
        record.installId = 4711;
        record.countryCode[0] = c.country[0];
        record.countryCode[1] = c.country[1];
        record.bNetworkWizardDone = true;
        record.bFullScreen = false;
        record.videoMode = 1;
        ASSERT_EQ(record.insertHighscore(PLAYER, BEST_SCORE, 110, 1, true), 0);
        ASSERT_EQ(record.insertHighscore("Bob", 250000, 25, 0, false), 1);
        record.save(data.string());
        ProfileManager profiles{ProfilesWithoutFile{}};
        profiles.addProfile(PLAYER);
        profiles.save(data.string());
        ASSERT_TRUE(fs::exists(data / GlobalData::getPath()));
        ASSERT_TRUE(fs::exists(data / ProfileManager::getPath()));
    }

    void TearDown() override {
        if (program && !program->bExited) {
            testsupport::ProgramProcess stopper({"-U3stop"}, environment, link.name);
            program->waitExit(20s);
            stopper.waitExit(10s);
        }
        if (server)
            server->terminate();
    }

    fs::path picturePath(const std::string& what) const {
        return fs::path(TOV_TEST_DATA) / "screenshots" /
               ("server-upload-real-" + std::string(GetParam().code) + what + ".png");
    }

    // The log's viewer lines ("> text"), in order.
    std::vector<std::string> viewerMessages() const {
        std::vector<std::string> out;
        const std::string text = logText();
        const std::string mark = "> ";
        std::size_t at = 0;
        while ((at = text.find("MessageViewer::addMessage", at)) != std::string::npos) {
            const std::size_t begin = text.find(mark, at);
            const std::size_t end = text.find('\n', at);
            if (begin != std::string::npos && begin < end) {
                std::string line = text.substr(begin + mark.size(), end - begin - mark.size());
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                out.push_back(line);
            }
            at = end == std::string::npos ? text.size() : end;
        }
        return out;
    }

    testsupport::ServerData serverData;
    std::unique_ptr<testsupport::ServerProcess> server;
};

TEST_P(ServerUploadScreen, RealInputShowsTheRepliesInsideTheViewer) {
    const LanguageCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());

    // The logo and the intro over the menu each end with a click; a click
    // there on the menu falls on nothing. The menu then stands still.
    for (int i = 0; i < 5; ++i) {
        clickAt(EMPTY_X, EMPTY_Y);
        pause(700ms);
    }
    const fs::path step = picturePath("-step");
    std::optional<WindowPicture> shown = waitForRestingPicture(window, step, 20s);
    ASSERT_TRUE(shown.has_value()) << "the main menu did not come up and rest; last picture " << step;

    // Each click leads to a new screen, which comes to rest.
    for (auto [x, y, what] : {std::tuple{HALL_OF_FAME_X, HALL_OF_FAME_Y, "the hall of fame"},
                              std::tuple{HALL_OPTIONS_X, HALL_OPTIONS_Y, "the hall of fame's options"}}) {
        clickAt(x, y);
        shown = waitForRestingPicture(window, step, 20s, &*shown);
        ASSERT_TRUE(shown.has_value()) << what << " did not come up; last picture " << step << logTail();
    }
    clickAt(UPLOAD_X, UPLOAD_Y);
    ASSERT_TRUE(logHas(std::string("> ") + text(c.language, StringId::UPLOADTEXT1), 10s))
        << "Upload scores did not open the upload screen; last picture " << step << logTail();
    // The pointer waits on Next, below the viewer, while the screen is taken.
    pointAt(NEXT_X, NEXT_Y);
    const fs::path beforePath = picturePath("-before");
    std::optional<WindowPicture> before = waitForRestingPicture(window, beforePath, 20s);
    ASSERT_TRUE(before.has_value()) << "the upload screen did not come to rest";

    clickAt(NEXT_X, NEXT_Y);
    ASSERT_TRUE(logHas(std::string("> ") + text(c.language, StringId::DONEDOT), 20s))
        << "the upload did not end with its reply" << logTail() << server->output();
    const fs::path afterPath = picturePath("");
    std::optional<WindowPicture> after = waitForRestingPicture(window, afterPath, 20s, &*before);
    ASSERT_TRUE(after.has_value()) << "the reply did not come to rest on the screen";
    std::error_code ignored;
    fs::remove(step, ignored);

    // The server kept the signed game as official; the unsigned one is not in its table.
    HttpRequest table(server->host(), std::string("/api/v1/scores?country=") + c.country);
    table.start();
    ASSERT_EQ(waitForResult(table), HTTP_DONE) << table.error;
    EXPECT_TRUE(std::regex_search(table.response,
                                  std::regex(R"("name":"Ann","rank":1,"score":1234567,[^}]*"wave":110\})")))
        << table.response;
    EXPECT_NE(table.response.find("\"total\":1"), std::string::npos) << table.response;
    EXPECT_EQ(table.response.find("\"Bob\""), std::string::npos) << table.response;

    // The viewer was handed the server's lines as they are, one message each.
    std::vector<std::string> expected{text(c.language, StringId::STARTINGDOTS),
                                      text(c.language, StringId::CONNECTED)};
    expected.insert(expected.end(), c.reply.begin(), c.reply.end());
    expected.push_back(text(c.language, StringId::DONEDOT));
    const std::vector<std::string> messages = viewerMessages();
    ASSERT_GE(messages.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(messages.end() - std::ptrdiff_t(expected.size()), messages.end()),
              expected);

    // The pictures: the viewer is full after the reply, and its height is the font's line.
    using testsupport::ViewerPicture;
    const std::optional<int> lineHeight = ViewerPicture::measureLineHeight(*after);
    ASSERT_TRUE(lineHeight.has_value())
        << "no viewer of " << ViewerPicture::LINES << " lines in " << afterPath;
    const ViewerPicture beforeViewer(*before, *lineHeight), afterViewer(*after, *lineHeight);
    EXPECT_EQ(afterViewer.linesShown(), ViewerPicture::LINES) << afterPath;
    const int ownLines = beforeViewer.linesShown();
    ASSERT_GE(ownLines, 1) << "the screen's own text is not in the viewer: " << beforePath;
    for (int i = ownLines; i < ViewerPicture::LINES; ++i)
        EXPECT_FALSE(beforeViewer.slots[std::size_t(i)].hasText()) << "slot " << i << " of " << beforePath;

    // Before Next the viewer held the screen's own text; after it,
    // "Starting...", "Connected.", the reply and "Done." came under it and
    // pushed the oldest lines out. The screen's lines still shown have
    // moved up by as many slots as lines came beyond the room: one slot
    // per reply line when none of them was wrapped.
    const int added = 3 + int(c.reply.size());
    const int moved = std::max(0, ownLines + added - ViewerPicture::LINES);
    ASSERT_LT(moved, ownLines) << "no line of the screen's own text would be left to compare";
    for (int j = 0; j + moved < ownLines; ++j) {
        const double unlike = ViewerPicture::difference(afterViewer.slots[std::size_t(j)],
                                                        beforeViewer.slots[std::size_t(j + moved)]);
        std::printf("slot %d is slot %d before Next: %.3f of its ink unlike\n", j, j + moved, unlike);
        EXPECT_LT(unlike, MOST_UNLIKE_SAME_LINE)
            << "slot " << j << " of " << afterPath << " is not slot " << j + moved << " of " << beforePath
            << ": the reply took another number of lines than it has";
    }
    // The line just below the screen's own text is another one ("Starting...").
    if (ownLines - moved < ViewerPicture::LINES) {
        EXPECT_GT(ViewerPicture::difference(afterViewer.slots[std::size_t(ownLines - moved)],
                                            beforeViewer.slots[std::size_t(ownLines - 1)]),
                  MOST_UNLIKE_SAME_LINE);
    }

    // Every line's ink lies inside the viewer's room, clear of its sides.
    for (const ViewerPicture* viewer : {&beforeViewer, &afterViewer})
        for (std::size_t i = 0; i < viewer->slots.size(); ++i) {
            const ViewerPicture::Slot& slot = viewer->slots[i];
            if (!slot.hasText())
                continue;
            EXPECT_GE(slot.left, ViewerPicture::SIDE_MARGIN)
                << "slot " << i << (viewer == &afterViewer ? " after" : " before");
            EXPECT_LE(slot.right, viewer->width - ViewerPicture::SIDE_MARGIN)
                << "slot " << i << (viewer == &afterViewer ? " after" : " before");
        }
    // The reply's slots, for the record of the run.
    for (std::size_t i = 0; i < afterViewer.slots.size(); ++i) {
        const ViewerPicture::Slot& slot = afterViewer.slots[i];
        std::printf("slot %zu: rows %d-%d, ink columns %d-%d\n", i, slot.top, slot.top + *lineHeight - 1,
                    slot.left, slot.right - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ServerUploadScreen,
    testing::Values(LanguageCase{LANGUAGE_ENGLISH,
                                 "en",
                                 "GB",
                                 {"New scores: 2", "Unofficial (cheats allowed), not ranked: 1",
                                  "Your best: 1,234,567 points, wave 110", "World rank: 1 of 1",
                                  "United Kingdom: rank 1 of 1"}},
                    LanguageCase{LANGUAGE_FRENCH,
                                 "fr",
                                 "FR",
                                 {"Nouveaux scores : 2", "Non officiels (codes autoris\xe9s), sans rang : 1",
                                  "Votre meilleur : 1 234 567 points, vague 110", "Rang mondial : 1 sur 1",
                                  "France : rang 1 sur 1"}},
                    LanguageCase{LANGUAGE_GERMAN,
                                 "de",
                                 "DE",
                                 {"Neue Eintr\xe4ge: 2", "Inoffiziell (Cheats erlaubt), ohne Rang: 1",
                                  "Dein Bestwert: 1.234.567 Punkte, Welle 110", "Weltrang: 1 von 1",
                                  "Deutschland: Rang 1 von 1"}},
                    LanguageCase{LANGUAGE_ITALIAN,
                                 "it",
                                 "IT",
                                 {"Nuovi punteggi: 2", "Non ufficiali (trucchi consentiti), senza posto: 1",
                                  "Il tuo migliore: 1.234.567 punti, ondata 110",
                                  "Posizione mondiale: 1 su 1", "Italia: posizione 1 su 1"}},
                    LanguageCase{LANGUAGE_SPANISH,
                                 "es",
                                 "ES",
                                 {"Puntuaciones nuevas: 2", "No oficiales (trucos permitidos), sin puesto: 1",
                                  "Tu mejor: 1.234.567 puntos, oleada 110", "Puesto mundial: 1 de 1",
                                  "Espa\xf1"
                                  "a: puesto 1 de 1"}}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.code); });

} // namespace
