// The ranked boards as the real SQLite store keeps them: which rows a table
// holds, their order and ranks, the periods, pages that stay right while
// rows arrive, a player's place, and the same boards made again from the
// rows when the store opens again.
#include "server/store/SqliteStore.h"
#include "server/store/RankedList.h"
#include "server/pages/ScoreQuery.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <tuple>

namespace {

// Thursday 25 December 2025, 00:00 UTC.
constexpr std::int64_t THURSDAY = 1766620800;
constexpr std::int64_t DAY = 86400;

struct Row {
    std::uint32_t install;
    std::string country;
    std::string name;
    int score;
    int wave;
    int difficulty;
    std::int64_t time;
    bool bOfficial = true;
};

class Boards : public testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::scratchFolder("boards");
        store = std::make_unique<SqliteStore>(folder.string(), 2);
    }

    // The rows, perUpload of them an upload (a game's record holds several):
    // each upload's install and country are those of its first row.
    void add(const std::vector<Row>& rows, std::size_t perUpload = 1) {
        for (std::size_t at = 0; at < rows.size(); at += perUpload) {
            Upload u;
            u.installId = rows[at].install;
            u.country = rows[at].country;
            u.time = THURSDAY;
            u.clientNetwork = "127.0.0.0/24";
            for (std::size_t i = at; i < std::min(rows.size(), at + perUpload); ++i) {
                const Row& r = rows[i];
                StoredRow s;
                // Each row its own identity, as each signed row has its own tag.
                ++identity;
                for (size_t k = 0; k < s.identity.size(); ++k)
                    s.identity[k] = static_cast<std::uint8_t>(identity >> (8 * (k % 4)));
                s.name = r.name;
                s.score = r.score;
                s.wave = r.wave;
                s.difficulty = r.difficulty;
                s.time = r.time;
                s.bOfficial = r.bOfficial;
                u.rows.push_back(s);
            }
            store->storeUpload(u);
        }
    }

    // Every entry of a board, walked page by page as a reader does.
    std::vector<BoardEntry> walk(const BoardKey& board, int limit) {
        std::vector<BoardEntry> all;
        std::optional<BoardPosition> after;
        for (;;) {
            BoardPage page = store->boardPage(board, after, std::nullopt, limit);
            all.insert(all.end(), page.entries.begin(), page.entries.end());
            if (!page.bMoreAfter)
                return all;
            after = page.entries.back().position;
        }
    }

    static std::vector<std::string> names(const std::vector<BoardEntry>& entries) {
        std::vector<std::string> out;
        for (const BoardEntry& e : entries)
            out.push_back(e.position.name);
        return out;
    }

    std::filesystem::path folder;
    std::unique_ptr<SqliteStore> store;
    std::uint32_t identity = 0;
};

BoardKey board(std::string period = "all", std::string country = "*", int difficulty = -1) {
    return BoardKey{std::move(period), std::move(country), difficulty};
}

// A board worked out here from the rows, in its plain order: (-score,
// -wave, time, install, name) of each install's and name's best row.
using Expected = std::tuple<int, int, std::int64_t, std::uint32_t, std::string>;
std::vector<Expected> plainOrder(const std::vector<Row>& rows, const BoardKey& key) {
    std::map<std::pair<std::uint32_t, std::string>, std::tuple<int, int, std::int64_t>> best;
    for (const Row& r : rows) {
        if (!r.bOfficial || (key.country != "*" && r.country != key.country) ||
            (key.difficulty >= 0 && r.difficulty != key.difficulty) ||
            (key.period[0] == 'M' && ScoreQueries::monthOf(r.time) != key.period) ||
            (key.period[0] == 'W' && ScoreQueries::weekOf(r.time) != key.period))
            continue;
        const auto sortKey = std::make_tuple(-r.score, -r.wave, r.time);
        auto [it, bNew] = best.emplace(std::make_pair(r.install, r.name), sortKey);
        if (!bNew && sortKey < it->second)
            it->second = sortKey;
    }
    std::vector<Expected> expected;
    for (const auto& [who, k] : best)
        expected.emplace_back(std::get<0>(k), std::get<1>(k), std::get<2>(k), who.first, who.second);
    std::sort(expected.begin(), expected.end());
    return expected;
}

