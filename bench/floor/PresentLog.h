#pragma once
// What the present counter (libtovpresents.so, preloaded into a measured
// program) shares with the benchmark that started it: a file mapped by both,
// named by TOV_PRESENT_LOG. Each buffer swap is counted with its time and,
// when TOV_PRESENT_WATCH names a file, that file's size at the swap, so a
// benchmark can tell which present first followed a line the program logged.
// Triangles sent to GL are counted too (a quad is two).
#include <atomic>
#include <cstdint>

struct PresentLog {
    static constexpr int KEPT = 4096; // presents whose time and watched size are kept
    std::atomic<std::uint64_t> presents;
    std::atomic<std::uint64_t> triangleVertices;
    std::atomic<std::int64_t> timeNs[KEPT];      // CLOCK_MONOTONIC after the swap returned
    std::atomic<std::int64_t> watchedBytes[KEPT]; // -1 without a watched file
};
