// The verdict on an uploaded record, row by row, over records the game's
// own record code made.
#include "server/endpoints/RecordCheck.h"

#include "common/HighscoreTag.h"
#include "support/GameRecord.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>

namespace {

using testsupport::GameRecord;

// Taken once for the whole run, so that rows stamped NOW + DAY and NOW + DAY + 1 fall on either
// side of the limit however long the tests take.
const std::int64_t NOW = std::time(nullptr);
constexpr std::int64_t DAY = 24 * 60 * 60;

// Judges the bytes against the same NOW the rows were stamped with. The key is a parameter so that
// a test can play a server whose key differs from the game's.
CheckedRecord check(const std::string& bytes, std::uint32_t key = DEFAULT_HIGHSCORE_TAG_KEY) {
    return RecordCheck::check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), key, NOW);
}

} // namespace

TEST(RecordCheck, TheGamesOwnRowsAreOfficialUnofficialOrSkipped) {
    GameRecord record(4711, "DE");
    record.enter("Ann", 500000, 50, 1, true);
    record.enter("Cheater", 400000, 40, 0, false);
    const CheckedRecord checked = RecordCheck::check(
        reinterpret_cast<const std::uint8_t*>(record.bytes().data()), GlobalData::SIZE, DEFAULT_HIGHSCORE_TAG_KEY,
        std::time(nullptr));
    ASSERT_EQ(checked.fault, RecordFault::None);
    EXPECT_EQ(checked.installId, 4711u);
    EXPECT_EQ(checked.country, "DE");
    // A sound record gives all ten rows back, the skipped ones too, so an index here is the row's
    // place in the record.
    ASSERT_EQ(checked.rows.size(), 10u);
    EXPECT_EQ(checked.rows[0].verdict, RowVerdict::Official);
    EXPECT_EQ(checked.rows[0].name, "Ann");
    EXPECT_EQ(checked.rows[0].entry.score, 500000);
    EXPECT_EQ(checked.rows[1].verdict, RowVerdict::Unofficial);
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(checked.rows[std::size_t(i)].verdict, RowVerdict::Skipped) << "the default row " << i;
    // For a signed row the first 16 bytes of the identity are the tag itself, which lets the same
    // row be recognised when it is uploaded again.
    EXPECT_EQ(std::memcmp(checked.rows[0].identity.data(), record.data.highscores[0].tag, 16), 0)
        << "a signed row is known by its tag";
}

TEST(RecordCheck, UnsignedRowsAreToldApartByTheirBytes) {
    GameRecord record(1, "--");
    // The two rows differ by one second in their time and in nothing else, so the identity has to
    // cover the time as well.
    record.writeRow(0, "Same", 300000, 30, 0, NOW, false);
    record.writeRow(1, "Same", 300000, 30, 0, NOW - 1, false);
    const CheckedRecord checked = check(record.bytes());
    ASSERT_EQ(checked.rows[0].verdict, RowVerdict::Unofficial);
    ASSERT_EQ(checked.rows[1].verdict, RowVerdict::Unofficial);
    EXPECT_NE(checked.rows[0].identity, checked.rows[1].identity)
        << "every unsigned row has the same tag, so its identity cannot be the tag";
}