TEST_F(Boards, ATableHoldsTheBestOfficialRowOfEachInstallAndName) {
    add({
        {1, "DE", "Ann", 500, 5, 0, THURSDAY},
        {1, "DE", "Ann", 900, 9, 0, THURSDAY + 1},  // Ann's best
        {1, "DE", "Ann", 700, 7, 0, THURSDAY + 2},  // worse: Ann keeps 900
        {1, "DE", "Bob", 600, 6, 0, THURSDAY},      // another name of the same install
        {2, "FR", "Ann", 800, 8, 1, THURSDAY},      // the same name on another install
        {3, "IT", "Eve", 9999, 110, 0, THURSDAY, false}, // cheats allowed: in no table
    });
    const std::vector<BoardEntry> all = walk(board(), 50);
    ASSERT_EQ(names(all), (std::vector<std::string>{"Ann", "Ann", "Bob"}));
    EXPECT_EQ(all[0].position.score, 900);
    EXPECT_EQ(all[0].position.installId, 1u);
    EXPECT_EQ(all[1].position.installId, 2u);
    EXPECT_EQ(store->boardSize(board()), 3);
    // The filters: a country, a difficulty, both.
    EXPECT_EQ(names(walk(board("all", "FR"), 50)), (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(names(walk(board("all", "*", 1), 50)), (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(walk(board("all", "*", 1), 50)[0].position.installId, 2u);
    EXPECT_EQ(store->boardSize(board("all", "DE", 0)), 2);
    EXPECT_EQ(store->boardSize(board("all", "IT")), 0);
}

TEST_F(Boards, TiesGoToTheHigherWaveThenTheEarlierGameThenTheLowerInstall) {
    add({
        {4, "DE", "Dee", 1000, 20, 0, THURSDAY + 10},
        {3, "DE", "Cid", 1000, 20, 0, THURSDAY + 10},
        {2, "DE", "Bea", 1000, 20, 0, THURSDAY + 5},
        {1, "DE", "Abe", 1000, 10, 0, THURSDAY},
        {5, "DE", "Top", 2000, 1, 0, THURSDAY + 99},
    });
    const std::vector<BoardEntry> all = walk(board(), 2);
    EXPECT_EQ(names(all), (std::vector<std::string>{"Top", "Bea", "Cid", "Dee", "Abe"}));
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].rank, std::int64_t(i) + 1) << all[i].position.name;
}

TEST_F(Boards, PeriodsAreTakenFromTheRowsOwnTimeInUtcWithMondayWeeks) {
    const std::int64_t monday = THURSDAY - 3 * DAY; // 22 December 2025
    add({
        {1, "DE", "SundayNight", 100, 1, 0, monday - 1},
        {2, "DE", "MondayMorning", 100, 1, 0, monday},
        {3, "DE", "NewYear", 100, 1, 0, THURSDAY + 7 * DAY}, // 1 January 2026, a Thursday
        {4, "DE", "November", 100, 1, 0, THURSDAY - 30 * DAY},
    });
    EXPECT_EQ(names(walk(board(ScoreQueries::weekOf(THURSDAY)), 50)), (std::vector<std::string>{"MondayMorning"}));
    EXPECT_EQ(names(walk(board("W2025-12-15"), 50)), (std::vector<std::string>{"SundayNight"}));
    EXPECT_EQ(names(walk(board(ScoreQueries::weekOf(THURSDAY + 7 * DAY)), 50)), (std::vector<std::string>{"NewYear"}));
    EXPECT_EQ(store->boardSize(board(ScoreQueries::monthOf(THURSDAY))), 2);
    EXPECT_EQ(store->boardSize(board("M2026-01")), 1);
    EXPECT_EQ(store->boardSize(board("M2025-11")), 1);
    EXPECT_EQ(store->boardSize(board()), 4) << "nothing leaves the all-time table";
}

// Many rows, many of them on equal scores: the ranks of every page are the
// places of a plain sort of the rows, in every board.
TEST_F(Boards, RanksAreThePlacesOfThePlainOrderOnEveryBoard) {
    std::mt19937 random(7);
    std::vector<Row> rows;
    const char* const countries[] = {"DE", "FR", "--"};
    for (std::uint32_t i = 0; i < 400; ++i)
        rows.push_back({1 + i % 150, countries[i % 3], "P" + std::to_string(i % 7), int(random() % 40) * 1000,
                        int(1 + random() % 110), int(i % 2), THURSDAY - std::int64_t(random() % 40) * DAY});
    add(rows);
    for (const BoardKey& key : {board(), board("all", "DE"), board("all", "*", 1), board(ScoreQueries::monthOf(THURSDAY), "FR", 0)}) {
        SCOPED_TRACE(key.period + " " + key.country + " " + std::to_string(key.difficulty));
        const std::vector<Expected> expected = plainOrder(rows, key);
        const std::vector<BoardEntry> all = walk(key, 17);
        ASSERT_EQ(all.size(), expected.size());
        EXPECT_EQ(store->boardSize(key), std::int64_t(expected.size()));
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].rank, std::int64_t(i) + 1);
            EXPECT_EQ(all[i].position.score, -std::get<0>(expected[i]));
            EXPECT_EQ(all[i].position.installId, std::get<3>(expected[i]));
            EXPECT_EQ(all[i].position.name, std::get<4>(expected[i]));
        }
    }
}

