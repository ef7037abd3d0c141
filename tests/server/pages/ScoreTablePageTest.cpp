// The table page and the API over the real SQLite store: the dates they
// show for rows of any time a store may hold (stores from before rows had
// to be dated from 2000 on kept any), and what they make of forged cursors.
#include "server/pages/ScoreQuery.h"
#include "server/pages/ScoreTablePage.h"
#include "server/pages/ScoresApi.h"
#include "server/store/SqliteStore.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>

namespace {

// Uploads, pages and the API take this as the present, so no result depends on the day the tests
// run.
constexpr std::int64_t NOW = 1766620800; // Thursday 25 December 2025, 00:00 UTC

// Rows go in through add, and page and api then answer from the same store without a server or a
// socket between. A cursor for these answers has to be made with this store's own key.
class ScoreTablePageTest : public testing::Test {
protected:
    void SetUp() override { store = std::make_unique<SqliteStore>(testsupport::scratchFolder("table").string(), 2); }

    // Stores one upload holding one row, handing it straight to the store, so a row can carry a
    // time as extreme as INT64_MIN. The upload itself is dated NOW whatever the row's time is.
    void add(std::uint32_t install, const std::string& name, int score, std::int64_t time) {
        Upload u;
        u.installId = install;
        u.country = "DE";
        u.time = NOW;
        u.clientNetwork = "127.0.0.0/24";
        StoredRow row;
        // Rows get different identities as long as the installs stay below 256, since one byte of
        // the number is kept: 1 and 257 would share theirs.
        row.identity.fill(static_cast<std::uint8_t>(install));
        row.name = name;
        row.score = score;
        row.wave = 10;
        row.time = time;
        row.bOfficial = true;
        u.rows.push_back(row);
        store->storeUpload(u);
    }

    // Adds the language itself, so the texts come in English and a test should not pass a lang of
    // its own. The API helper below sends none.
    HttpReply page(ScoreQueries::Parameters params) {
        PageRequest request;
        params.emplace("lang", "en");
        request.params = std::move(params);
        return ScoreTablePage::answer(request, *store, NOW);
    }
    HttpReply api(ScoreQueries::Parameters params) {
        PageRequest request;
        request.params = std::move(params);
        return ScoresApi::scores(request, *store, NOW);
    }

    std::unique_ptr<SqliteStore> store;
};

TEST_F(ScoreTablePageTest, EveryRowTimeShowsAsADateOrADash) {
    const struct {
        std::int64_t time;
        const char* iso;
    } cases[] = {
        {NOW, "2025-12-25T00:00:00Z"},
        {0, "1970-01-01T00:00:00Z"},
        {365 * 86400, "1971-01-01T00:00:00Z"},
        {946684799, "1999-12-31T23:59:59Z"},
        {-(std::int64_t(1) << 62), "-"},
        {INT64_MIN, "-"},
        {INT64_MAX, "-"},
    };
    // Scores fall by one from row to row, 1000 down to 994, so the board lists the rows in the
    // order of the cases and the loop below can compare them by index.
    int score = 1000;
    std::uint32_t install = 1;
    for (const auto& c : cases) {
        add(install, "P" + std::to_string(install), score--, c.time);
        ++install;
    }
    const HttpReply reply = page({});
    ASSERT_EQ(reply.status, 200);
    std::vector<std::pair<std::string, std::string>> shown;
    // Captures both forms of a date: the one in the attribute, meant for programs, and the text a
    // reader sees.
    const std::regex when(R"re(<time class="when" datetime="([^"]*)">([^<]*)</time>)re");
    for (auto it = std::sregex_iterator(reply.body.begin(), reply.body.end(), when); it != std::sregex_iterator();
         ++it)
        shown.emplace_back((*it)[1], (*it)[2]);
    // Each row must show exactly one time. With another count, the index into the cases would be
    // wrong or out of range.
    ASSERT_EQ(shown.size(), std::size(cases));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].first, cases[i].iso) << i;
        const std::string iso = cases[i].iso;
        // The layout of the readable date is left open and just the year is checked. For 946684799
        // it must still be 1999, one second before the year changes in UTC.
        if (iso == "-")
            EXPECT_EQ(shown[i].second, "-") << i;
        else
            EXPECT_NE(shown[i].second.find(iso.substr(0, 4)), std::string::npos) << shown[i].second;
    }
}

TEST_F(ScoreTablePageTest, AForgedCursorGets400OrAPageOfTheBoard) {
    for (int i = 0; i < 5; ++i)
        add(std::uint32_t(10 + i), "P" + std::to_string(i), 5000 - i * 10, NOW - 100);
    // This must match the row that the loop stored for i = 2: score 5000 - 20, install 10 + 2, and
    // the wave 10 that add gives.
    const std::string real = ScoreQueries::encodeCursor({4980, 10, NOW - 100, 12, "P2"}, store->cursorKey());
    // A cursor is a position to compare with, not a row to look up, so Nobody's 99 points, below
    // all five entries, get 200 as well. The cut cursor has five characters, which hold three
    // whole bytes, 498, and so lacks most of its fields.
    const struct {
        const char* what;
        std::string cursor;
        int status;
    } cases[] = {
        {"a cursor of the page", real, 200},
        {"a cursor whose install id is guessed in the clear", "NDk4MC4xMC4xNzY2NjIwNzAwLjEyLlAy", 200},
        {"a cut cursor", real.substr(0, 5), 400},
        {"not the alphabet", "%2B%2F", 400},
        {"a cursor of an entry no board holds", ScoreQueries::encodeCursor({99, 1, 0, 7, "Nobody"}, store->cursorKey()), 200},
    };
    for (const auto& c : cases) {
        for (const char* side : {"after", "before"}) {
            const HttpReply fromPage = page({{side, c.cursor}});
            const HttpReply fromApi = api({{side, c.cursor}});
            EXPECT_EQ(fromPage.status, c.status) << c.what << ", " << side;
            EXPECT_EQ(fromApi.status, c.status) << c.what << ", " << side;
        }
    }
    // The store keeps its key: a cursor of the page is good after a restart.
    const std::filesystem::path folder = testsupport::scratchFolder("restart");
    // Declared outside the block so that it outlives the first store, which must be closed before
    // the folder is opened again.
    ScoreQueries::CursorKey first;
    {
        SqliteStore before(folder.string(), 1);
        first = before.cursorKey();
    }
    EXPECT_EQ(SqliteStore(folder.string(), 1).cursorKey(), first);
    EXPECT_NE(first, store->cursorKey()) << "each store draws its own";

    // The page after the real cursor holds the entries after P2, and no others.
    const HttpReply next = api({{"after", real}});
    // The cursor's own entry is left out, or it would appear on two pages in a row. The quotes in
    // the search keep a chance P2 inside a cursor's text from counting as the name.
    EXPECT_EQ(next.body.find("\"P2\""), std::string::npos) << next.body;
    EXPECT_NE(next.body.find("\"P3\""), std::string::npos) << next.body;
    EXPECT_NE(next.body.find("\"P4\""), std::string::npos) << next.body;
    EXPECT_EQ(next.body.find("\"P1\""), std::string::npos) << next.body;
}

} // namespace
