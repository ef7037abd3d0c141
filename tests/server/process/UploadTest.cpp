// The score upload against the real server, with the game's own client:
// what is refused (with a 4xx, keeping nothing), what is kept once, and
// what the reply says, in the record's language and the game's code page.
#include "server/process/ServerFixture.h"

#include <ctime>

namespace {

using servertest::Answer;
using servertest::Field;
using servertest::ServerFixture;
using servertest::StoreReader;
using testsupport::GameRecord;

const char UPLOAD_PATH[] = "/qzr/highscoreupload.php";

// Takes a plain function pointer, so a lambda passed here cannot capture anything.
std::string recordWith(void (*make)(GameRecord&)) {
    GameRecord record(9001, "DE");
    make(record);
    return record.bytes();
}

std::string signedRecord() {
    return recordWith([](GameRecord& r) { r.enter("Ann", 500000, 50, 1); });
}

// A row of the record written field by field, signed with the game's key.
std::string recordWithRow(const std::string& name, int score, int wave, int difficulty, std::int64_t time) {
    // The tag fits the values even when they are out of range, so a refusal of such a row is due
    // to the value and not to the signature.
    GameRecord record(9002, "FR");
    record.writeRow(0, name, score, wave, difficulty, time);
    return record.bytes();
}

class Upload : public ServerFixture {};

} // namespace

TEST_F(Upload, BadUploadsGetA4xxAndKeepNothing) {
    start({"--rate-limit", "0"});
    // Taken once, so that the rows with a valid time and the one two days ahead are measured from
    // the same moment.
    const std::int64_t now = std::time(nullptr);
    const std::string good = signedRecord();
    std::string otherGame = good;
    // The length is given because the text ends in a zero byte that the plain constructor would
    // drop. Eight bytes replace eight, so the record keeps its size and is refused for its name,
    // not its length.
    otherGame.replace(0, 8, std::string("Tovmirb\0", 8));
    std::string otherVersion = good;
    otherVersion.replace(32, 5, std::string("2.89\0", 5));
    std::string forged = good;
    // Flipping one bit is enough: the tag was made for the old score and no longer fits.
    forged[88 + 32] ^= 1; // the first row's score, after the game signed it
    // The statuses follow what is wrong: 405 for the method, 413 for a body far too large, 400 for
    // a form or header that is not this game's record, 422 for a proper record with a row that
    // cannot be accepted. The cases of 863 and 865 bytes sit on either side of the right size.
    const struct {
        const char* what;
        std::vector<Field> fields;
        int status;
    } cases[] = {
        {"no fields: the game's client sends a GET", {}, 405},
        {"an empty record", {{"HSTfile", "", "Tovmira.hst"}}, 400},
        {"863 bytes", {{"HSTfile", good.substr(0, 863), "Tovmira.hst"}}, 400},
        {"865 bytes", {{"HSTfile", good + "x", "Tovmira.hst"}}, 400},
        {"a record of ten thousand bytes", {{"HSTfile", std::string(10000, 'x'), "Tovmira.hst"}}, 413},
        {"another field in its place", {{"record", good, "Tovmira.hst"}}, 400},
        {"an extra field", {{"HSTfile", good, "Tovmira.hst"}, {"extra", "1", ""}}, 400},
        {"the record twice", {{"HSTfile", good, "Tovmira.hst"}, {"HSTfile", good, "Tovmira.hst"}}, 400},
        {"another game's record", {{"HSTfile", otherGame, "Tovmira.hst"}}, 400},
        {"another version's record", {{"HSTfile", otherVersion, "Tovmira.hst"}}, 400},
        {"a forged tag", {{"HSTfile", forged, "Tovmira.hst"}}, 422},
        {"a name with a grave accent", {{"HSTfile", recordWithRow("A`nn", 1000, 5, 0, now), "Tovmira.hst"}}, 422},
        {"a name with a byte above ASCII", {{"HSTfile", recordWithRow("Ren\xe9", 1000, 5, 0, now), "Tovmira.hst"}},
         422},
        {"wave 0", {{"HSTfile", recordWithRow("Ann", 1000, 0, 0, now), "Tovmira.hst"}}, 422},
        {"wave 111", {{"HSTfile", recordWithRow("Ann", 1000, 111, 0, now), "Tovmira.hst"}}, 422},
        {"difficulty 2", {{"HSTfile", recordWithRow("Ann", 1000, 5, 2, now), "Tovmira.hst"}}, 422},
        {"a negative score", {{"HSTfile", recordWithRow("Ann", -5, 5, 0, now), "Tovmira.hst"}}, 422},
        {"a time two days ahead", {{"HSTfile", recordWithRow("Ann", 1000, 5, 0, now + 2 * 86400), "Tovmira.hst"}},
         422},
    };
    // One reader serves all cases. Nothing may be kept by any of them, so the counts must still be
    // 0 after each, and the first case to break this is named.
    StoreReader store(folder());
    for (const auto& c : cases) {
        const Answer answer = servertest::request(host(), UPLOAD_PATH, c.fields);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.error;
        EXPECT_EQ(store.rows(), 0) << c.what;
        EXPECT_EQ(store.uploads(), 0) << c.what;
    }
    // Eight cases expect 422, each with one bad row; the ones refused with 400, 405 or 413 add no
    // rows to the sum. A new 422 case raises this number.
    EXPECT_EQ(store.number("SELECT SUM(refused_rows) FROM refusals"), 8) << "each refused row is counted";
    // Just the forged record counts under this reason, which shows that the other seven were
    // refused for their values.
    EXPECT_EQ(store.number("SELECT refused_rows FROM refusals WHERE reason = 'forged-tag'"), 1);
}