// A reader holds the first page while rows arrive above it, below it and
// into the middle of it: the next page goes on from the last entry they
// saw, and back from there returns to the entries before it.
TEST_F(Boards, ACursorStaysRightWhileRowsArrive) {
    std::vector<Row> rows;
    for (std::uint32_t i = 0; i < 20; ++i)
        rows.push_back({i + 1, "DE", "R" + std::to_string(i), 1000 - int(i) * 10, 5, 0, THURSDAY});
    add(rows);
    const BoardPage first = store->boardPage(board(), std::nullopt, std::nullopt, 5);
    ASSERT_EQ(names(first.entries), (std::vector<std::string>{"R0", "R1", "R2", "R3", "R4"}));
    add({{100, "DE", "Above", 5000, 5, 0, THURSDAY},
         {101, "DE", "Between", 975, 5, 0, THURSDAY},   // between R2 and R3, on the page already read
         {102, "DE", "Next", 955, 5, 0, THURSDAY},      // just after R4
         {5, "DE", "R4", 1500, 5, 0, THURSDAY + 1}});   // R4 improves and leaves its place
    const BoardPage second = store->boardPage(board(), first.entries.back().position, std::nullopt, 5);
    EXPECT_EQ(names(second.entries), (std::vector<std::string>{"Next", "R5", "R6", "R7", "R8"}));
    EXPECT_EQ(second.entries.front().rank, 8) << "ranks are today's: three entries came in above";
    EXPECT_TRUE(second.bMoreBefore);
    EXPECT_TRUE(second.bMoreAfter);
    const BoardPage back = store->boardPage(board(), std::nullopt, second.entries.front().position, 5);
    EXPECT_EQ(names(back.entries), (std::vector<std::string>{"R0", "R1", "R2", "Between", "R3"}))
        << "the five entries just before the second page";
    EXPECT_EQ(back.entries.front().rank, 3);
    EXPECT_TRUE(back.bMoreBefore);
    // Past the end: an empty page that knows there is a board before it.
    const std::vector<BoardEntry> all = walk(board(), 50);
    const BoardPage past = store->boardPage(board(), all.back().position, std::nullopt, 5);
    EXPECT_TRUE(past.entries.empty());
    EXPECT_FALSE(past.bMoreAfter);
}

