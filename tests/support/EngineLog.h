#pragma once
// Reading back the engine's log file (Logger::logPath) in a test.
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

// The log's messages without their time prefixes, in order.
inline std::vector<std::string> readLog(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos || (line[0] != '+' && line[0] != '\t'))
            continue;
        lines.push_back(line.substr(tab + 1));
    }
    return lines;
}

} // namespace testsupport
