/*
 * Formats the server's log lines and writes each one whole to stderr, holding the lock only for
 * the write and its flush.
 */
#include "server/http/RequestLog.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex lineLock;

void writeLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(lineLock);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace

std::string RequestLog::printable(const std::string& word) {
    std::string out;
    // The cut comes first: a word of 200 bytes leaves as its first 160 and "...", 163 in all. A
    // space becomes '?' too, so a word stays one field.
    for (char c : word.substr(0, WORD_MAX))
        out += c > 0x20 && c < 0x7F ? c : '?';
    if (word.size() > WORD_MAX)
        out += "...";
    return out.empty() ? "-" : out;
}

void RequestLog::request(const std::string& method, const std::string& path, int status, std::size_t bytes,
                         double seconds, const std::string& network, const std::string& refusal) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, " %d %zuB %.1fms ", status, bytes, seconds * 1000.0);
    std::string line = printable(method) + " " + printable(path) + numbers + printable(network);
    if (!refusal.empty())
        line += " " + printable(refusal);
    writeLine(line + "\n");
}

void RequestLog::note(const std::string& text) {
    // Unlike printable, this keeps spaces and the full length.
    std::string line;
    for (char c : text)
        line += (c >= 0x20 && c < 0x7F) ? c : '?';
    writeLine("tovmira-server: " + line + "\n");
}
