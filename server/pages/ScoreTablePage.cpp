/*
 * Answers a request for the score table with a whole HTML page. The parameters become a query, the
 * query a view of rows or a reason for having none, and from these the links, options, notice and
 * pager are made as strings first. writeMain then puts them and the rows into the page through
 * PageFrame::page. Three queries must be kept apart: other for a period link, plain for the pager,
 * and q for the page's own address. Texts that repeat from page to page are kept per language by
 * choicesIn.
 */
#include "server/pages/ScoreTablePage.h"

#include "common/CountryTable.h"
#include "server/pages/PageTemplate.h"
#include "server/store/Store.h"
#include "server/pages/GameTexts.h"
#include "server/pages/OptionList.h"
#include "server/pages/RowDate.h"
#include "server/pages/PageFrame.h"
#include "server/pages/PageText.h"
#include "server/pages/ScoreQuery.h"
#include "server/pages/ScoreTable.h"

#include <cstdio>
#include <ctime>

namespace {

// The main part of the page: its filters, then the rows (TABLE_HEAD, the
// rows, TABLE_FOOT) or a notice, then MAIN_FOOT.
const PageTemplate MAIN_HEAD(R"(<form class="filters" method="get" action="/qzr/highscoretable.php">
<input type="hidden" name="lang" value="{{lang}}">
<label>{{periodLabel}}
<select name="period">
{{raw periodOptions}}</select></label>
<label>{{countryLabel}}
<select name="country">
{{raw countryOptions}}</select></label>
<label>{{difficultyLabel}}
<select name="difficulty">
{{raw difficultyOptions}}</select></label>
<label>{{aroundLabel}}
<input name="around" value="{{around}}" maxlength="15" autocomplete="nickname" placeholder="{{nameLabel}}"></label>
<button type="submit">{{show}}</button>
</form>
<nav class="periods" aria-label="{{periodLabel}}">
<ul>
{{raw periodLinks}}</ul>
</nav>
)");

// After the rows, or the notice that stands for them.
const PageTemplate MAIN_FOOT(R"(<p class="note">{{total}}</p>
<p class="note">{{tieNote}} {{officialNote}} {{periodNote}}</p>
<p class="note">{{apiNote}} <a href="{{apiLink}}">{{apiLink}}</a></p>
)");

const PageTemplate PERIOD_LINK(R"(<li><a href="{{href}}">{{text}}</a></li>
)");
const PageTemplate PERIOD_HERE(R"(<li><span class="current">{{text}}</span></li>
)");

const PageTemplate TABLE_HEAD(R"(<table class="scores">
<caption>{{caption}}</caption>
<thead>
<tr><th scope="col" class="num">{{rank}}</th><th scope="col">{{name}}</th><th scope="col" class="num">{{score}}</th><th scope="col">{{wave}}</th><th scope="col">{{country}}</th><th scope="col">{{date}}</th></tr>
</thead>
<tbody>
)");
const PageTemplate TABLE_FOOT(R"(</tbody>
</table>
<nav class="pager" aria-label="{{pagerLabel}}">
{{raw pager}}</nav>
)");

// MARKED_ROW has the same slots, because one list of values is rendered through either; a slot
// added to one belongs in both.
const PageTemplate ROW(R"(<tr><td class="c-rank num">{{rank}}</td><th scope="row" class="c-name">{{name}}</th><td class="c-score num">{{score}}</td><td class="c-wave" data-label="{{waveLabel}}">{{wave}} &middot; {{system}}</td><td class="c-country" data-label="{{countryLabel}}">{{countryName}} <span class="code">{{code}}</span></td><td class="c-when" data-label="{{dateLabel}}"><time class="when" datetime="{{iso}}">{{date}}</time></td></tr>
)");

// The player's own row, marked for them.
const PageTemplate MARKED_ROW(R"(<tr class="marked"><td class="c-rank num">{{rank}}</td><th scope="row" class="c-name"><mark>{{name}}</mark></th><td class="c-score num">{{score}}</td><td class="c-wave" data-label="{{waveLabel}}">{{wave}} &middot; {{system}}</td><td class="c-country" data-label="{{countryLabel}}">{{countryName}} <span class="code">{{code}}</span></td><td class="c-when" data-label="{{dateLabel}}"><time class="when" datetime="{{iso}}">{{date}}</time></td></tr>
)");

const PageTemplate PAGER_LINK(R"(<a href="{{href}}" rel="{{rel}}">{{text}}</a>
)");
const PageTemplate NOTICE(R"(<p class="notice">{{text}}</p>
)");
// The pager of a page without rows.
const PageTemplate BARE_PAGER(R"(<nav class="pager" aria-label="{{pagerLabel}}">
{{raw pager}}</nav>
)");

// The name of each period, in Period's order.
constexpr PageText PERIOD_TEXTS[] = {PageText::PERIOD_ALL, PageText::PERIOD_MONTH, PageText::PERIOD_WEEK};

// The parameters that choose the table, as the page's links carry them.
PageFrame::Parameters tableParameters(const ScoreQuery& q) {
    // An unfiltered field becomes an empty value, which ScoreQueries::parse reads as absent.
    // Cursors are not among the parameters, even when q has one; a caller that wants one adds it.
    return {{"period", q.period == Period::ALL ? "" : ScoreQueries::periodName(q.period)},
            {"country", q.country},
            {"difficulty", q.difficulty < 0 ? "" : std::to_string(q.difficulty)},
            {"name", q.name},
            {"around", q.around}};
}

// What a page of the table writes alike each time in a language, made at
// first use: the filters' options, and the rows' texts escaped once.
struct Choices {
    // Each list puts its unfiltered choice at position 0; answer counts on these positions when it
    // names the current choice.
    OptionList periods, countries, difficulties;
    PageTemplate::Escaped waveLabel, countryLabel, dateLabel;
    std::vector<PageTemplate::Escaped> countryNames; // by the country table's row
    std::vector<PageTemplate::Escaped> systems;      // by wave, up to WAVES_KEPT
};

// The waves whose system's name is kept escaped; a row of another wave has
// it escaped as it is written.
constexpr int WAVES_KEPT = 256;

const Choices& choicesIn(LanguageIndex l) {
    // C++ runs this initialiser once even when threads arrive together, and the vector is only
    // read afterwards, so the reference returned stays good for later requests. The first call
    // pays for every language.
    static const std::vector<Choices> all = [] {
        std::vector<Choices> made;
        for (int i = 0; i < LANGUAGE_MAX; ++i) {
            const LanguageIndex language = static_cast<LanguageIndex>(i);
            // Declared ahead of the rows that use it, so the digits last until the option lists
            // are built, whether or not a Row copies them.
            const std::string digits[] = {"0", "1"};
            std::vector<OptionList::Row> periods;
            // Must follow Period's numbering, since answer passes int(q.period) as the position.
            for (const Period p : {Period::ALL, Period::MONTH, Period::WEEK})
                periods.push_back({ScoreQueries::periodName(p), PageTexts::get(PERIOD_TEXTS[int(p)], language)});
            // All countries, the game's list, then "not specified" last.
            std::vector<OptionList::Row> countries{{"", PageTexts::get(PageText::ALL_COUNTRIES, language)}};
            // Starting at 1 makes table row n option n, as "all" holds position 0. Row 0 goes to
            // the end, at position COUNTRY_COUNT.
            for (int row = 1; row < COUNTRY_COUNT; ++row)
                countries.push_back({COUNTRY_TABLE[row].code, GameTexts::countryName(row, language)});
            countries.push_back({"--", GameTexts::countryName(0, language)});
            std::vector<OptionList::Row> difficulties{{"", PageTexts::get(PageText::BOTH_DIFFICULTIES, language)}};
            for (int d = 0; d < 2; ++d)
                difficulties.push_back({digits[d], GameTexts::difficultyName(d, language)});
            std::vector<PageTemplate::Escaped> countryNames, systems;
            // Here row 0 keeps its own place, unlike in the options: these names are looked up by
            // table row.
            for (int row = 0; row < COUNTRY_COUNT; ++row)
                countryNames.emplace_back(GameTexts::countryName(row, language));
            for (int wave = 0; wave < WAVES_KEPT; ++wave)
                systems.emplace_back(GameTexts::systemOfWave(wave, language));
            // The values follow the order of Choices' members; the three escaped labels share a
            // type, so swapping two would still compile.
            made.push_back({OptionList(periods), OptionList(countries), OptionList(difficulties),
                            PageTemplate::Escaped(PageTexts::get(PageText::COLUMN_WAVE, language)),
                            PageTemplate::Escaped(PageTexts::get(PageText::COUNTRY_LABEL, language)),
                            PageTemplate::Escaped(PageTexts::get(PageText::COLUMN_DATE, language)),
                            std::move(countryNames), std::move(systems)});
        }
        return made;
    }();
    return all[static_cast<std::size_t>(l)];
}

} // namespace