TEST_F(Boards, APlayersPlaceOpensThePageAboutTheirBestEntry) {
    std::vector<Row> rows;
    for (std::uint32_t i = 0; i < 30; ++i)
        rows.push_back({i + 1, "DE", "N" + std::to_string(i), 3000 - int(i) * 10, 5, 0, THURSDAY});
    rows.push_back({7, "DE", "N6", 1, 1, 0, THURSDAY}); // a worse row of the same player
    add(rows);
    BoardPosition found;
    auto middle = store->boardAround(board(), "n15", 5, found);
    ASSERT_TRUE(middle);
    EXPECT_EQ(found.name, "N15") << "the name is found whatever its letters' case";
    EXPECT_EQ(names(middle->entries), (std::vector<std::string>{"N13", "N14", "N15", "N16", "N17"}));
    EXPECT_EQ(middle->entries.front().rank, 14);
    auto start = store->boardAround(board(), "N1", 5, found);
    ASSERT_TRUE(start);
    EXPECT_EQ(names(start->entries), (std::vector<std::string>{"N0", "N1", "N2", "N3", "N4"}));
    EXPECT_FALSE(start->bMoreBefore);
    auto end = store->boardAround(board(), "N29", 5, found);
    ASSERT_TRUE(end);
    EXPECT_EQ(names(end->entries), (std::vector<std::string>{"N25", "N26", "N27", "N28", "N29"}));
    EXPECT_FALSE(end->bMoreAfter);
    EXPECT_FALSE(store->boardAround(board(), "Nobody", 5, found));
    const BoardPage named = store->boardNamed(board(), "n6", 5);
    ASSERT_EQ(named.entries.size(), 1u) << "one entry per install and name";
    EXPECT_EQ(named.entries[0].rank, 7);
}

// Boards larger than one block of the index, with entries that move up
// across blocks as their players better them: the boards the store makes
// from its rows when it opens again are the ones it kept up to date row by
// row, and both are the plain order of the rows.
TEST_F(Boards, TheBoardsMadeAgainOnOpeningAreTheOnesKeptRowByRow) {
    std::mt19937 random(11);
    std::vector<Row> rows;
    for (std::uint32_t i = 0; i < 6000; ++i)
        rows.push_back({1 + std::uint32_t(random() % 400), i % 2 ? "DE" : "FR",
                        "Q" + std::to_string(random() % 10), int(random() % 5000) * 10,
                        int(1 + random() % 110), int(i % 2), THURSDAY - std::int64_t(random() % 3) * DAY});
    // Ten rows an upload, each upload's rows of one install and country.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].install = rows[i - i % 10].install;
        rows[i].country = rows[i - i % 10].country;
    }
    add(rows, 10);
    const std::vector<BoardKey> keys = {board(), board("all", "FR"), board("all", "*", 0),
                                        board(ScoreQueries::weekOf(THURSDAY), "DE", 1)};
    std::vector<std::vector<BoardEntry>> kept;
    for (const BoardKey& key : keys)
        kept.push_back(walk(key, 50));
    ASSERT_GT(kept[0].size(), 2 * RankedList::BLOCK);
    store.reset();
    store = std::make_unique<SqliteStore>(folder.string(), 2);
    for (size_t k = 0; k < keys.size(); ++k) {
        SCOPED_TRACE(keys[k].period + " " + keys[k].country + " " + std::to_string(keys[k].difficulty));
        const std::vector<Expected> expected = plainOrder(rows, keys[k]);
        const std::vector<BoardEntry> again = walk(keys[k], 50);
        ASSERT_EQ(again.size(), expected.size());
        ASSERT_EQ(kept[k].size(), expected.size());
        EXPECT_EQ(store->boardSize(keys[k]), std::int64_t(expected.size()));
        for (size_t i = 0; i < again.size(); ++i) {
            SCOPED_TRACE(i);
            for (const BoardEntry* e : {static_cast<const BoardEntry*>(&kept[k][i]), &again[i]}) {
                EXPECT_EQ(e->rank, std::int64_t(i) + 1);
                EXPECT_EQ(e->position.score, -std::get<0>(expected[i]));
                EXPECT_EQ(e->position.wave, -std::get<1>(expected[i]));
                EXPECT_EQ(e->position.time, std::get<2>(expected[i]));
                EXPECT_EQ(e->position.installId, std::get<3>(expected[i]));
                EXPECT_EQ(e->position.name, std::get<4>(expected[i]));
            }
        }
    }
}

} // namespace
