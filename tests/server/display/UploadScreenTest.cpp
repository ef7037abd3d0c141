// The game's own upload screen against the real score server, in each of
// the five languages: Next sends the record the game holds, and the viewer
// shows the server's reply lines, each as one line, accents and all,
// between the screen's own "Connected." and "Done.". A picture of each is
// kept in the build's test data (screenshots/) to look at.
#include "frontend/global/Global.h"
#include "frontend/screens/ContextUploadScores.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/widgets/MessageViewer.h"
#include "localisation/Language.h"
#include "support/FrontEndFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// One run of the test. The language sets the game's own texts through its config, while the
// country goes into the record and picks the language of the server's reply, so the two must
// match. The reply lines are in single-byte code page 1252, not UTF-8.
struct LanguageCase {
    LanguageIndex language;
    const char* code;    // the file name's
    const char* country; // the record's, whose language the reply takes
    std::vector<std::string> reply;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LanguageCase.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.code; }

class UploadScreen : public testsupport::FrontEndFixture, public ::testing::WithParamInterface<LanguageCase> {
protected:
    // The front end is taken down while the server object still exists; the server is dropped
    // after it.
    void TearDown() override {
        FrontEndFixture::TearDown();
        server.reset();
    }
    testsupport::ServerData data;
    std::unique_ptr<testsupport::ServerProcess> server;
};

// Null while another kind of context is on top, which the test relies on to wait for its pushed
// screen.
ContextUploadScores* uploadScreen() {
    return dynamic_cast<ContextUploadScores*>(global->contextManager->getTopContext());
}

} // namespace

TEST_P(UploadScreen, ShowsTheServersReplyInTheGamesLanguage) {
    const LanguageCase& c = GetParam();
    if (!data.whyNot.empty())
        GTEST_SKIP() << data.whyNot;
    server = std::make_unique<testsupport::ServerProcess>(data);
    ASSERT_TRUE(server->started()) << server->output();
    // The server has to be created first because its host goes into this config, and the config
    // has to be written before startWithBase().
    writeUserConfig("[QelGraphics]\nbFullScreen=No\nscreenWidth=640\nscreenHeight=480\n[Qel]\ndefaultLanguage=" +
                    std::to_string(int(c.language)) + "\n[Global]\nwebServer=http://" + server->host() + "\n");
    startWithBase();
    // The record the game holds: a country, and two games at the end of their waves.
    global->gameData.installId = 31337;
    global->gameData.countryCode[0] = c.country[0];
    global->gameData.countryCode[1] = c.country[1];
    // These two rows give the numbers in the replies: two new scores, of which Bob's, entered with
    // false, is the unofficial one without a rank, so Ann's is the best and stands 1 of 1.
    global->gameData.insertHighscore("Ann", 1234567, 110, 1, true);
    global->gameData.insertHighscore("Bob", 250000, 25, 0, false);

    global->contextManager->pushContext(new ContextUploadScores());
    ASSERT_TRUE(framesUntil([] { return uploadScreen() != nullptr; }));
    ContextUploadScores* screen = uploadScreen();
    frames(2);
    clickAt(220, -190);
    // The upload pointer can still be null just after the click, so it is tested before the state
    // is read.
    ASSERT_TRUE(framesUntil([&] { return screen->pUpload && screen->pUpload->state.load() == HTTP_IDLE; }, 3000));
    frames(30);

    const Language& texts = *qel->pLanguage;
    std::vector<std::string> expected{texts.getString(StringId::CONNECTED)};
    expected.insert(expected.end(), c.reply.begin(), c.reply.end());
    expected.push_back(texts.getString(StringId::DONEDOT));
    const std::vector<std::string>& lines = screen->pViewer->lines;
    // Guards the subtraction below: with fewer lines than expected, the start of the range would
    // lie before begin(). Comparing the tail alone lets the viewer hold earlier lines; here it is
    // the last seven, five replies and two screen texts.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - std::ptrdiff_t(expected.size()), lines.end()), expected)
        << "each reply line is one line of the viewer";

    const std::filesystem::path pictures = std::filesystem::path(TOV_TEST_DATA) / "screenshots";
    std::filesystem::create_directories(pictures);
    snapshot()->saveJPG((pictures / (std::string("server-upload-") + c.code + ".jpg")).string(), 95);
}

// The Spanish name is split after \xf1 because a hex escape takes in each hex digit that follows,
// and the "a" would become part of it; \xe9s and \xe4ge need no split, since s and g are not hex
// digits.
INSTANTIATE_TEST_SUITE_P(
    Languages, UploadScreen,
    ::testing::Values(
        LanguageCase{LANGUAGE_ENGLISH, "en", "GB",
                     {"New scores: 2", "Unofficial (cheats allowed), not ranked: 1",
                      "Your best: 1,234,567 points, wave 110", "World rank: 1 of 1", "United Kingdom: rank 1 of 1"}},
        LanguageCase{LANGUAGE_FRENCH, "fr", "FR",
                     {"Nouveaux scores : 2", "Non officiels (codes autoris\xe9s), sans rang : 1",
                      "Votre meilleur : 1 234 567 points, vague 110", "Rang mondial : 1 sur 1", "France : rang 1 sur 1"}},
        LanguageCase{LANGUAGE_GERMAN, "de", "DE",
                     {"Neue Eintr\xe4ge: 2", "Inoffiziell (Cheats erlaubt), ohne Rang: 1",
                      "Dein Bestwert: 1.234.567 Punkte, Welle 110", "Weltrang: 1 von 1", "Deutschland: Rang 1 von 1"}},
        LanguageCase{LANGUAGE_ITALIAN, "it", "IT",
                     {"Nuovi punteggi: 2", "Non ufficiali (trucchi consentiti), senza posto: 1",
                      "Il tuo migliore: 1.234.567 punti, ondata 110", "Posizione mondiale: 1 su 1",
                      "Italia: posizione 1 su 1"}},
        LanguageCase{LANGUAGE_SPANISH, "es", "ES",
                     {"Puntuaciones nuevas: 2", "No oficiales (trucos permitidos), sin puesto: 1",
                      "Tu mejor: 1.234.567 puntos, oleada 110", "Puesto mundial: 1 de 1", "Espa\xf1" "a: puesto 1 de 1"}}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.code); });
