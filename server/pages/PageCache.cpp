#include "server/pages/PageCache.h"

#include "server/store/Store.h"

HttpReply PageCache::answer(const std::string& key, Store& store, const std::function<HttpReply()>& make) {
    // The version is read before the page is made, so a page kept under it
    // holds at least what the store held then.
    const std::string version = store.version();
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = pages.find(key);
        if (found != pages.end() && found->second.version == version && now - found->second.made < MAX_AGE)
            return found->second.reply;
    }
    HttpReply reply = make();
    if (reply.status == 200) {
        std::lock_guard<std::mutex> lock(mutex);
        if (pages.size() >= MAX_PAGES)
            pages.clear();
        pages[key] = Kept{version, now, reply};
    }
    return reply;
}