HttpReply ScoreTablePage::answer(const PageRequest& request, Store& store, std::int64_t now) {
    const ScoreQueries::CursorKey key = store.cursorKey();
    const QueryParse parsed = ScoreQueries::parse(request.params, key);
    if (!parsed.query) {
        // A failed parse brings no query and so no language, yet the error page needs one: lang is
        // read again here. An unknown code gives a null pointer, and languageOf then has just the
        // request to choose from.
        const auto lang = request.params.find("lang");
        const PageLanguage* asked = lang == request.params.end() ? nullptr : PageLanguages::byCode(lang->second);
        return PageFrame::badParameter(parsed.badParameter, PageFrame::languageOf(asked, request),
                                       PageFrame::TABLE_PATH);
    }
    const ScoreQuery& q = *parsed.query;
    const PageLanguage& language = PageFrame::languageOf(q.language, request);
    const LanguageIndex l = language.language;
    const ScoreTableView view = ScoreTableView::fetch(q, store, now);
    auto text = [l](PageText id) { return std::string(PageTexts::get(id, l)); };

    std::string periodLinks;
    for (const Period p : {Period::ALL, Period::MONTH, Period::WEEK}) {
        // The link keeps country, difficulty and name but drops around, and tableParameters drops
        // the cursors, whose place belongs to the board being left.
        ScoreQuery other = q;
        other.period = p;
        other.around.clear();
        (p == q.period ? PERIOD_HERE : PERIOD_LINK)
            .renderTo(periodLinks, {{"href", PageFrame::link(PageFrame::TABLE_PATH, tableParameters(other), language)},
                                    {"text", PageTexts::get(PERIOD_TEXTS[int(p)], l)}});
    }
    const Choices& choices = choicesIn(l);
    // -2 means no country was asked for, which must stay apart from the negative row of a country
    // outside the list.
    const int countryRow = q.country.empty() ? -2 : GameTexts::countryRow(q.country);
    std::string periodOptions, countryOptions, difficultyOptions;
    choices.periods.appendTo(periodOptions, int(q.period));
    // The options' order: all, the game's list from row 1, row 0 last.
    choices.countries.appendTo(countryOptions, countryRow == -2 ? 0 : countryRow == 0 ? COUNTRY_COUNT : countryRow);
    // Difficulty -1, 0 and 1 are options 0, 1 and 2.
    choices.difficulties.appendTo(difficultyOptions, q.difficulty + 1);

    // The caption names the table the rows belong to.
    std::string caption = GameTexts::get(StringId::WORLDWIDESCORES, l) + " \u2013 " + text(PERIOD_TEXTS[int(q.period)]);
    caption += ", " + (countryRow == -2 ? text(PageText::ALL_COUNTRIES)
                                        : countryRow >= 0 ? GameTexts::countryName(countryRow, l) : q.country);
    caption += ", " + (q.difficulty < 0 ? text(PageText::BOTH_DIFFICULTIES) : GameTexts::difficultyName(q.difficulty, l));

    std::string body;
    switch (view.empty) {
    case ScoreTableView::Empty::COUNTRY:
        body = NOTICE.render({{"text", PageTexts::fill(text(PageText::UNKNOWN_COUNTRY), q.country)}});
        break;
    case ScoreTableView::Empty::TABLE: body = NOTICE.render({{"text", text(PageText::EMPTY_TABLE)}}); break;
    case ScoreTableView::Empty::NAME:
        body = NOTICE.render(
            {{"text", PageTexts::fill(text(PageText::NO_SUCH_NAME), q.around.empty() ? q.name : q.around)}});
        break;
    case ScoreTableView::Empty::END: body = NOTICE.render({{"text", text(PageText::END_OF_TABLE)}}); break;
    case ScoreTableView::Empty::NONE: break;
    }
    // The first page of the same table; a country outside the game's list
    // leads back to all countries.
    ScoreQuery plain = q;
    // plain keeps period, country and difficulty. Its cursors are still those of q, but
    // tableParameters never writes them, so each pager link carries at most the one cursor added
    // to it.
    plain.around.clear();
    plain.name.clear();
    if (view.empty == ScoreTableView::Empty::COUNTRY)
        plain.country.clear();
    std::string pager;
    // A list of one name has no previous or next page: fetch asks for it without a cursor, and
    // parse refuses a name beside one.
    if (view.empty == ScoreTableView::Empty::NONE && q.name.empty()) {
        // front() and back() below need at least one entry; Empty::NONE ensures it, since fetch
        // gives another reason whenever the page is empty.
        if (view.page.bMoreBefore) {
            PageFrame::Parameters p = tableParameters(plain);
            // The first row shown is the cursor here and the last one below. They are positions,
            // not page numbers, so rows that arrive meanwhile do not shift where the next page
            // begins. From a page found by around, both links lead on without the player's name.
            p.emplace_back("before", ScoreQueries::encodeCursor(view.page.entries.front().position, key));
            pager += PAGER_LINK.render({{"href", PageFrame::link(PageFrame::TABLE_PATH, p, language)},
                                        {"rel", "prev"},
                                        {"text", "\u2190 " + text(PageText::PREVIOUS_PAGE)}});
        }
        if (view.page.bMoreAfter) {
            PageFrame::Parameters p = tableParameters(plain);
            p.emplace_back("after", ScoreQueries::encodeCursor(view.page.entries.back().position, key));
            pager += PAGER_LINK.render({{"href", PageFrame::link(PageFrame::TABLE_PATH, p, language)},
                                        {"rel", "next"},
                                        {"text", text(PageText::NEXT_PAGE) + " \u2192"}});
        }
    }
    // Also the way back from a list of one name or from a notice; on the first page itself, where
    // no rows come before, the link is left out.
    if (view.empty != ScoreTableView::Empty::NONE || !q.name.empty() || view.page.bMoreBefore)
        pager += PAGER_LINK.render({{"href", PageFrame::link(PageFrame::TABLE_PATH, tableParameters(plain), language)},
                                    {"rel", "first"},
                                    {"text", text(PageText::FIRST_PAGE)}});
    // Made anew from the decoded positions, not copied from the request, so numbers written oddly,
    // such as a score of 007, come out plain. The same position and key give the same text each
    // time.
    std::string cursorAfter, cursorBefore;
    if (q.after)
        cursorAfter = ScoreQueries::encodeCursor(*q.after, key);
    if (q.before)
        cursorBefore = ScoreQueries::encodeCursor(*q.before, key);
    PageFrame::Parameters self = tableParameters(q);
    if (q.after)
        self.emplace_back("after", cursorAfter);
    if (q.before)
        self.emplace_back("before", cursorBefore);
    const std::string apiLink = PageFrame::link("/api/v1/scores", self, language);

    // The main part is written into the page in one pass, the rows as they come.
    auto writeMain = [&](std::string& out) {
        // writeMain works on locals of answer, so it must run before answer returns. The hidden
        // lang field is needed because a browser replaces the address's query with the form's
        // fields on a GET; around is filled in again for the reader.
        MAIN_HEAD.renderTo(out, {{"lang", language.code},
                                 {"periodLabel", text(PageText::PERIOD_LABEL)},
                                 {"periodOptions", periodOptions},
                                 {"countryLabel", text(PageText::COUNTRY_LABEL)},
                                 {"countryOptions", countryOptions},
                                 {"difficultyLabel", GameTexts::get(StringId::DIFFICULTY, l)},
                                 {"difficultyOptions", difficultyOptions},
                                 {"aroundLabel", text(PageText::AROUND_LABEL)},
                                 {"nameLabel", text(PageText::NAME_LABEL)},
                                 {"around", q.around},
                                 {"show", text(PageText::SHOW)},
                                 {"periodLinks", periodLinks}});
        out += body;
        if (view.empty == ScoreTableView::Empty::NONE) {
            TABLE_HEAD.renderTo(out, {{"caption", caption},
                                      {"rank", text(PageText::COLUMN_RANK)},
                                      {"name", text(PageText::COLUMN_NAME)},
                                      {"score", text(PageText::COLUMN_SCORE)},
                                      {"wave", text(PageText::COLUMN_WAVE)},
                                      {"country", text(PageText::COUNTRY_LABEL)},
                                      {"date", text(PageText::COLUMN_DATE)}});
            for (const BoardEntry& e : view.page.entries) {
                // A code the list does not know falls back to row 0, the name for "not specified",
                // while the code itself is still printed. A negative row would index outside
                // countryNames.
                const int row = std::max(0, GameTexts::countryRow(e.country));
                // Both must match: other names played from the same install stay unmarked, and any
                // further entry of this player on the page is marked too, not just the best one.
                const bool bMarked = view.marked && view.marked->installId == e.position.installId &&
                                     view.marked->name == e.position.name;
                const RowDate when = RowDate::of(e.position.time, language);
                const int wave = e.position.wave;
                // Waves 0 to 255 use the kept text; 256 and up, or a negative one, would index
                // outside systems and are looked up as the row is written.
                const bool bKept = wave >= 0 && wave < WAVES_KEPT;
                const PageTemplate::Value system =
                    bKept ? PageTemplate::Value("system", choices.systems[static_cast<std::size_t>(wave)])
                          : PageTemplate::Value("system", GameTexts::systemOfWave(wave, l));
                (bMarked ? MARKED_ROW : ROW)
                    .renderTo(out, {{"rank", GameTexts::number(e.rank, l)},
                                    {"name", e.position.name},
                                    {"score", GameTexts::number(e.position.score, l)},
                                    {"waveLabel", choices.waveLabel},
                                    {"wave", std::to_string(wave)},
                                    system,
                                    {"countryLabel", choices.countryLabel},
                                    {"countryName", choices.countryNames[static_cast<std::size_t>(row)]},
                                    {"code", e.country},
                                    {"dateLabel", choices.dateLabel},
                                    {"iso", when.iso},
                                    {"date", when.date}});
            }
            TABLE_FOOT.renderTo(out, {{"pagerLabel", text(PageText::PAGES_LABEL)}, {"pager", pager}});
        } else {
            BARE_PAGER.renderTo(out, {{"pagerLabel", text(PageText::PAGES_LABEL)}, {"pager", pager}});
        }
        // The total is the size of the whole board, not the rows shown, also for a name or around;
        // for an unknown country it stays 0, as fetch returns before asking.
        MAIN_FOOT.renderTo(out, {{"total", PageTexts::fill(text(PageText::TOTAL), GameTexts::number(view.total, l))},
                                 {"tieNote", text(PageText::TIE_NOTE)},
                                 {"officialNote", text(PageText::OFFICIAL_NOTE)},
                                 {"periodNote", text(PageText::PERIOD_NOTE)},
                                 {"apiNote", text(PageText::API_NOTE)},
                                 {"apiLink", apiLink}});
    };
    HttpReply reply = PageFrame::page(200, language, SitePage::TABLE, GameTexts::get(StringId::WORLDWIDESCORES, l),
                                      writeMain, PageFrame::TABLE_PATH, self);
    // Comes last because it works on the finished reply, and with the time fetch read before the
    // rows.
    PageFrame::answerConditionally(reply, request, view.lastChange);
    return reply;
}
