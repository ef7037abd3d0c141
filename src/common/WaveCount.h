#pragma once
// The number of waves in a game: a high-score row reaches wave 1 to
// NUMWAVES, and the score server refuses a row outside that.
inline constexpr int NUMWAVES = 110;