// Each rule is tried on both sides of its border. Accepted are waves 1 to 110, difficulties 0 and
// 1, scores from 0 up, and times from the first second of 2000 to one day ahead, both ends
// included. The extreme 64-bit times are there because arithmetic on them, such as adding a day to
// INT64_MAX, would overflow. The 16 letters of the last case fill the name field and leave no room
// for its NUL.
TEST(RecordCheck, EachRowRuleRefusesItsRowWithItsReason) {
    const struct {
        const char* what;
        std::string name;
        int score;
        int wave;
        int difficulty;
        std::int64_t time;
        RowRefusal refusal;
    } cases[] = {
        {"a plain row", "Ann", 1000, 1, 0, NOW, RowRefusal::None},
        {"the last wave, a veteran", "Ann", 0, 110, 1, NOW, RowRefusal::None},
        {"a day ahead exactly", "Ann", 1000, 5, 0, NOW + DAY, RowRefusal::None},
        {"markup is made of name characters", "<b>Ann</b>", 1000, 5, 0, NOW, RowRefusal::None},
        {"wave 0", "Ann", 1000, 0, 0, NOW, RowRefusal::BadWave},
        {"wave 111", "Ann", 1000, 111, 0, NOW, RowRefusal::BadWave},
        {"difficulty 2", "Ann", 1000, 5, 2, NOW, RowRefusal::BadDifficulty},
        {"difficulty -1", "Ann", 1000, 5, -1, NOW, RowRefusal::BadDifficulty},
        {"a negative score", "Ann", -1, 5, 0, NOW, RowRefusal::NegativeScore},
        {"the most negative score", "Ann", INT_MIN, 5, 0, NOW, RowRefusal::NegativeScore},
        {"more than a day ahead", "Ann", 1000, 5, 0, NOW + DAY + 1, RowRefusal::FutureTime},
        {"the last time there is", "Ann", 1000, 5, 0, INT64_MAX, RowRefusal::FutureTime},
        {"the first second of 2000", "Ann", 1000, 5, 0, 946684800, RowRefusal::None},
        {"the last second of 1999", "Ann", 1000, 5, 0, 946684799, RowRefusal::EarlyTime},
        {"1971", "Ann", 1000, 5, 0, 365 * DAY, RowRefusal::EarlyTime},
        {"time 0", "Ann", 1000, 5, 0, 0, RowRefusal::EarlyTime},
        {"-2^62", "Ann", 1000, 5, 0, -(std::int64_t(1) << 62), RowRefusal::EarlyTime},
        {"the first time there is", "Ann", 1000, 5, 0, INT64_MIN, RowRefusal::EarlyTime},
        {"an empty name", "", 1000, 5, 0, NOW, RowRefusal::BadName},
        {"a grave accent", "A`nn", 1000, 5, 0, NOW, RowRefusal::BadName},
        {"a tilde", "~Ann", 1000, 5, 0, NOW, RowRefusal::BadName},
        {"a tab", "A\tnn", 1000, 5, 0, NOW, RowRefusal::BadName},
        {"a byte above ASCII", "Ren\xe9", 1000, 5, 0, NOW, RowRefusal::BadName},
        {"a name without its NUL", "ABCDEFGHIJKLMNOP", 1000, 5, 0, NOW, RowRefusal::BadName},
    };
    for (const auto& c : cases) {
        // A refusal must not depend on the signature: a bad field gives the same reason with and
        // without one. Signing decides only between Official and Unofficial, once the fields have
        // passed.
        for (bool bSigned : {true, false}) {
            GameRecord record(7, "FR");
            record.writeRow(3, c.name, c.score, c.wave, c.difficulty, c.time, bSigned);
            const CheckedRecord checked = check(record.bytes());
            // The row was written at index 3, so its verdict must be found there too, not at the
            // front of the list.
            const CheckedRow& row = checked.rows[3];
            const RowVerdict expected = c.refusal != RowRefusal::None ? RowVerdict::Refused
                                        : bSigned                    ? RowVerdict::Official
                                                                     : RowVerdict::Unofficial;
            EXPECT_EQ(row.verdict, expected) << c.what << (bSigned ? ", signed" : ", unsigned");
            EXPECT_EQ(row.refusal, c.refusal) << c.what << (bSigned ? ", signed" : ", unsigned");
        }
    }
}

