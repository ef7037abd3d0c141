#include "server/pages/PageCache.h"

#include "server/store/Store.h"

HttpReply PageCache::answer(const std::string& key, Store& store, const std::function<HttpReply()>& make) {
    // The version is read before the page is made, so a page kept under it
    // holds at least what the store held then.
    const std::string version = store.version();
    const auto now = std::chrono::steady_clock::now();
    Shard& shard = shards[std::hash<std::string>{}(key) % SHARDS];
    std::shared_ptr<const HttpReply> found;
    {
        std::lock_guard<std::mutex> lock(shard.mutex);
        const auto kept = shard.pages.find(key);
        if (kept != shard.pages.end() && kept->second.version == version && now - kept->second.made < MAX_AGE)
            found = kept->second.reply;
    }
    if (found)
        return *found;
    HttpReply reply = make();
    if (reply.status != 200)
        return reply;
    if (!reply.keptBody) {
        reply.keptBody = std::make_shared<const std::string>(std::move(reply.body));
        reply.body.clear();
    }
    auto kept = std::make_shared<const HttpReply>(reply);
    std::unordered_map<std::string, Kept> dropped; // freed outside the lock
    {
        std::lock_guard<std::mutex> lock(shard.mutex);
        if (shard.pages.size() >= MAX_PAGES / SHARDS)
            dropped.swap(shard.pages);
        shard.pages.insert_or_assign(key, Kept{version, now, std::move(kept)});
    }
    return reply;
}
