#pragma once
// The game's global object.
#include <string>

class Global {
public:
    // The game's internal name, "Tovmira": the stem of the configuration,
    // log and crash file names.
    static std::string getGameName();
};
