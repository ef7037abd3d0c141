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
// Any thread; the page is made outside the lock.
#include "server/http/HttpReply.h"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class Store;

class PageCache {
public:
    static constexpr std::chrono::milliseconds MAX_AGE{1000};
    static constexpr std::size_t MAX_PAGES = 512;

    // The page for key: kept, or made by make (and kept when it is a 200).
    HttpReply answer(const std::string& key, Store& store, const std::function<HttpReply()>& make);

private:
    struct Kept {
        std::string version;
        std::chrono::steady_clock::time_point made;
        HttpReply reply;
    };
    std::mutex mutex;
    std::map<std::string, Kept> pages;
};
