/*
 * Keeps the ranked boards in memory, with at most one entry per player and board: the player's
 * best row there. Rows, names, players and boards are referred to by their index in growing
 * vectors, and a board's list holds row indexes in rank order. A new row goes through keep() and
 * enter(), which find its twelve boards and replace the entries it betters. Reads look a board up
 * by its text key and count or copy ranges of its list. A player's entries and the lists must
 * agree, so removals change both.
 */
#include "server/store/BoardIndex.h"

#include "server/pages/ScoreQuery.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace {

// Folds the ASCII letters to lower case, as the name search ignores their case.
std::string folded(const std::string& name) {
    std::string text = name;
    // Bytes outside A to Z stay as they are, so accented letters in UTF-8 must match exactly.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Line breaks keep the parts apart. The board of all times, countries and difficulties is "all",
// "*" and "-1" joined this way.
std::string boardText(const std::string& period, const std::string& country, int difficulty) {
    return period + '\n' + country + '\n' + std::to_string(difficulty);
}

// Score down, wave down, the earlier time: the part of the order by which
// one row of a player betters another.
auto merit(std::int32_t score, std::int32_t wave, std::int64_t time) {
    // The smaller tuple is the better row: at score 500, wave 12 gives (-500, -12) and comes
    // before wave 10 with (-500, -10). Negating in 64 bits keeps the lowest 32-bit value in range.
    return std::make_tuple(-std::int64_t(score), -std::int64_t(wave), time);
}

} // namespace

void BoardIndex::add(const Row& row) {
    keep(row, true);
}

// With bPlace false only the players' entries are updated, and the caller must build the lists
// afterwards, as addAll() does.
void BoardIndex::keep(const Row& row, bool bPlace) {
    // Fills a short country code up to two characters: an empty one becomes "--".
    const char country[2] = {row.country.size() > 0 ? row.country[0] : '-',
                             row.country.size() > 1 ? row.country[1] : '-'};
    rows.push_back(Kept{row.score,
                        row.wave,
                        row.time,
                        row.installId,
                        nameId(row.name),
                        row.difficulty,
                        {country[0], country[1]}});
    // The row has to be in rows before enter() can compare it by index. If no board took it,
    // nothing refers to that index and the row can go again.
    if (!enter(static_cast<std::uint32_t>(rows.size() - 1), bPlace))
        rows.pop_back();
}

// Loads in bulk: settles the best rows per player first, then sorts each board once, instead of
// placing and erasing row by row.
void BoardIndex::addAll(const std::vector<Row>& all) {
    for (const Row& row : all)
        keep(row, false);
    // Sized only now, because the loop above creates boards. Gathering from all players also
    // brings in entries that were there before the call.
    std::vector<std::vector<std::uint32_t>> ids(lists.size());
    for (const Player& player : players)
        for (const auto& [board, kept] : player.entries)
            ids[board].push_back(kept);
    for (std::size_t b = 0; b < ids.size(); ++b) {
        std::sort(ids[b].begin(), ids[b].end(),
                  [this](std::uint32_t x, std::uint32_t y) { return less(x, y); });
        lists[b].assign(ids[b]);
    }
}

// Returns whether at least one board took the row. A row may lose to the player's all-time best
// and still be the best of its week.
bool BoardIndex::enter(std::uint32_t kept, bool bPlace) {
    const Kept& row = rows[kept];
    std::uint32_t each[12];
    boardsOf(row, each);
    Player& player = players[playerId(row.installId, row.name)];
    auto placeLess = [this](std::uint32_t x, std::uint32_t y) { return less(x, y); };
    bool bEntered = false;
    for (std::uint32_t board : each) {
        auto entry = std::find_if(player.entries.begin(), player.entries.end(),
                                  [board](const auto& e) { return e.first == board; });
        if (entry == player.entries.end()) {
            player.entries.emplace_back(board, kept);
        } else {
            const Kept& old = rows[entry->second];
            // On equal merit the older entry stays, so adding the same row twice changes nothing.
            if (merit(row.score, row.wave, row.time) >= merit(old.score, old.wave, old.time))
                continue;
            // The list finds the old entry by its place in the order, so it is erased while the
            // player's entry still names it.
            if (bPlace)
                lists[board].erase(entry->second, placeLess);
            entry->second = kept;
        }
        if (bPlace)
            lists[board].insert(kept, placeLess);
        bEntered = true;
    }
    return bEntered;
}

