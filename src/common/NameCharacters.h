#pragma once
// The characters a player's name may hold, as the name entry and the edit
// boxes take them from the keyboard: '!' to '}' with the grave accent
// replaced by a second apostrophe, then the space; so every printable ASCII
// character and the space except '`' and '~'. A name is at most
// MAX_NAME_LENGTH of them (its field holds a NUL after them). The score
// server refuses a row whose name holds anything else. Pure; any thread.
#include <cstddef>
#include <string_view>

inline constexpr char EDIT_CHARACTERS[] =
    "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_'abcdefghijklmnopqrstuvwxyz{|} ";
static_assert(sizeof EDIT_CHARACTERS - 1 == 94, "94 characters, the apostrophe twice");

class NameCharacters {
public:
    static constexpr int MAX_NAME_LENGTH = 15;

    // True for a character code (as typed: 1 to 255) of EDIT_CHARACTERS.
    static bool isAllowed(int c);
    // True when name is 1 to MAX_NAME_LENGTH allowed characters.
    static bool isValidName(std::string_view name);
};
