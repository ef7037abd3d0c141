#pragma once
// The server's counters in the Prometheus text format, for /metrics:
// requests by path and status with a latency histogram, high-score rows by
// what became of them (accepted, unofficial, known, refused), and every
// refusal by its reason (the rows' reasons and the requests' own: rate
// limit, size, method, form, ...). Paths are the server's own routes or
// "other", so a client cannot make new series. Kept in memory from the
// start of the process. Any thread; one lock.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class Metrics {
public:
    explicit Metrics(std::vector<std::string> knownPaths);

    void countRequest(const std::string& path, int status, double seconds);
    // what: "accepted", "unofficial", "known" or "refused".
    void countRows(const std::string& what, std::int64_t rows);
    void countRefusal(const std::string& reason);

    // The whole exposition text.
    std::string render();

    // The label a path is counted under.
    std::string pathLabel(const std::string& path) const;

private:
    std::vector<std::string> paths;
    std::mutex mutex;
    std::map<std::pair<std::string, int>, std::uint64_t> requests;
    std::map<std::string, std::vector<std::uint64_t>> latencyBuckets; // by path, one per bound, cumulative on output
    std::map<std::string, double> latencySums;
    std::map<std::string, std::uint64_t> latencyCounts;
    std::map<std::string, std::int64_t> rows;
    std::map<std::string, std::uint64_t> refusals;
};