// The player itself stays, with no entries, so its index and name chain remain valid and a later
// row of the same install and name can use it again.
std::int64_t BoardIndex::removePlayer(std::uint32_t player) {
    auto placeLess = [this](std::uint32_t x, std::uint32_t y) { return less(x, y); };
    // Held by reference, so that the clear() below empties the player's own entries once the lists
    // are done with them.
    std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries = players[player].entries;
    for (const auto& [board, kept] : entries)
        lists[board].erase(kept, placeLess);
    const std::int64_t removed = std::int64_t(entries.size());
    entries.clear();
    return removed;
}

std::int64_t BoardIndex::removeInstall(std::uint32_t installId) {
    std::int64_t removed = 0;
    // The install id is the upper half of the key. Every player is looked at, as there is no index
    // by install.
    for (const auto& [key, player] : playerOf)
        if (std::uint32_t(key >> 32) == installId)
            removed += removePlayer(player);
    return removed;
}

std::int64_t BoardIndex::removeName(const std::string& name) {
    std::int64_t removed = 0;
    const auto first = firstNameOfFold.find(folded(name));
    if (first == firstNameOfFold.end())
        return 0;
    // The chain holds all spellings that differ only in case, but just the exact spelling is
    // removed.
    for (std::uint32_t n = first->second; n != NONE; n = names[n].nextOfFold)
        if (names[n].text == name)
            for (std::uint32_t p = names[n].firstPlayer; p != NONE; p = players[p].nextOfName)
                removed += removePlayer(p);
    return removed;
}

// Three periods, two country choices and two difficulty choices make the twelve boards.
void BoardIndex::boardsOf(const Kept& row, std::uint32_t (&each)[12]) {
    // A row's boards follow from its day, country and difficulty alone.
    const std::int64_t day = row.time / 86400 - (row.time % 86400 < 0 ? 1 : 0);
    // Packs the country and the difficulty into one number: "DE" with difficulty 2 gives 0x444502.
    const DayKey key{day, std::uint32_t(std::uint8_t(row.country[0])) << 16 |
                              std::uint32_t(std::uint8_t(row.country[1])) << 8 |
                              std::uint32_t(row.difficulty & 0xff)};
    // Rows of the same day share month and week, so the cached ids spare them the period texts and
    // twelve lookups.
    const auto known = boardsOfDay.find(key);
    if (known != boardsOfDay.end()) {
        std::copy(known->second.begin(), known->second.end(), each);
        return;
    }
    // "all", "*" and -1 stand for no restriction on period, country and difficulty.
    const std::string periods[] = {"all", ScoreQueries::monthOf(row.time), ScoreQueries::weekOf(row.time)};
    const std::string countries[] = {"*", std::string(row.country, 2)};
    const int difficulties[] = {-1, row.difficulty};
    std::array<std::uint32_t, 12> ids;
    int n = 0;
    for (const std::string& period : periods)
        for (const std::string& country : countries)
            for (int difficulty : difficulties)
                ids[std::size_t(n++)] = boardId(period, country, difficulty);
    boardsOfDay.emplace(key, ids);
    std::copy(ids.begin(), ids.end(), each);
}

std::uint32_t BoardIndex::boardId(const std::string& period, const std::string& country, int difficulty) {
    // The proposed id is used only if the board is new. Its list must then be added at once, so
    // that id and position in lists stay equal.
    const auto [at, bNew] =
        boards.emplace(boardText(period, country, difficulty), std::uint32_t(lists.size()));
    if (bNew)
        lists.emplace_back();
    return at->second;
}

// Only looks, unlike boardId(), so asking for an unknown board does not create it.
std::optional<std::uint32_t> BoardIndex::findBoard(const BoardKey& board) const {
    const auto at = boards.find(boardText(board.period, board.country, board.difficulty));
    if (at == boards.end())
        return std::nullopt;
    return at->second;
}

// Names equal but for ASCII case hang on one chain, starting in firstNameOfFold and linked by
// nextOfFold. Each exact spelling has its own id.
std::uint32_t BoardIndex::nameId(const std::string& name) {
    const auto [at, bNew] = firstNameOfFold.emplace(folded(name), NONE);
    std::uint32_t* link = &at->second;
    for (; *link != NONE; link = &names[*link].nextOfFold)
        if (names[*link].text == name)
            return *link;
    *link = static_cast<std::uint32_t>(names.size());
    names.push_back(Name{name, NONE, NONE});
    return *link;
}

// A player is an install id and an exact name together, packed into a 64-bit key with the install
// id in the upper half.
std::uint32_t BoardIndex::playerId(std::uint32_t installId, std::uint32_t name) {
    const auto [at, bNew] =
        playerOf.emplace(std::uint64_t(installId) << 32 | name, static_cast<std::uint32_t>(players.size()));
    if (bNew) {
        // A new player goes to the head of its name's chain, which is how removeName() and
        // ofName() reach it.
        players.push_back(Player{{}, names[name].firstPlayer});
        names[name].firstPlayer = at->second;
    }
    return at->second;
}

