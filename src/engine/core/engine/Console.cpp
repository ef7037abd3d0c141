/*
 * Collects typed characters into a line, runs the line as a command on Enter and draws it with the
 * printed history above. The frame loop calls tick for the keys and render for the drawing; tick
 * hands a finished line to executeCommand, which changes engine fields or answers through print.
 * print adds to history and moves historyIndex, which render reads to choose the lines shown. The
 * commands need the global engine object to exist.
 */
#include "engine/core/engine/Console.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/input/QelInput.h"
#include "engine/media/text/FontGDI.h"
#include "platform/dinput8/DikCodes.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <limits>

QEL_REGISTER_CLASS(Console, QelBase, nullptr)

namespace {

// The text after word, when line begins with it: optional blanks, then
// what follows. False when line does not begin with word.
bool afterWord(const std::string& line, const char* word, const char*& rest) {
    std::size_t n = std::char_traits<char>::length(word);
    // Only the prefix is compared, so "debug5" and "debug 5" both match; "debugger" matches too
    // and is turned down later, when no number is found.
    if (line.compare(0, n, word) != 0)
        return false;
    // rest points into line's own buffer and is valid only while line stays unchanged.
    rest = line.c_str() + n;
    return true;
}

// A command word followed by optional blanks and a decimal integer; what
// follows the number is ignored. Values beyond the int range are held to it.
bool scanIntCommand(const std::string& line, const char* word, int& out) {
    const char* rest = nullptr;
    if (!afterWord(line, word, rest))
        return false;
    char* end = nullptr;
    // strtoll skips leading blanks and stops at its own limits on overflow, so the clamp below
    // still works: "debug 99999999999" gives 2147483647.
    long long number = std::strtoll(rest, &end, 10);
    if (end == rest)
        return false;
    if (number < std::numeric_limits<int>::min())
        number = std::numeric_limits<int>::min();
    if (number > std::numeric_limits<int>::max())
        number = std::numeric_limits<int>::max();
    out = static_cast<int>(number);
    return true;
}

// Works like scanIntCommand but without a clamp; strtod also reads words such as "inf" and "nan",
// so the caller must check the range.
bool scanDoubleCommand(const std::string& line, const char* word, double& out) {
    const char* rest = nullptr;
    if (!afterWord(line, word, rest))
        return false;
    char* end = nullptr;
    double number = std::strtod(rest, &end);
    if (end == rest)
        return false;
    out = number;
    return true;
}

} // namespace

Console::Console() {
    bEnabled = qel ? !qel->bDebugLocked : false;
    logEvent("Console::Console", "Starting console...");
}

Console::~Console() = default;

void Console::tick(double /*time*/, double /*dt*/) {
    QelInput* input = qel ? qel->pQelInput : nullptr;
    if (!input)
        return;
    if (bEnabled && input->isKeyDown(DIK_LSHIFT) && input->isKeyPressedNow(DIK_GRAVE)) {
        bVisible = !bVisible;
        // Leaving here keeps the grave key that opened the console out of the input line.
        return;
    }
    if (!bVisible)
        return;

    int c = input->keyToAscii(input->getNewKey());
    if (c == 13) {
        std::string line = inputLine;
        executeCommand(line);
        inputLine.clear();
    } else if (c == 8) {
        if (!inputLine.empty())
            inputLine.pop_back();
    } else if (c != 0) {
        inputLine.push_back(static_cast<char>(c));
    }

    // The size is taken after the command has run, so lines it printed count. The keys are tested
    // as held, which scrolls one line per frame.
    int size = static_cast<int>(history.size());
    if (input->isKeyDown(DIK_PRIOR) && historyIndex > 0)
        --historyIndex;
    else if (input->isKeyDown(DIK_NEXT) && historyIndex < size - 1)
        ++historyIndex;
}

void Console::render() {
    if (!bVisible || !qel || !qel->pFontGDI)
        return;
    FontGDI* font = qel->pFontGDI;
    int inputY = (qel->pQelGraphics ? qel->pQelGraphics->screenHeight : 480) - 12;
    // The cursor changes every eighth of a second: at 2.30 s the product is 18.4, floored to an
    // even 18, and it shows; at 2.40 s it is 19 and hides.
    long eighths = static_cast<long>(std::floor(qel->timer.lastTime * 8.0));
    if (eighths % 2 == 0)
        font->draw(0, inputY, "> %s_", inputLine.c_str());
    else
        font->draw(0, inputY, "> %s", inputLine.c_str());
    int y = inputY;
    for (int i = historyIndex, drawn = 0; i >= 0 && drawn <= maxLines; --i, ++drawn) {
        y -= 10;
        font->draw(8, y, "%s", history[static_cast<std::size_t>(i)].c_str());
    }
}

void Console::print(const char* fmt, ...) {
    // Tested before the line is added. With an empty history -1 equals 0 - 1, so the first line
    // moves the index to 0.
    bool bFollow = historyIndex == static_cast<int>(history.size()) - 1;
    std::string line;
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args, line);
    va_end(args);
    history.push_back(line);
    if (qel && qel->pLogger)
        qel->pLogger->log("> %s", line.c_str());
    if (bFollow)
        ++historyIndex;
}

void Console::executeCommand(const std::string& line) {
    int number = 0;
    double seconds = 0;
    if (line == "error")
        QEL_ERROR("Error requested.", "Console::executeCommand");
    if (scanIntCommand(line, "debug", number)) {
        qel->debugLevel = number;
        return;
    }
    // A period that is not finite and positive would stall or spin the frame
    // pacer: it counts as an unreadable number.
    if (scanDoubleCommand(line, "fps", seconds) && std::isfinite(seconds) && seconds > 0) {
        qel->timer.setPeriod(seconds);
        return;
    }
    if (scanIntCommand(line, "fontcache", number)) {
        if (qel->pQelGraphics)
            qel->pQelGraphics->bEnableFontCache = number != 0;
        return;
    }
    if (scanIntCommand(line, "rel", number)) {
        qel->bDebugLocked = number != 0;
        return;
    }
    if (line == "crash")
        QEL_ERROR("Crash requested.", "Console::executeCommand");
    if (!line.empty())
        print("Unknown command: %s", line.c_str());
}