TEST(RecordCheck, ATagThatIsNotTheDigestOfItsRowIsForged) {
    GameRecord record(7, "FR");
    // The row is signed here with 500000 points; the change that follows leaves the tag as it was,
    // so tag and row no longer agree.
    record.enter("Ann", 500000, 50, 1, true);
    // The score raised after the game signed the row.
    record.data.highscores[0].score = 900000;
    EXPECT_EQ(check(record.bytes()).rows[0].refusal, RowRefusal::ForgedTag);

    GameRecord honest(7, "FR");
    honest.enter("Ann", 500000, 50, 1, true);
    // The same bytes are forged under one key and official under the other, so a server whose key
    // differs from the game's refuses every signed row.
    EXPECT_EQ(check(honest.bytes(), 12345).rows[0].refusal, RowRefusal::ForgedTag) << "another server's key";
    EXPECT_EQ(check(honest.bytes()).rows[0].verdict, RowVerdict::Official);
    // A forged tag is reported as forged even when the fields are bad too.
    GameRecord both(7, "FR");
    // The grave accent alone would give BadName and wave 200 alone BadWave. A row carries a single
    // reason, so this pins the order: the tag is judged before the fields.
    both.writeRow(0, "A`nn", 1000, 200, 0, NOW, true, 999);
    EXPECT_EQ(check(both.bytes()).rows[0].refusal, RowRefusal::ForgedTag);
}

TEST(RecordCheck, ARecordOfAnotherSizeGameOrVersionHasNoRows) {
    GameRecord record(7, "DE");
    record.enter("Ann", 500000, 50, 1, true);
    const std::string bytes = record.bytes();
    struct Case {
        const char* what;
        std::string bytes;
        RecordFault fault;
    };
    std::string otherGame = bytes;
    // Seven bytes change the last letter and leave the rest of the field, its NUL included, as it
    // was.
    std::memcpy(otherGame.data(), "Tovmirb", 7);
    std::string longerName = bytes;
    // Nine bytes are the eight letters and their NUL. The text begins with the game's real name,
    // so comparing a prefix would wrongly accept it.
    std::memcpy(longerName.data(), "Tovmira2", 9);
    std::string otherVersion = bytes;
    std::memcpy(otherVersion.data() + 32, "2.91", 5);
    std::string noNul = bytes;
    // Fills the whole 16-byte version field at offset 32, so the text has no end inside it and the
    // check must not read on into the bytes that follow.
    std::memset(noNul.data() + 32, 'x', 16);
    std::string trailing = bytes;
    trailing[32 + 6] = 'z'; // after the version's NUL: not part of the text
    const Case cases[] = {
        {"empty", "", RecordFault::WrongSize},
        {"863 bytes", bytes.substr(0, 863), RecordFault::WrongSize},
        {"865 bytes", bytes + "x", RecordFault::WrongSize},
        {"another game", otherGame, RecordFault::WrongGame},
        {"a longer game name", longerName, RecordFault::WrongGame},
        {"another version", otherVersion, RecordFault::WrongVersion},
        {"a version without its NUL", noNul, RecordFault::WrongVersion},
        {"bytes after the version's NUL", trailing, RecordFault::None},
    };
    for (const Case& c : cases) {
        const CheckedRecord checked = check(c.bytes);
        EXPECT_EQ(checked.fault, c.fault) << c.what;
        // With a fault the row list is empty, so a caller has to look at the fault before indexing
        // a row.
        EXPECT_EQ(checked.rows.size(), c.fault == RecordFault::None ? 10u : 0u) << c.what;
    }
}

TEST(RecordCheck, ACountryOutsideTheGamesTableReadsAsNone) {
    // Besides an unknown code, the list has a known one in lower case, which shows that the match
    // is exact, and two control bytes. All of them become "--", the code the game uses for no
    // country, so raw bytes from the record do not get through.
    for (const char* code : {"DE", "--", "XX", "de", "\x01\x02"}) {
        GameRecord record(7, code);
        const std::string expected = std::string(code) == "DE" ? "DE" : "--";
        EXPECT_EQ(check(record.bytes()).country, expected) << code;
    }
}
