/*
 * Checks names against EDIT_CHARACTERS.
 */
#include "common/NameCharacters.h"

#include <cstring>

bool NameCharacters::isAllowed(int c) {
    // memchr looks only at the low byte, so without the range check 289 would pass as '!'; the
    // size leaves out the closing NUL.
    return c > 0 && c < 256 && std::memchr(EDIT_CHARACTERS, c, sizeof EDIT_CHARACTERS - 1) != nullptr;
}

bool NameCharacters::isValidName(std::string_view name) {
    if (name.empty() || name.size() > static_cast<std::size_t>(MAX_NAME_LENGTH))
        return false;
    for (char c : name)
        if (!isAllowed(static_cast<unsigned char>(c)))
            return false;
    return true;
}
