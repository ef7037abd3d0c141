// Text from outside the program that decides what the program does next,
// over arbitrary bytes. The first byte picks a step from STEPS; the rest is
// that step's input:
// - the network test's reply: the check that takes it as the player's public
//   address, and the lines a failed test shows;
// - the user's configuration, from which the web addresses are read;
// - what a peer sent on the one-copy channel so far.
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/net/NetAddress.h"
#include "engine/core/objects/Utilities.h"
#include "frontend/global/WebLinks.h"
#include "frontend/widgets/OutsideText.h"
#include "platform/win32/WinInstance.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

void fuzzTestReply(const std::string& reply) {
    if (NetAddress::parse(reply)) {
        // An accepted reply is stored without a name lookup and prints back
        // the way it came, less leading zeros.
        NetAddress address(reply);
        unsigned a, b, c, d, port;
        char rest;
        if (std::sscanf(reply.c_str(), "%u.%u.%u.%u:%u%c", &a, &b, &c, &d, &port, &rest) != 5 ||
            address.toString() != std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) +
                                      "." + std::to_string(d) + ":" + std::to_string(port))
            __builtin_trap();
    }
    // The reply's lines as the request splits them, then what a screen shows.
    std::vector<std::string> lines;
    std::string rest = reply;
    while (!rest.empty())
        lines.push_back(popLine(rest));
    const std::vector<std::string> shown = OutsideText::lastLines(lines);
    if (shown.size() != std::min(lines.size(), OutsideText::MAX_LINES))
        __builtin_trap();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::string& line = shown[i];
        if (line.size() != lines[lines.size() - shown.size() + i].size())
            __builtin_trap();
        for (char ch : line)
            if (static_cast<unsigned char>(ch) < 0x20 || ch == '|')
                __builtin_trap(); // the layout would read it as markup
    }
}

// What reaches the browser launcher or the HTTP layer as an address: never
// an option, never a word break, and always a web scheme with a host.
void checkLinkBase(const std::string& text) {
    if (text.empty() || text[0] == '-' ||
        text.find_first_of(std::string(" \t\r\n\x7f\0", 6)) != std::string::npos)
        __builtin_trap();
    std::string lower;
    for (char ch : text.substr(0, 8))
        lower += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    const std::size_t host = lower.rfind("https://", 0) == 0 ? 8 : lower.rfind("http://", 0) == 0 ? 7 : 0;
    if (host == 0 || text.size() <= host)
        __builtin_trap();
}

// The input is the user's configuration file: whatever it holds, the links
// made from it are safe ones.
void fuzzWebAddresses(const std::string& configuration) {
    static Qel* engine = new Qel(QelWithoutServices{});
    qel = engine;
    MemoryIniFile config("");
    config.parse(configuration.data(), static_cast<int>(configuration.size()));
    engine->pConfig = &config;
    const std::string server = WebLinks::getWebServer();
    const std::string site = WebLinks::getWebSite();
    checkLinkBase(server);
    checkLinkBase(site);
    checkLinkBase(WebLinks::getServerLink("/qzr/highscoretable.php"));
    checkLinkBase(WebLinks::getWebsiteLink());
    engine->pConfig = nullptr;
}

void fuzzStopRequest(const std::string& received) {
    const StopRequest request = classifyStopRequest(received.data(), received.size());
    // Only a whole word is a request (what follows it is never read); a true
    // beginning of one may still become it; anything else is refused. The
    // two words share no beginning, so at most one can match.
    StopRequest expected = StopRequest::Refused;
    for (const auto& [word, whole] : {std::pair<std::string, StopRequest>{"close", StopRequest::Close},
                                      std::pair<std::string, StopRequest>{"raise", StopRequest::Raise}}) {
        const std::string head = received.substr(0, word.size());
        if (!head.empty() && word.compare(0, head.size(), head) == 0)
            expected = head.size() == word.size() ? whole : StopRequest::NotYet;
    }
    if (request != expected)
        __builtin_trap();
}

using Step = void (*)(const std::string& input);
constexpr Step STEPS[] = {fuzzTestReply, fuzzWebAddresses, fuzzStopRequest};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 8192)
        return 0;
    STEPS[data[0] % std::size(STEPS)](std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
}
