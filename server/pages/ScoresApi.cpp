/*
 * Answers the score table and the country list as JSON and hands out the embedded API description.
 * A score request is parsed first and refused before any rows are fetched; the rows found then
 * become JSON, and the first and last of them become the cursors to the neighbouring pages. Both
 * data answers pass through PageFrame::answerConditionally once their body is complete.
 */
#include "server/pages/ScoresApi.h"

#include "common/CountryTable.h"
#include "server/UtcTime.h"
#include "server/store/Store.h"
#include "server/pages/EmbeddedFiles.h"
#include "server/pages/GameTexts.h"
#include "server/pages/PageFrame.h"
#include "server/pages/ScoreQuery.h"
#include "server/pages/ScoreTable.h"

#include <nlohmann/json.hpp>

#include <ctime>

namespace {

using nlohmann::json;


// dump(-1) writes the value on one line. The default json object sorts its keys, so the order in
// which callers list them does not show in the body.
HttpReply jsonReply(int status, const json& value) {
    HttpReply reply;
    reply.status = status;
    reply.contentType = "application/json";
    // Names come from players: dump() escapes what JSON must, and a name
    // that is no UTF-8 is replaced rather than breaking the answer.
    reply.body = value.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    return reply;
}

// The body names the parameter at fault, and reply.refusal repeats the body's error code.
HttpReply refusal(const std::string& parameter) {
    HttpReply reply = jsonReply(400, json{{"error", "bad-parameter"}, {"parameter", parameter}});
    reply.refusal = "bad-parameter";
    return reply;
}

} // namespace

HttpReply ScoresApi::scores(const PageRequest& request, Store& store, std::int64_t now) {
    // The same key goes to parse and to encodeCursor below, so that a cursor given out here can be
    // read back when the client returns it.
    const ScoreQueries::CursorKey key = store.cursorKey();
    const QueryParse parsed = ScoreQueries::parse(request.params, key);
    if (!parsed.query)
        return refusal(parsed.badParameter);
    const ScoreQuery& q = *parsed.query;
    const PageLanguage& language = q.language ? *q.language : PAGE_LANGUAGES[0];
    const ScoreTableView view = ScoreTableView::fetch(q, store, now);
    // Starts as an array so that a table without rows gives [] and not null.
    json rows = json::array();
    for (const BoardEntry& e : view.page.entries)
        rows.push_back({{"rank", e.rank},
                        {"name", e.position.name},
                        {"score", e.position.score},
                        {"wave", e.position.wave},
                        {"system", GameTexts::systemOfWave(e.position.wave, language.language)},
                        {"difficulty", e.difficulty},
                        {"country", e.country},
                        {"time", UtcTime::dateTime(e.position.time)}});
    // A search by name gets no cursors, and an empty page has no front() or back() to make one
    // from.
    const bool bPaged = q.name.empty() && !rows.empty();
    json answer{{"total", view.total},
                {"rows", rows},
                {"next", bPaged && view.page.bMoreAfter ? json(ScoreQueries::encodeCursor(view.page.entries.back().position, key))
                                                        : json(nullptr)},
                {"prev", bPaged && view.page.bMoreBefore
                             ? json(ScoreQueries::encodeCursor(view.page.entries.front().position, key))
                             : json(nullptr)}};
    HttpReply reply = jsonReply(200, answer);
    PageFrame::answerConditionally(reply, request, view.lastChange);
    return reply;
}

HttpReply ScoresApi::countries(const PageRequest& request) {
    bool bBad = false;
    const PageLanguage* asked = PageFrame::askedLanguage(request, bBad);
    if (bBad)
        return refusal("lang");
    // With no language asked for, the first of PAGE_LANGUAGES names the countries.
    const LanguageIndex l = (asked ? *asked : PAGE_LANGUAGES[0]).language;
    json list = json::array();
    for (int row = 0; row < COUNTRY_COUNT; ++row)
        list.push_back({{"code", COUNTRY_TABLE[row].code}, {"name", GameTexts::countryName(row, l)}});
    HttpReply reply = jsonReply(200, list);
    PageFrame::answerConditionally(reply, request, 0);
    return reply;
}

HttpReply ScoresApi::description() {
    HttpReply reply;
    reply.contentType = "application/json";
    for (std::size_t i = 0; i < embeddedFileCount; ++i)
        if (std::string_view(embeddedFiles[i].name) == "openapi.json")
            reply.body = std::string(embeddedFiles[i].bytes);
    return reply;
}
