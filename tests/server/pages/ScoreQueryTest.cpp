// The parameters of the score table and its API, good and bad, as a table
// of requests; and the cursors that carry a page's place in its links.
#include "server/pages/ScoreQuery.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

namespace {

// Cursors are written and read under this one key throughout the file. Decoding under another key
// still yields a place, but with a different install id, so a case must use the same key both
// ways.
const ScoreQueries::CursorKey KEY{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};

// Keeps an entry that comes twice in the list. The row that gives period twice needs this: with
// either value alone, week or all, it would be accepted.
ScoreQueries::Parameters params(std::initializer_list<std::pair<const std::string, std::string>> list) {
    return ScoreQueries::Parameters(list);
}

TEST(ScoreQuery, EachParameterIsReadOrRefusedByName) {
    // The fields stand in the order score, wave, time, install id, name, which is also the order
    // of the dotted text inside a cursor.
    BoardPosition p{123456, 42, 1766620800, 77, "ANNA"};
    const std::string cursor = ScoreQueries::encodeCursor(p, KEY);
    // Where two parameters exclude each other, one of them takes the blame: after with before
    // names before, and after with around names around. The cursor rows use a real cursor made
    // above, so what gets refused there is the combination and not the text.
    const struct {
        const char* what;
        ScoreQueries::Parameters parameters;
        const char* refused; // empty: accepted
    } cases[] = {
        {"nothing: all time, the world, both difficulties", params({}), ""},
        {"period all", params({{"period", "all"}}), ""},
        {"period month", params({{"period", "month"}}), ""},
        {"period week", params({{"period", "week"}}), ""},
        {"period of another name", params({{"period", "year"}}), "period"},
        {"period in capitals", params({{"period", "WEEK"}}), "period"},
        {"country code", params({{"country", "DE"}}), ""},
        {"country code in lower case", params({{"country", "de"}}), ""},
        {"no country", params({{"country", "--"}}), ""},
        {"country outside the game's list, well formed", params({{"country", "ZZ"}}), ""},
        {"country of three letters", params({{"country", "DEU"}}), "country"},
        {"country of digits", params({{"country", "49"}}), "country"},
        {"country with markup", params({{"country", "<b"}}), "country"},
        {"difficulty rookie", params({{"difficulty", "0"}}), ""},
        {"difficulty veteran", params({{"difficulty", "1"}}), ""},
        {"difficulty out of range", params({{"difficulty", "2"}}), "difficulty"},
        {"difficulty not a number", params({{"difficulty", "hard"}}), "difficulty"},
        {"empty values are absent", params({{"difficulty", ""}, {"country", ""}, {"period", ""}}), ""},
        {"a name", params({{"name", "ANNA"}}), ""},
        {"a name with markup is a name", params({{"name", "<script>"}}), ""},
        {"a name with a control code", params({{"name", "A\tB"}}), "name"},
        {"a name longer than any", params({{"name", std::string(65, 'x')}}), "name"},
        {"around a player", params({{"around", "ANNA"}}), ""},
        {"around a name longer than any", params({{"around", std::string(65, 'x')}}), "around"},
        {"the next page", params({{"after", cursor}}), ""},
        {"the previous page", params({{"before", cursor}}), ""},
        {"a cursor that is no cursor", params({{"after", "%%%"}}), "after"},
        {"a cursor of the wrong shape", params({{"before", ScoreQueries::encodeCursor(p, KEY).substr(0, 6)}}), "before"},
        {"both cursors", params({{"after", cursor}, {"before", cursor}}), "before"},
        {"a cursor and a place", params({{"after", cursor}, {"around", "ANNA"}}), "around"},
        {"a language", params({{"lang", "it"}}), ""},
        {"a language the pages lack", params({{"lang", "nl"}}), "lang"},
        {"a parameter given twice", params({{"period", "week"}, {"period", "all"}}), "period"},
        {"other parameters are left alone", params({{"utm_source", "x"}}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QueryParse r = ScoreQueries::parse(c.parameters, KEY);
        EXPECT_EQ(r.badParameter, c.refused);
        // A query is handed over exactly when no parameter was refused, so a caller may test
        // either one, and a bad parameter never leaves a half-read query behind.
        EXPECT_EQ(r.query.has_value(), std::string(c.refused).empty());
    }
}

TEST(ScoreQuery, TheBoardFollowsThePeriodInUtcWithMondayWeeks) {
    const struct {
        std::int64_t now;
        const char* month;
        // A week is named by the date of its Monday, even when that lies in another month or year.
        // Time 0 is a Thursday, so its week starts three days earlier, on 29 December 1969, and
        // the day count has to work below zero.
        const char* week;
    } cases[] = {
        {1766620800, "M2025-12", "W2025-12-22"}, // Thursday 25 December 2025, 00:00
        {1766361600, "M2025-12", "W2025-12-22"}, // Monday 22 December 2025, 00:00
        {1766361599, "M2025-12", "W2025-12-15"}, // the Sunday before, 23:59:59
        {1767225600, "M2026-01", "W2025-12-29"}, // 1 January 2026: the week began in December
        {0, "M1970-01", "W1969-12-29"},
        // Times no calendar holds (a row kept before dates were checked)
        // have a period of their own, with no overflow on the way.
        {std::numeric_limits<std::int64_t>::min(), "M-", "W-"},
        {std::numeric_limits<std::int64_t>::max(), "M-", "W-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        // A fresh query has no period set, which means all time. Its board is called "all"
        // whatever the time is, even at the two limits of the 64-bit range.
        ScoreQuery q;
        EXPECT_EQ(q.board(c.now).period, "all");
        q.period = Period::MONTH;
        EXPECT_EQ(q.board(c.now).period, c.month);
        q.period = Period::WEEK;
        EXPECT_EQ(q.board(c.now).period, c.week);
    }
    // The country comes in as fr and goes into the board key as FR, so both spellings lead to one
    // board. Taking the query out without a check relies on both parameters being valid.
    ScoreQuery q = *ScoreQueries::parse(params({{"country", "fr"}, {"difficulty", "1"}}), KEY).query;
    // Any time would do here, as the query has no period and the country and difficulty do not
    // depend on it.
    const BoardKey key = q.board(0);
    EXPECT_EQ(key.country, "FR");
    EXPECT_EQ(key.difficulty, 1);
}

TEST(ScoreQuery, ACursorCarriesItsPlaceThroughALink) {
    // The first two rows hold the ends of the ranges: score 0 and the largest int, wave 1 and wave
    // 110, install id 0 and the largest 32-bit number. A time may be negative, and a name may be
    // empty or hold bytes outside ASCII.
    const BoardPosition cases[] = {
        {0, 1, 0, 0, ""},
        {2147483647, 110, -1, 4294967295u, "Mystery Player"},
        {5, 7, 1766620800, 12, "a.b.c"}, // dots in the name stay in the name
        {5, 7, 1766620800, 12, "\xC3\xA9l\xC3\xA8ve"},
    };
    for (const BoardPosition& p : cases) {
        const std::string text = ScoreQueries::encodeCursor(p, KEY);
        // Letters, digits, minus and underscore need no escaping in a link, and there is no
        // padding sign at the end.
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        const auto back = ScoreQueries::decodeCursor(text, KEY);
        // This has to stop the test on failure, because the lines below read through the optional.
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(back->score, p.score);
        EXPECT_EQ(back->wave, p.wave);
        EXPECT_EQ(back->time, p.time);
        EXPECT_EQ(back->installId, p.installId);
        EXPECT_EQ(back->name, p.name);
    }
    // Values no row can hold are no cursor.
    EXPECT_FALSE(ScoreQueries::decodeCursor(ScoreQueries::encodeCursor({-1, 1, 0, 0, "x"}, KEY), KEY));
    // Waves 1 and 110 were accepted above, so 111 here and 0 on the next line are the nearest
    // values outside the range.
    EXPECT_FALSE(ScoreQueries::decodeCursor(ScoreQueries::encodeCursor({1, 111, 0, 0, "x"}, KEY), KEY));
    EXPECT_FALSE(ScoreQueries::decodeCursor(ScoreQueries::encodeCursor({1, 0, 0, 0, "x"}, KEY), KEY));
    EXPECT_FALSE(ScoreQueries::decodeCursor("", KEY));
}

// The text a cursor carries, as anyone who reads a link can read it.
std::string plainText(const std::string& cursor) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : cursor) {
        // Older bits may run off the top of the number without harm, because fewer than eight of
        // them are still unread. For "NT", 13 and 19 make 851 with 12 bits waiting; shifted right
        // by 4 that is 53, the character 5.
        bits = (bits << 6) | unsigned(alphabet.find(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    // Up to six bits may be left over at the end. They are the filling of the last character and
    // not part of the text.
    return out;
}

TEST(ScoreQuery, ACursorHidesItsInstallId) {
    // Gathers the hidden field of five installs with two names each. Ten different values at the
    // end mean that the name changes the field too, so entries of one install cannot be matched by
    // it.
    std::set<std::string> hidden;
    for (std::uint32_t install : {0u, 1u, 77u, 65536u, 4294967295u})
        for (const char* name : {"ANNA", "BOB"}) {
            const std::string cursor = ScoreQueries::encodeCursor({123456, 42, 1766620800, install, name}, KEY);
            const std::string text = plainText(cursor);
            const std::string prefix = "123456.42.1766620800.";
            // Score, wave and time stay readable. A mismatch ends the test here, before the prefix
            // length is used to cut the text.
            ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
            // The last dot ends the field, which works because neither name has a dot in it.
            const std::string field = text.substr(prefix.size(), text.rfind('.') - prefix.size());
            EXPECT_NE(field, std::to_string(install)) << "install " << install << " in plain sight";
            hidden.insert(field);
            EXPECT_EQ(ScoreQueries::decodeCursor(cursor, KEY)->installId, install);
        }
    EXPECT_EQ(hidden.size(), 10u) << "one install's entries carry unrelated values";

    // Under another store's key a cursor is still a place, with another install.
    ScoreQueries::CursorKey other = KEY;
    // One changed bit, 3 becoming 2 in the first element, is enough to make it another key.
    other[0] ^= 1;
    const auto elsewhere =
        ScoreQueries::decodeCursor(ScoreQueries::encodeCursor({123456, 42, 1766620800, 77, "ANNA"}, KEY), other);
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->score, 123456);
    EXPECT_NE(elsewhere->installId, 77u);
}

TEST(ScoreQuery, AForgedCursorIsRefusedOrOnlyAPlace) {
    // The plain text of a genuine cursor, from which the cases below build altered ones by
    // changing a part and encoding the result again.
    const std::string good = plainText(ScoreQueries::encodeCursor({5000, 9, 1766620800, 31, "ANNA"}, KEY));
    // The reverse of plainText, so a case can be written as readable fields and still arrive in
    // the cursor alphabet.
    auto encode = [](const std::string& text) {
        const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        std::string out;
        unsigned bits = 0;
        int count = 0;
        // The byte must be unsigned: a negative char would be widened with ones and overwrite the
        // bits already waiting.
        for (unsigned char c : text) {
            bits = (bits << 8) | c;
            count += 8;
            while (count >= 6) {
                count -= 6;
                out += alphabet[(bits >> count) & 63];
            }
        }
        // Two or four bits may remain, and zeros on the right fill them up to six. The single byte
        // 5 is 00110101: its first six bits give N, and the remaining 01 becomes 010000, which
        // gives Q.
        if (count > 0)
            out += alphabet[(bits << (6 - count)) & 63];
        return out;
    };
    // In the second case the text ends in .ANNA, five characters, so the sixth from the end is the
    // last digit of the hidden field. It becomes 1, or 2 if it was 1 already, so it differs in
    // either case. The case past 32 bits is one more than the largest install id.
    const struct {
        const char* what;
        std::string cursor;
        bool bPlace; // decodes to a place (score 5000, wave 9) rather than refused
    } cases[] = {
        {"the install id in the clear", encode("5000.9.1766620800.31.ANNA"), true},
        {"the hidden field changed", encode(good.substr(0, good.size() - 6) + (good[good.size() - 6] == '1' ? "2" : "1") + ".ANNA"), true},
        {"another name under the same hidden field",
         encode(good.substr(0, good.rfind('.')) + ".BOB"), true},
        {"a hidden field past 32 bits", encode("5000.9.1766620800.4294967296.ANNA"), false},
        {"a negative hidden field", encode("5000.9.1766620800.-1.ANNA"), false},
        {"a field missing", encode("5000.9.1766620800.ANNA"), false},
        {"not the cursor alphabet", "AB+/", false},
        {"too long", std::string(201, 'A'), false},
    };
    for (const auto& c : cases) {
        const auto place = ScoreQueries::decodeCursor(c.cursor, KEY);
        EXPECT_EQ(place.has_value(), c.bPlace) << c.what;
        // The check before this does not stop the loop, so a refused cursor must be kept away from
        // the reads below.
        if (place && c.bPlace) {
            EXPECT_EQ(place->score, 5000) << c.what;
            EXPECT_EQ(place->wave, 9) << c.what;
        }
    }
}

} // namespace
