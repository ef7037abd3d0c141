#pragma once
// The UDP port the game binds for network play. The score server's network
// test answers with the player's address and this port, which the game then
// keeps as its public address.
#include <cstdint>

inline constexpr std::uint16_t GAME_UDP_PORT = 23006;