TEST_F(Upload, TheGamesOwnRowsAreKeptAndTheSameRecordTwiceIsKeptOnce) {
    start();
    GameRecord record(4242, "GB");
    // The last argument of enter() decides whether the row is official. Cheat's is not, so it is
    // stored but not ranked.
    record.enter("Ann", 500000, 50, 1, true);
    record.enter("Cheat", 300000, 30, 0, false);
    // Markup and quotes are plain ASCII and allowed in a name; the row must be kept like the
    // others.
    record.enter("<b>Bo & 'Jo'</b>", 200000, 20, 0, true);

    const Answer first = servertest::upload(host(), record.bytes());
    ASSERT_EQ(first.status, 200) << first.error;
    // Three rows are new, but two players are ranked, so Ann is 1 of 2 both in the world and in
    // her country.
    EXPECT_EQ(first.lines, (std::vector<std::string>{"New scores: 3", "Unofficial (cheats allowed), not ranked: 1",
                                                     "Your best: 500,000 points, wave 50", "World rank: 1 of 2",
                                                     "United Kingdom: rank 1 of 2"}));
    const Answer again = servertest::upload(host(), record.bytes());
    ASSERT_EQ(again.status, 200) << again.error;
    // The same bytes again bring 0 new rows and 3 known ones, and the answer is still 200.
    EXPECT_EQ(again.lines[0], "New scores: 0");
    EXPECT_EQ(again.lines[1], "Already known: 3");

    StoreReader store(folder());
    EXPECT_EQ(store.rows(), 3) << "each row once";
    // The repeat counts as an upload of its own although it added no row, so the network check
    // below expects 2 as well.
    EXPECT_EQ(store.uploads(), 2);
    EXPECT_EQ(store.number("SELECT COUNT(*) FROM score_rows WHERE official = 0"), 1);
    EXPECT_EQ(store.number("SELECT COUNT(*) FROM uploads WHERE client_network = '127.0.0.0/24' AND install_id = "
                           "4242 AND country = 'GB'"),
              2)
        << "the client's network, never its whole address";
    EXPECT_EQ(store.number("SELECT COUNT(*) FROM uploads WHERE client_network LIKE '%127.0.0.1%'"), 0);
}

