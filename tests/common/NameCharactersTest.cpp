/*
 * Checks which characters a name may hold and how long it may be, first on whole names and then on
 * each byte value by itself.
 */
#include "common/NameCharacters.h"

#include <gtest/gtest.h>

#include <string>

TEST(NameCharacters, ANameIsOneToFifteenOfTheCharactersTheNameEntryTakes) {
    const struct {
        std::string name;
        bool bValid;
    } cases[] = {
        {"Ann", true},
        {"Autopilot-2", true},
        {"!\"#$%&'()*+,-./", true},
        {"a b{|}[\\]^_@?<>", true},
        {"ABCDEFGHIJKLMNO", true},
        {"ABCDEFGHIJKLMNOP", false}, // sixteen
        {"", false},
        {"back`tick", false},
        {"tilde~", false},
        {"tab\there", false},
        {std::string("nul\0in", 6), false},
        {"caf\xe9", false}, // the fonts draw it, but no key of the name entry types it
        {"\x7f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameCharacters::isValidName(c.name), c.bValid) << '"' << c.name << '"';
}

TEST(NameCharacters, EveryTypableCharacterIsPrintableAscii) {
    // The upper bound '}' shuts out the tilde and 0x7F, and the backtick is the one gap inside the
    // range, which leaves 93 allowed characters.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(NameCharacters::isAllowed(c), c >= ' ' && c <= '}' && c != '`') << c;
}