// A board's order: merit, then the lower install id, then the name.
auto BoardIndex::keyOf(std::uint32_t kept) const {
    // The name is held by reference to avoid a copy for each comparison, so the key may only be
    // used while rows and names stay unchanged.
    const Kept& x = rows[kept];
    return std::make_tuple(merit(x.score, x.wave, x.time), x.installId, std::cref(names[x.name].text));
}

// Must order exactly as the key of a kept row does, or cursors and ranks would not match the
// lists.
auto BoardIndex::keyOf(const BoardPosition& p) {
    return std::make_tuple(merit(p.score, p.wave, p.time), p.installId, std::cref(p.name));
}

bool BoardIndex::less(std::uint32_t a, std::uint32_t b) const { return keyOf(a) < keyOf(b); }

bool BoardIndex::before(std::uint32_t a, const BoardPosition& p) const { return keyOf(a) < keyOf(p); }

bool BoardIndex::after(std::uint32_t a, const BoardPosition& p) const { return keyOf(p) < keyOf(a); }

// Leaves the rank unset; callers that show one fill it in from the place on the board.
BoardEntry BoardIndex::entryAt(std::uint32_t kept) const {
    const Kept& row = rows[kept];
    BoardEntry e;
    e.position = BoardPosition{row.score, row.wave, row.time, row.installId, names[row.name].text};
    e.difficulty = row.difficulty;
    e.country.assign(row.country, 2);
    return e;
}

// Callers may ask for one entry more than they show and judge by the number returned whether the
// board goes on.
std::vector<BoardEntry> BoardIndex::range(const RankedList& list, std::size_t from, std::size_t count) const {
    std::vector<BoardEntry> entries;
    list.forRange(from, count, [&](std::uint32_t kept) { entries.push_back(entryAt(kept)); });
    return entries;
}

// Collects all spellings of the name and all installs that use it, then sorts them best first. A
// player adds at most one entry, having only one per board.
std::vector<std::uint32_t> BoardIndex::ofName(std::uint32_t board, const std::string& name) const {
    std::vector<std::uint32_t> found;
    const auto first = firstNameOfFold.find(folded(name));
    if (first == firstNameOfFold.end())
        return found;
    for (std::uint32_t n = first->second; n != NONE; n = names[n].nextOfFold)
        for (std::uint32_t p = names[n].firstPlayer; p != NONE; p = players[p].nextOfName)
            for (const auto& [b, kept] : players[p].entries)
                if (b == board)
                    found.push_back(kept);
    std::sort(found.begin(), found.end(), [this](std::uint32_t x, std::uint32_t y) { return less(x, y); });
    return found;
}

std::int64_t BoardIndex::size(const BoardKey& board) const {
    const auto id = findBoard(board);
    return id ? std::int64_t(lists[*id].size()) : 0;
}

std::optional<BoardPosition> BoardIndex::entryOf(const BoardKey& board, std::uint32_t installId,
                                                 const std::string& name) const {
    const auto id = findBoard(board);
    const auto first = firstNameOfFold.find(folded(name));
    if (!id || first == firstNameOfFold.end())
        return std::nullopt;
    // The search starts from the folded name, but only the exact spelling counts here.
    for (std::uint32_t n = first->second; n != NONE; n = names[n].nextOfFold) {
        if (names[n].text != name)
            continue;
        const auto player = playerOf.find(std::uint64_t(installId) << 32 | n);
        if (player == playerOf.end())
            return std::nullopt;
        for (const auto& [b, kept] : players[player->second].entries)
            if (b == *id)
                return entryAt(kept).position;
    }
    return std::nullopt;
}

// Counts the entries strictly before the position, which need not be on the board itself. On an
// unknown board the rank is 1.
std::int64_t BoardIndex::rankOf(const BoardKey& board, const BoardPosition& position) const {
    const auto id = findBoard(board);
    if (!id)
        return 1;
    return 1 +
           std::int64_t(lists[*id].countBefore([&](std::uint32_t kept) { return before(kept, position); }));
}

