#pragma once
// The ranks an upload's reply gives, on either store: the place of the
// install's and name's entry (its best row, the upload's rows already in
// the boards) in the all-time table, world-wide and in the install's
// country (none for "--"), and the size of each, as the tables show them.
// The install and country are the upload's, or those of the upload that
// first brought its best row. Boards is either store's BoardIndex, after
// the commit.
#include "server/store/Store.h"
#include "server/pages/BoardTypes.h"

template <class Boards>
RowRanks uploadRanks(Boards& boards, std::uint32_t installId, const std::string& countryCode, const std::string& name) {
    RowRanks ranks;
    const BoardKey world{"all", "*", -1};
    if (const auto entry = boards.entryOf(world, installId, name)) {
        ranks.world = boards.rankOf(world, *entry);
        ranks.worldCount = boards.size(world);
    }
    const BoardKey country{"all", countryCode, -1};
    if (countryCode != "--")
        if (const auto entry = boards.entryOf(country, installId, name)) {
            ranks.country = boards.rankOf(country, *entry);
            ranks.countryCount = boards.size(country);
        }
    return ranks;
}
