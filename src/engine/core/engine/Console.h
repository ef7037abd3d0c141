#pragma once
// The developers' command line drawn over the game: a one-line input with a
// blinking cursor at the bottom of the screen and the scroll-back history of
// printed lines above it. Available only when debugging was unlocked when it
// was made (bEnabled); left Shift with the grave key shows and hides it.
// While shown it takes one typed character per frame from the key slots
// (the keys still reach the rest of the program), runs a fixed set of
// commands on Enter, and mirrors every printed line into the log. Owned by
// the engine object (qel->pConsole), not placed in the object tree; the frame
// loop ticks it and draws it through the debug font. Main thread only.
#include "engine/core/objects/QelBase.h"

#include <cstdint>
#include <string>
#include <vector>

class Console : public QelBase {
public:
    Console();
    ~Console() override;
    const ClassInfo* getClassInfo() const override;

    // Key handling for one ticking frame; both arguments are ignored.
    void tick(double time, double dt) override;
    // The input line and up to maxLines + 1 history lines; nothing while hidden.
    void render() override;

    // Appends a formatted line to the history and logs it as "> line". The
    // view follows the newest line unless it was scrolled back.
    void print(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Runs one command line: "error", "crash" (both fatal), "debug N",
    // "fps SECONDS" (a finite positive frame period), "fontcache N", "rel N".
    // Anything else that is not empty is reported as an unknown command.
    virtual void executeCommand(const std::string& line);

    // Every printed line, oldest first; never trimmed.
    std::vector<std::string> history;
    // The newest history line shown (just above the input line); -1 while
    // the history is empty.
    std::int32_t historyIndex = -1;
    std::string inputLine;
    bool bVisible = false;
    // History lines drawn above the newest one shown.
    std::int32_t maxLines = 40;
    // Fixed at construction: debugging was unlocked then.
    bool bEnabled = false;
};
