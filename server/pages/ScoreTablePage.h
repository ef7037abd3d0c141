#pragma once
// GET /qzr/highscoretable.php: the world-wide tables a player reads, in the
// game's five languages: periods, country and difficulty filters, a
// player's name, 50 rows a page with cursor links that stay right while
// rows arrive, a player's place marked, the empty states said in the
// language, 400 with a page for a parameter it cannot read. Thin: the
// query is read by ScoreQueries, the rows come from ScoreTableView. Any
// thread.
#include "server/http/HttpReply.h"
#include "server/pages/PageRequest.h"

#include <cstdint>

class Store;

class ScoreTablePage {
public:
    static HttpReply answer(const PageRequest& request, Store& store, std::int64_t now);
};
