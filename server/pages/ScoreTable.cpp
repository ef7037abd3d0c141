/*
 * Chooses the one store call that answers a query and, when no rows come back, the reason to give
 * for it.
 */
#include "server/pages/ScoreTable.h"

#include "server/store/Store.h"
#include "server/pages/GameTexts.h"

ScoreTableView ScoreTableView::fetch(const ScoreQuery& query, Store& store, std::int64_t now) {
    ScoreTableView view;
    view.board = query.board(now);
    // Read before the rows: an upload in between leaves this time too old rather than too new.
    view.lastChange = store.lastUploadTime();
    if (!query.country.empty() && GameTexts::countryRow(query.country) < 0) {
        view.empty = Empty::COUNTRY;
        return view;
    }
    view.total = store.boardSize(view.board);
    if (!query.around.empty()) {
        BoardPosition found;
        if (auto page = store.boardAround(view.board, query.around, PAGE_ROWS, found)) {
            view.page = std::move(*page);
            view.marked = found;
        }
    } else if (!query.name.empty()) {
        view.page = store.boardNamed(view.board, query.name, PAGE_ROWS);
    } else {
        view.page = store.boardPage(view.board, query.after, query.before, PAGE_ROWS);
    }
    // The order matters: a name sought in an empty board reports TABLE, not NAME. END is left for
    // a cursor with nothing beyond it.
    if (view.page.entries.empty())
        view.empty = view.total == 0                                  ? Empty::TABLE
                     : !query.around.empty() || !query.name.empty() ? Empty::NAME
                                                                    : Empty::END;
    return view;
}
