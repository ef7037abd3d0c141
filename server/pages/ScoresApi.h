#pragma once
// The JSON API of the tables, described by /api/v1/openapi.json:
// GET /api/v1/scores takes the table page's parameters and answers
// {"total", "rows", "next", "prev"}; GET /api/v1/countries lists the game's
// countries with their names in the asked language. Thin, like the page:
// ScoreQueries reads the query, ScoreTableView finds the rows. Any thread.
#include "server/http/HttpReply.h"
#include "server/pages/PageRequest.h"

#include <cstdint>

class Store;

class ScoresApi {
public:
    static HttpReply scores(const PageRequest& request, Store& store, std::int64_t now);
    static HttpReply countries(const PageRequest& request);
    // The API's OpenAPI 3 description.
    static HttpReply description();
};
