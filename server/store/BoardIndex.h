#pragma once
// The ranked boards held in memory: for every board (a period, a country or
// all, a difficulty or both) the best official row of each install and
// name, in the board's order, with the place of any entry. The store's
// rows are the truth; this is made from them when the store opens and kept
// up to date as each committed row arrives, so that an upload costs its
// database no more than its own rows, and a page, a rank and a size cost
// the same however many rows there are (a search of one board).
//
// A row belongs to twelve boards: all time, its month and its week (UTC,
// weeks from Monday, from the row's own time), each for the world and for
// its country ("--" for none), each for both difficulties and for its own.
// An entry moves only to a better row of its install and name: score down,
// then wave down, then the earlier row time; a board's order then goes on
// with the lower install id and the name, byte by byte.
//
// Memory: about 500 bytes a player (install and name). Not for several
// threads at once: the store guards it.
#include "server/pages/BoardTypes.h"
#include "server/store/RankedList.h"
#include "server/store/Store.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class BoardIndex {
public:
    // One official row, as the store keeps it.
    struct Row {
        std::int32_t score = 0;
        std::int32_t wave = 0;
        std::int64_t time = 0;
        std::uint32_t installId = 0;
        std::string name;
        std::int32_t difficulty = 0;
        std::string country; // two letters, "--" for none
    };

    // Enters a row into its boards.
    void add(const Row& row);
    // Many rows at once, in the order they came, as add would take them one
    // by one; each board is then sorted once rather than entry by entry.
    void addAll(const std::vector<Row>& rows);

    // Takes every entry of an install, or of a name (byte for byte), off
    // every board, once its rows are gone from the store: no other row of
    // that install and name takes the place, since none is left. Rows of
    // it that the store still holds (taken after the removal) are added
    // again by the caller. Returns the entries taken off.
    std::int64_t removeInstall(std::uint32_t installId);
    std::int64_t removeName(const std::string& name);
    // A removal taken whole: its install's or name's entries off, then the
    // rows of it the store still holds entered again.
    void takeRemoval(const RowRemoval& removal, const std::vector<Row>& left);

    std::int64_t size(const BoardKey& board) const;
    // The place of an install's and name's entry, when the board has it.
    std::optional<BoardPosition> entryOf(const BoardKey& board, std::uint32_t installId,
                                         const std::string& name) const;
    // The rank an entry at position holds, or would hold, in board.
    std::int64_t rankOf(const BoardKey& board, const BoardPosition& position) const;
    // Up to limit entries: the first of the board (no cursor), those after
    // or those before a position (the position itself left out), ranked.
    BoardPage page(const BoardKey& board, const std::optional<BoardPosition>& after,
                   const std::optional<BoardPosition>& before, int limit) const;
    // The page that holds the best entry of a name (ASCII letters' case
    // aside), with limit entries about it; none when nobody on the board has
    // the name.
    std::optional<BoardPage> around(const BoardKey& board, const std::string& name, int limit,
                                    BoardPosition& found) const;
    // The entries of a name (case aside), best first, at most limit, ranked.
    BoardPage named(const BoardKey& board, const std::string& name, int limit) const;

    // How many boards there are, and their entries together.
    std::size_t boardCount() const { return lists.size(); }
    std::int64_t entryCount() const;

private:
    // A kept row: the best of its install and name on at least one board.
    struct Kept {
        std::int32_t score;
        std::int32_t wave;
        std::int64_t time;
        std::uint32_t installId;
        std::uint32_t name; // into names
        std::int32_t difficulty;
        char country[2];
    };
    struct Player {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> entries; // board, kept row
        std::uint32_t nextOfName;                                     // the next player of the same name
    };
    struct Name {
        std::string text;
        std::uint32_t nextOfFold; // the next name that folds the same
        std::uint32_t firstPlayer;
    };
    static constexpr std::uint32_t NONE = 0xffffffffu;

    // The twelve boards of a row, made when new.
    void boardsOf(const Kept& row, std::uint32_t (&boards)[12]);
    std::uint32_t boardId(const std::string& period, const std::string& country, int difficulty);
    std::optional<std::uint32_t> findBoard(const BoardKey& board) const;
    std::uint32_t nameId(const std::string& name);
    std::uint32_t playerId(std::uint32_t installId, std::uint32_t name);
    // Keeps the row when it is somebody's entry on some board; placed in
    // the boards' lists at once, or (for addAll) by the caller later.
    void keep(const Row& row, bool bPlace);
    // Takes a player's entries off their boards.
    std::int64_t removePlayer(std::uint32_t player);
    // Enters the row into its boards; false when it is nobody's entry.
    bool enter(std::uint32_t kept, bool bPlace);

    // The sort key of a kept row or a position, in the board's order (used
    // only in BoardIndex.cpp, which spells its type).
    auto keyOf(std::uint32_t kept) const;
    static auto keyOf(const BoardPosition& p);
    bool less(std::uint32_t a, std::uint32_t b) const;
    // Whether kept row a is placed before position p.
    bool before(std::uint32_t a, const BoardPosition& p) const;
    bool after(std::uint32_t a, const BoardPosition& p) const;
    BoardEntry entryAt(std::uint32_t kept) const;
    // Up to count entries of list from place from on.
    std::vector<BoardEntry> range(const RankedList& list, std::size_t from, std::size_t count) const;
    // The best entries of a name on a board, best first.
    std::vector<std::uint32_t> ofName(std::uint32_t board, const std::string& name) const;

    std::vector<Kept> rows;
    std::vector<Name> names;
    std::unordered_map<std::string, std::uint32_t> firstNameOfFold;
    std::vector<Player> players;
    std::unordered_map<std::uint64_t, std::uint32_t> playerOf; // install id << 32 | name
    std::unordered_map<std::string, std::uint32_t> boards;     // period, country and difficulty
    // The twelve boards of the rows of a day, country and difficulty.
    struct DayKey {
        std::int64_t day;
        std::uint32_t rest; // country and difficulty
        bool operator==(const DayKey&) const = default;
    };
    struct DayHash {
        std::size_t operator()(const DayKey& k) const {
            return std::hash<std::int64_t>()(k.day) * 1000003u ^ std::hash<std::uint32_t>()(k.rest);
        }
    };
    std::unordered_map<DayKey, std::array<std::uint32_t, 12>, DayHash> boardsOfDay;
    std::vector<RankedList> lists;
};
