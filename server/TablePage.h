#pragma once
// The world-wide table, GET /qzr/highscoretable.php: the official rows, best
// first, as an HTML5 page, with two filters taken from the query: country=XX
// (a code of the game's country table) and difficulty=0|1; an empty value
// or none takes all. A filter with any other value, or given twice, gets 400
// and a page that says so. Names and every other text are escaped by the
// page's template. Country and difficulty names are the game's own texts.
// Thin: reads the query, asks the store, renders. Any thread.
#include "server/HttpReply.h"
#include "server/Store.h"

#include <map>
#include <string>

class TablePage {
public:
    using Query = std::multimap<std::string, std::string>;

    static HttpReply answer(const Query& query, Store& store);
};