TEST_F(Upload, TheReplyRanksTheBestRowInTheWorldAndTheRecordsCountry) {
    start();
    // All four use the name Someone and still count as four players, because their installs
    // differ.
    const struct {
        std::uint32_t install;
        const char* country;
        int score;
    } earlier[] = {{1, "DE", 900000}, {2, "FR", 800000}, {3, "DE", 700000}, {4, "ES", 100000}};
    for (const auto& e : earlier) {
        GameRecord record(e.install, e.country);
        record.enter("Someone", e.score, 40, 0);
        ASSERT_EQ(servertest::upload(host(), record.bytes()).status, 200);
    }
    GameRecord german(5, "DE");
    // Ann's 750000 falls behind 900000 and 800000 and ahead of 700000 and 100000, so third of
    // five. Among the Germans 900000 is ahead and 700000 behind, so second of three. Her 30000
    // counts as a new row but not as another player.
    german.enter("Ann", 750000, 77, 1);
    german.enter("Ann", 30000, 3, 1);
    const Answer answer = servertest::upload(host(), german.bytes());
    ASSERT_EQ(answer.status, 200) << answer.error;
    // In German, in code page 1252, with the game's separator.
    EXPECT_EQ(answer.lines, (std::vector<std::string>{"Neue Eintr\xe4ge: 2", "Dein Bestwert: 750.000 Punkte, Welle 77",
                                                      "Weltrang: 3 von 5", "Deutschland: Rang 2 von 3"}))
        << "places among the players, as the tables show them: Ann's two rows are one entry";

    GameRecord french(6, "FR");
    // The highest score so far makes six players in the world; in France it stands ahead of the
    // 800000 sent earlier, so first of two.
    french.enter("Luc", 1234567, 110, 0);
    const Answer fr = servertest::upload(host(), french.bytes());
    ASSERT_EQ(fr.status, 200) << fr.error;
    EXPECT_EQ(fr.lines, (std::vector<std::string>{"Nouveaux scores : 1", "Votre meilleur : 1 234 567 points, vague 110",
                                                  "Rang mondial : 1 sur 6", "France : rang 1 sur 2"}));

    GameRecord nowhere(7, "--");
    // The only row is unofficial, so there is no best score to rank and the reply ends with a line
    // saying so.
    nowhere.writeRow(0, "Max", 10, 1, 0, std::time(nullptr), false);
    const Answer none = servertest::upload(host(), nowhere.bytes());
    EXPECT_EQ(none.lines, (std::vector<std::string>{"New scores: 1", "Unofficial (cheats allowed), not ranked: 1",
                                                    "No official score, so no rank."}));

    // The language the game names in the query comes before the country's.
    GameRecord germanInFrench(8, "DE");
    germanInFrench.enter("Eva", 20000, 2, 1);
    const Answer named = servertest::request(host(), std::string(UPLOAD_PATH) + "?lang=fr",
                                             {{"HSTfile", germanInFrench.bytes(), "Tovmira.hst"}});
    ASSERT_EQ(named.status, 200) << named.error;
    // An ASSERT, because the lines are indexed below and a shorter reply would be read past its
    // end.
    ASSERT_EQ(named.lines.size(), 4u);
    EXPECT_EQ(named.lines[0], "Nouveaux scores : 1");
    // French wording with the country still taken from the record: the query changes the language,
    // not the ranking. The prefix alone is compared, which leaves the places open.
    EXPECT_EQ(named.lines[3].rfind("Allemagne : rang ", 0), 0u) << named.lines[3];
    httplib::Client client("127.0.0.1", server->port);
    // Five bytes are no record and have no country to go by, so the language of this refusal can
    // come from the query alone.
    const httplib::Result cut = client.Post(std::string(UPLOAD_PATH) + "?lang=es",
                                            httplib::MultipartFormDataItems{{"HSTfile", "short", "Tovmira.hst", ""}});
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->body.rfind("Esto no es un archivo de juego de ", 0), 0u) << cut->body;
}

TEST_F(Upload, ARefusedRecordSaysWhichRowsAndWhy) {
    start();
    GameRecord record(11, "IT");
    record.enter("Ann", 500000, 50, 1);
    // Changed in the record after enter() had signed the row at 500000, so the tag no longer fits.
    record.data.highscores[0].score = 600000;
    // Written at index 2 with index 1 left empty. The reply counts rows from 1, so this is score
    // 3, and the empty row gets no line.
    record.writeRow(2, "Bob", 1000, 111, 0, std::time(nullptr));
    // A client of its own, because the test needs the header and the exact bytes of the body.
    httplib::Client client("127.0.0.1", server->port);
    httplib::MultipartFormDataItems form{{"HSTfile", record.bytes(), "Tovmira.hst", "application/octet-stream"}};
    const httplib::Result result = client.Post(UPLOAD_PATH, form);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 422);
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/plain; charset=windows-1252");
    // Both faults are reported in row order, not just the first. The byte e8 is the accented e of
    // code page 1252, as the header promises; in UTF-8 it would be two bytes.
    EXPECT_EQ(result->body, "Invio rifiutato; non \xe8 stato salvato nulla.\n"
                            "Punteggio 1: il codice di controllo non corrisponde.\n"
                            "Punteggio 3: l'ondata 111 non \xe8 tra 1 e 110.\n");
}
