/*
 * Answers a request for the score table with a complete HTML page: a filter form and, below it,
 * either the table or a one-line message. The query's two filters are read and checked first, then
 * the form's menus are rendered so that even a refused request gets a usable form back. The store
 * is asked only once the filters have passed. Rows, options and messages are each rendered from a
 * small template, and the resulting markup is placed in the page template, which also gives the
 * reply its headers and status.
 */
#include "server/TablePage.h"

#include "common/CodePage1252.h"
#include "common/CountryTable.h"
#include "common/NumberText.h"
#include "localisation/LanguageTexts.h"
#include "server/ContentPolicy.h"
#include "server/PageTemplate.h"
#include "server/ServerLimits.h"
#include "server/UtcTime.h"

#include <iterator>
#include <optional>

namespace {

constexpr char STYLE[] = "body{font-family:sans-serif;background:#1a1030;color:#f0ecff;margin:1em auto;max-width:60em;"
                         "padding:0 1em}h1{color:#ffc23a}table{border-collapse:collapse;width:100%}"
                         "th,td{padding:.2em .5em;text-align:left}td.n{text-align:right}"
                         "tbody tr:nth-child(odd){background:#2a2250}form{margin:1em 0}";

// The select names, country and difficulty, are the parameter names answer() reads, so both sides
// must change together. An empty option value means no filter.
const PageTemplate PAGE(R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Tovmira: world-wide scores</title>
<style>{{raw style}}</style>
</head>
<body>
<h1>World-wide scores</h1>
<form method="get" action="/qzr/highscoretable.php">
<label for="country">Country</label>
<select id="country" name="country"><option value="">All countries</option>
{{raw countries}}</select>
<label for="difficulty">Difficulty</label>
<select id="difficulty" name="difficulty"><option value="">Both</option>
{{raw difficulties}}</select>
<button type="submit">Show</button>
</form>
{{raw table}}
</body>
</html>
)");

const PageTemplate OPTION(R"(<option value="{{value}}"{{raw selected}}>{{label}}</option>
)");

const PageTemplate TABLE(R"(<table>
<caption>{{caption}}</caption>
<thead>
<tr><th scope="col">Rank</th><th scope="col">Name</th><th scope="col">Score</th><th scope="col">Wave</th><th scope="col">Difficulty</th><th scope="col">Country</th><th scope="col">Date</th></tr>
</thead>
<tbody>
{{raw rows}}</tbody>
</table>
)");

const PageTemplate ROW(R"(<tr><td class="n">{{rank}}</td><td>{{name}}</td><td class="n">{{score}}</td><td class="n">{{wave}}</td><td>{{difficulty}}</td><td>{{country}}</td><td>{{date}}</td></tr>
)");

const PageTemplate MESSAGE(R"(<p>{{message}}</p>
)");

// The built-in texts are in code page 1252 while the page declares UTF-8, hence the conversion.
std::string englishText(StringId id) { return CodePage1252::toUtf8(builtInTexts[LANGUAGE_ENGLISH][toIndex(id)]); }

// The row's index doubles as the offset from COUNTRYNONE, so COUNTRY_TABLE and the country strings
// must stay in the same order. A code that is not in the table is shown as it is.
std::string countryName(const std::string& code) {
    for (std::size_t row = 0; row < std::size(COUNTRY_TABLE); ++row)
        if (code == COUNTRY_TABLE[row].code)
            return englishText(StringId::COUNTRYNONE + static_cast<int>(row));
    return code;
}

std::string difficultyName(int difficulty) { return englishText(StringId::ENUMDIFFICULTY0 + difficulty); }

// The one value of a parameter; false when it is given more than once.
bool single(const TablePage::Query& query, const std::string& name, std::string& value) {
    // A missing parameter leaves value untouched and still counts as fine, so the caller's empty
    // string comes to mean no filter.
    auto [first, last] = query.equal_range(name);
    if (first == last)
        return true;
    if (std::next(first) != last)
        return false;
    value = first->second;
    return true;
}

// Starts at row 1: row 0 can be named by countryName() but is neither offered in the menu nor
// accepted as a filter.
bool isCountry(const std::string& code) {
    for (std::size_t row = 1; row < std::size(COUNTRY_TABLE); ++row)
        if (code == COUNTRY_TABLE[row].code)
            return true;
    return false;
}

HttpReply page(int status, const std::string& countries, const std::string& difficulties, const std::string& table) {
    HttpReply reply;
    reply.status = status;
    reply.contentType = "text/html; charset=utf-8";
    // The policy is made from the same constant that fills the style element, so the two cannot
    // drift apart.
    reply.headers.emplace_back("Content-Security-Policy", ContentPolicy::forStyle(STYLE));
    reply.body = PAGE.render({{"style", STYLE}, {"countries", countries}, {"difficulties", difficulties}, {"table", table}});
    if (status != 200)
        reply.refusal = "bad-query";
    return reply;
}

} // namespace

