#pragma once
// The server's log on stderr (journald takes it under systemd): one line
// per request,
//   <method> <path> <status> <bytes>B <ms>ms <client network> [<refusal>]
// the path without its query, and never a whole client address, a header
// or a body; plus the lines of start, stop and faults. Bytes from a client
// that are not printable ASCII are written as '?', and long words are cut,
// so a request cannot forge or break a line. Any thread; one line at a time.
#include <cstddef>
#include <string>

class RequestLog {
public:
    static constexpr std::size_t WORD_MAX = 160;

    static void request(const std::string& method, const std::string& path, int status, std::size_t bytes,
                        double seconds, const std::string& network, const std::string& refusal);
    static void note(const std::string& text);
    // The word as it may appear in the log.
    static std::string printable(const std::string& word);
};
