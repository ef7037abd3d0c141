#pragma once
// The engine ends the program on data it will not take (a damaged archive
// entry, a sound it cannot decode, an object id it does not know). In the fuzz
// build that fatal path throws back to the target instead, so a refusal is
// told apart from a crash and the next input runs in the same process.
#include "engine/core/storage/ErrorManager.h"

#include <string>
#include <utility>

struct FatalRefusal {
    std::string text;
};

// Runs step; true when it ended on the fatal path. A refusal always says
// what it refused, so an empty text is a fault of its own.
template <class Step> bool endsFatally(Step&& step) {
    ErrorManager::fuzzFatalHook = [](const std::string& text) { throw FatalRefusal{text}; };
    try {
        std::forward<Step>(step)();
    } catch (const FatalRefusal& refusal) {
        if (refusal.text.empty())
            __builtin_trap();
        return true;
    }
    return false;
}
