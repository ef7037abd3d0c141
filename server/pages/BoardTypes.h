#pragma once
// The ranked tables as the store keeps them: a board is one table a page
// shows (a period, a country or all, a difficulty or both), holding the best
// official row of each install and name; a key places an entry in its
// board's order. Values; any thread.
#include <cstdint>
#include <string>
#include <vector>

struct BoardKey {
    std::string period = "all"; // "all", "M2025-12" or "W2025-12-22" (the Monday)
    std::string country = "*";  // "*" or the two letters ("--" for no country)
    int difficulty = -1;        // -1 both, 0 rookie, 1 veteran
};

// An entry's place: score down, wave down, the earlier row time, the lower
// install id, the name; two entries never share a key.
struct BoardPosition {
    std::int32_t score = 0;
    std::int32_t wave = 0;
    std::int64_t time = 0;
    std::uint32_t installId = 0;
    std::string name;
};

struct BoardEntry {
    BoardPosition position;
    std::int32_t difficulty = 0;
    std::string country;
    std::int64_t rank = 0; // 1 + the entries of the board placed before it
};

struct BoardPage {
    std::vector<BoardEntry> entries; // in the board's order
    bool bMoreBefore = false;
    bool bMoreAfter = false;
};
