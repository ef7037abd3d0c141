#pragma once
// Pages kept for as long as the store has not changed: a page asked for
// again is sent from here when the store's version (Store::version, a
// cheap check: a counter of commits on SQLite, the database's snapshot on
// PostgreSQL, which moves with every write of any server) is the one it was
// made at, and it is at most MAX_AGE old (a page that depends on the day,
// or the week, is made again soon after it turns). So several servers on
// one database each cache, and a row sent to one is on the others' next
// page: nothing is invalidated, every use is checked.
//
// Any thread. The pages are kept in shards, each under a lock of its own,
// so that threads asking for different pages seldom wait on each other; a
// page is made outside any lock, and a kept page's body is shared with the
// replies that send it (HttpReply::keptBody), not copied.
#include "server/http/HttpReply.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class Store;

class PageCache {
public:
    static constexpr std::chrono::milliseconds MAX_AGE{1000};
    static constexpr std::size_t MAX_PAGES = 512;

    // The page for key: kept, or made by make (and kept when it is a 200).
    HttpReply answer(const std::string& key, Store& store, const std::function<HttpReply()>& make);

private:
    static constexpr std::size_t SHARDS = 16;
    struct Kept {
        std::string version;
        std::chrono::steady_clock::time_point made;
        std::shared_ptr<const HttpReply> reply; // its body in keptBody
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Kept> pages;
    };
    std::array<Shard, SHARDS> shards;
};
