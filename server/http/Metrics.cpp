/*
 * Keeps the counters in maps behind one mutex and prints them as Prometheus text. The counting
 * calls only add, and render reads all the maps under the same lock, so a page shows a single
 * moment. countRequest fills the three latency maps together under one label, which is why render
 * can walk latencyBuckets and find the same label in the other two.
 */
#include "server/http/Metrics.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// The latency histogram's upper bounds in seconds.
constexpr double LATENCY_BOUNDS[] = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1.0, 2.5, 5.0, 10.0};
constexpr std::size_t BOUNDS = std::size(LATENCY_BOUNDS);

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

Metrics::Metrics(std::vector<std::string> knownPaths) : paths(std::move(knownPaths)) {
    // Seeded so that each result is printed as 0 from the first page on, rather than appearing
    // with its first row.
    for (const char* what : {"accepted", "unofficial", "known", "refused"})
        rows[what] = 0;
}

// Compares whole strings, so a known path with a slash added counts as other. Needs no lock, as
// paths does not change after construction.
std::string Metrics::pathLabel(const std::string& path) const {
    return std::find(paths.begin(), paths.end(), path) != paths.end() ? path : "other";
}

void Metrics::countRequest(const std::string& path, int status, double seconds) {
    const std::string label = pathLabel(path);
    std::lock_guard<std::mutex> lock(mutex);
    ++requests[{label, status}];
    std::vector<std::uint64_t>& buckets = latencyBuckets[label];
    buckets.resize(BOUNDS);
    // A request is counted just in the first bucket whose bound it fits: 0.03 s goes to the 0.05
    // one. One over 10 s enters no bucket and shows in the sum and count alone.
    for (std::size_t i = 0; i < BOUNDS; ++i)
        if (seconds <= LATENCY_BOUNDS[i]) {
            ++buckets[i];
            break;
        }
    latencySums[label] += seconds;
    ++latencyCounts[label];
}

void Metrics::countRows(const std::string& what, std::int64_t count) {
    std::lock_guard<std::mutex> lock(mutex);
    rows[what] += count;
}

void Metrics::countRefusal(const std::string& reason) {
    std::lock_guard<std::mutex> lock(mutex);
    ++refusals[reason];
}

std::string Metrics::render() {
    std::lock_guard<std::mutex> lock(mutex);
    std::string out;
    out += "# HELP tovmira_requests_total Requests answered, by path and status.\n"
           "# TYPE tovmira_requests_total counter\n";
    for (const auto& [key, count] : requests)
        out += "tovmira_requests_total{path=\"" + key.first + "\",status=\"" + std::to_string(key.second) +
               "\"} " + std::to_string(count) + "\n";
    out += "# HELP tovmira_request_duration_seconds Time from a request's headers to its answer.\n"
           "# TYPE tovmira_request_duration_seconds histogram\n";
    for (const auto& [path, buckets] : latencyBuckets) {
        std::uint64_t cumulative = 0;
        for (std::size_t i = 0; i < BOUNDS; ++i) {
            // Prometheus wants each bucket to include the smaller ones, so the running sum is made
            // here: after requests of 0.03 s and 0.2 s, the line for 0.1 says 1 and those from
            // 0.25 up say 2.
            cumulative += buckets[i];
            out += "tovmira_request_duration_seconds_bucket{path=\"" + path + "\",le=\"" + number(LATENCY_BOUNDS[i]) +
                   "\"} " + std::to_string(cumulative) + "\n";
        }
        out += "tovmira_request_duration_seconds_bucket{path=\"" + path + "\",le=\"+Inf\"} " +
               std::to_string(latencyCounts[path]) + "\n";
        out += "tovmira_request_duration_seconds_sum{path=\"" + path + "\"} " + number(latencySums[path]) + "\n";
        out += "tovmira_request_duration_seconds_count{path=\"" + path + "\"} " +
               std::to_string(latencyCounts[path]) + "\n";
    }
    out += "# HELP tovmira_rows_total High-score rows uploaded, by what became of them.\n"
           "# TYPE tovmira_rows_total counter\n";
    for (const auto& [what, count] : rows)
        out += "tovmira_rows_total{result=\"" + what + "\"} " + std::to_string(count) + "\n";
    out += "# HELP tovmira_refusals_total Refusals, by reason.\n"
           "# TYPE tovmira_refusals_total counter\n";
    for (const auto& [reason, count] : refusals)
        out += "tovmira_refusals_total{reason=\"" + reason + "\"} " + std::to_string(count) + "\n";
    return out;
}
