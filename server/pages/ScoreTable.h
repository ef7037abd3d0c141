#pragma once
// The rows a query of the score table shows, for the page and for the JSON
// API alike: the board of its period, country and difficulty, its size,
// and the page the query asks for (the first, after or before a cursor,
// about a player's best entry, or a name's entries), with what to say when
// there is nothing to show. Thin: the store does the ranking. Any thread.
#include "server/pages/BoardTypes.h"
#include "server/pages/ScoreQuery.h"

#include <cstdint>
#include <optional>

class Store;

struct ScoreTableView {
    // Why a view shows no rows, if it does not.
    enum class Empty { NONE, TABLE, COUNTRY, NAME, END };

    static constexpr int PAGE_ROWS = 50;

    BoardKey board;
    std::int64_t total = 0;
    BoardPage page;
    Empty empty = Empty::NONE;
    std::optional<BoardPosition> marked; // the player's entry of ?around=
    std::int64_t lastChange = 0;         // when the store last took rows

    static ScoreTableView fetch(const ScoreQuery& query, Store& store, std::int64_t now);
};