BoardPage BoardIndex::page(const BoardKey& board, const std::optional<BoardPosition>& after,
                           const std::optional<BoardPosition>& before, int limit) const {
    BoardPage page;
    const auto id = findBoard(board);
    // A negative limit counts as 0 rather than turning into a huge unsigned number.
    const std::size_t wanted = static_cast<std::size_t>(std::max(0, limit));
    std::size_t first = 0;
    bool bMore = false;
    if (id) {
        const RankedList& list = lists[*id];
        // One entry more than the page shows tells whether the board goes on.
        if (before) {
            // The number of entries before the cursor is also the index at which the page must
            // end.
            const std::size_t end =
                list.countBefore([&](std::uint32_t k) { return this->before(k, *before); });
            // With 10 entries before the cursor and 3 wanted, it reads indexes 6 to 9, drops the
            // one at 6 as the extra and moves first to 7, giving ranks 8 to 10. The test keeps the
            // subtraction from wrapping near the top.
            first = end > wanted + 1 ? end - (wanted + 1) : 0;
            page.entries = range(list, first, end - first);
            bMore = page.entries.size() > wanted;
            if (bMore) {
                page.entries.erase(page.entries.begin());
                ++first;
            }
        } else {
            // Counts everything up to and including the cursor's position, so the page starts just
            // behind it.
            if (after)
                first = list.countBefore([&](std::uint32_t k) { return !this->after(k, *after); });
            page.entries = range(list, first, wanted + 1);
            bMore = page.entries.size() > wanted;
            if (bMore)
                page.entries.pop_back();
        }
    }
    // Going back, the entry of the cursor follows the page; going on, the
    // board goes on when it held one entry more.
    page.bMoreAfter = before ? !page.entries.empty() : bMore;
    // The index in the list gives the rank directly, so no further search is needed.
    if (!page.entries.empty()) {
        for (std::size_t i = 0; i < page.entries.size(); ++i)
            page.entries[i].rank = std::int64_t(first + i) + 1;
        page.bMoreBefore = first > 0;
    } else {
        // A cursor past either end: the page says so and links back.
        page.bMoreBefore = after.has_value();
    }
    return page;
}

std::optional<BoardPage> BoardIndex::around(const BoardKey& board, const std::string& name, int limit,
                                            BoardPosition& found) const {
    const auto id = findBoard(board);
    if (!id)
        return std::nullopt;
    // Sorted best first, so front() is the player's best entry under any spelling.
    const std::vector<std::uint32_t> named = ofName(*id, name);
    if (named.empty())
        return std::nullopt;
    found = entryAt(named.front()).position;
    // Half a page before it, it and the rest after it; a board short on one
    // side gives the other more.
    const RankedList& list = lists[*id];
    // The index of the found entry, which is also the number of entries ahead of it.
    const std::size_t at = list.countBefore([&](std::uint32_t k) { return before(k, found); });
    std::vector<BoardEntry> from = range(list, at, static_cast<std::size_t>(limit) + 1);
    // With limit 10 this is 6, the found entry included, leaving 4 before it; with only 2 entries
    // from it on, wantBefore becomes 8.
    const int wantAfter = limit - (limit - 1) / 2;
    const int wantBefore = limit - std::min(int(from.size()), wantAfter);
    BoardPage result = page(board, std::nullopt, found, wantBefore);
    const int roomAfter = limit - int(result.entries.size());
    // Up to limit + 1 entries were read, so this still holds when the part before came out short
    // and leaves more room.
    result.bMoreAfter = int(from.size()) > roomAfter;
    from.resize(std::min(from.size(), std::size_t(std::max(0, roomAfter))));
    // With 10 entries ahead and 4 of them on the page, the ranks start at 7 and the found entry
    // gets 11.
    const std::int64_t first = std::int64_t(at - result.entries.size()) + 1;
    for (BoardEntry& e : from)
        result.entries.push_back(std::move(e));
    for (std::size_t i = 0; i < result.entries.size(); ++i)
        result.entries[i].rank = first + std::int64_t(i);
    result.bMoreBefore = first > 1;
    return result;
}

BoardPage BoardIndex::named(const BoardKey& board, const std::string& name, int limit) const {
    BoardPage page;
    const auto id = findBoard(board);
    if (!id)
        return page;
    const std::vector<std::uint32_t> found = ofName(*id, name);
    // The limit applies after sorting, so the best entries are the ones kept.
    for (std::size_t i = 0; i < found.size() && i < static_cast<std::size_t>(std::max(0, limit)); ++i) {
        BoardEntry e = entryAt(found[i]);
        e.rank = rankOf(board, e.position);
        page.entries.push_back(std::move(e));
    }
    return page;
}

// Counts places on boards, not rows: one row can count up to twelve times.
std::int64_t BoardIndex::entryCount() const {
    std::int64_t count = 0;
    for (const RankedList& list : lists)
        count += std::int64_t(list.size());
    return count;
}

// Removes first and then adds the rows left, so that a board that lost an entry can take the best
// remaining row in its place.
void BoardIndex::takeRemoval(const RowRemoval& removal, const std::vector<Row>& left) {
    // An install id takes precedence; the name is used only without one.
    if (removal.installId)
        removeInstall(*removal.installId);
    else if (removal.name)
        removeName(*removal.name);
    for (const Row& row : left)
        add(row);
}