HttpReply TablePage::answer(const Query& query, Store& store) {
    std::string country;
    std::string difficulty;
    TableQuery request;
    request.limit = ServerLimits::TABLE_ROWS;
    // When country is given twice, the && stops before difficulty is read; the request is refused
    // either way, and the menu then shows no chosen difficulty.
    const bool bSingle = single(query, "country", country) && single(query, "difficulty", difficulty);
    const bool bCountryOk = country.empty() || isCountry(country);
    const bool bDifficultyOk = difficulty.empty() || difficulty == "0" || difficulty == "1";

    std::string countries;
    for (std::size_t row = 1; row < std::size(COUNTRY_TABLE); ++row) {
        const std::string code = COUNTRY_TABLE[row].code;
        // The leading space in " selected" separates the attribute from the value's closing quote.
        // With an unknown country no option matches, so none is marked.
        countries += OPTION.render({{"value", code},
                                    {"selected", code == country ? " selected" : ""},
                                    {"label", englishText(StringId::COUNTRYNONE + static_cast<int>(row))}});
    }
    std::string difficulties;
    for (int d = 0; d < 2; ++d)
        difficulties += OPTION.render({{"value", std::to_string(d)},
                                       {"selected", difficulty == std::to_string(d) ? " selected" : ""},
                                       {"label", difficultyName(d)}});

    if (!bSingle || !bCountryOk || !bDifficultyOk)
        return page(400, countries, difficulties,
                    MESSAGE.render({{"message", "This table has no such country or difficulty."}}));

    if (!country.empty())
        request.country = country;
    // The check above leaves only "0" and "1" here.
    if (!difficulty.empty())
        request.difficulty = difficulty == "1" ? 1 : 0;
    const std::vector<TableRow> rows = store.tableRows(request);
    if (rows.empty())
        return page(200, countries, difficulties, MESSAGE.render({{"message", "No official scores yet."}}));

    std::string body;
    long long rank = 0;
    // Ranks count from 1 in the order the store returns the rows, so equal scores still get
    // successive ranks, and under a filter the rank is the place within the filtered list.
    for (const TableRow& row : rows)
        body += ROW.render({{"rank", std::to_string(++rank)},
                            {"name", row.name},
                            {"score", NumberText::withThousands(row.score, builtInTexts[LANGUAGE_ENGLISH][toIndex(StringId::THOUSANDSEPARATOR)])},
                            {"wave", std::to_string(row.wave)},
                            {"difficulty", difficultyName(row.difficulty == 1 ? 1 : 0)},
                            {"country", countryName(row.country)},
                            {"date", UtcTime::date(row.time)}});
    // With both filters set this reads "The best official scores in", the country, a comma and the
    // difficulty.
    std::string caption = "The best official scores";
    if (request.country)
        caption += " in " + countryName(country);
    if (request.difficulty)
        caption += ", " + difficultyName(*request.difficulty);
    return page(200, countries, difficulties, TABLE.render({{"caption", caption}, {"rows", body}}));
}
