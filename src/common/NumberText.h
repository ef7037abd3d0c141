#pragma once
// Whole numbers as the game writes them: the digits of the magnitude in
// groups of three from the right, joined by a language's thousands
// separator, with '-' in front of a negative value ("-1,000"). The game's
// front end takes the separator from the current language; the score
// server from the language of its reply. Pure; any thread.
#include <string>
#include <string_view>

class NumberText {
public:
    static std::string withThousands(long long value, std::string_view separator);
};
