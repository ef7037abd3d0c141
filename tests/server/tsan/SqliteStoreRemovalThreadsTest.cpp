// Runs under ThreadSanitizer as well: a serving SQLite store taking uploads
// from several threads while another store on the same file (as the
// operator's remove-rows makes one) removes installs and names, and the
// serving store takes the removals in, from its poll and from the test.
// Its boards end as a store opened afresh on the file makes them.
#include "server/store/SqliteStore.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

Upload uploadOf(std::uint32_t install, int i) {
    Upload upload;
    upload.installId = install;
    upload.country = i % 2 ? "DE" : "FR";
    upload.time = 2000 + i;
    upload.clientNetwork = "127.0.0.0/24";
    StoredRow row;
    row.identity.fill(std::uint8_t(i));
    row.identity[0] = std::uint8_t(i >> 8);
    row.name = "Name" + std::to_string(i % 7);
    row.score = 1000 + i * 13 % 997;
    row.wave = 10;
    row.time = 1700000000 + i;
    row.bOfficial = true;
    upload.rows.push_back(row);
    return upload;
}

std::vector<std::string> board(SqliteStore& store) {
    std::vector<std::string> entries;
    for (const BoardEntry& e : store.boardPage(BoardKey{}, std::nullopt, std::nullopt, 1000).entries)
        entries.push_back(std::to_string(e.position.installId) + " " + e.position.name + " " +
                          std::to_string(e.position.score));
    return entries;
}

} // namespace

TEST(SqliteStoreRemovalThreads, RemovalsBesideUploadsLeaveTheBoardsAsTheRowsMakeThem) {
    const std::string folder = testsupport::scratchFolder("removals").string();
    SqliteStore serving(folder, 3);
    constexpr int THREADS = 4;
    constexpr int UPLOADS = 60;
    std::vector<std::thread> uploaders;
    for (int t = 0; t < THREADS; ++t)
        uploaders.emplace_back([&serving, t] {
            for (int i = 0; i < UPLOADS; ++i)
                serving.storeUpload(uploadOf(std::uint32_t(100 + (t * UPLOADS + i) % 9), t * UPLOADS + i));
        });
    {
        SqliteStore command(folder, 1);
        for (int r = 0; r < 6; ++r) {
            if (r % 2)
                command.removeRows({std::nullopt, "Name" + std::to_string(r)}, 5000);
            else
                command.removeRows({std::uint32_t(100 + r), std::nullopt}, 5000);
            serving.applyRemovals();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    for (std::thread& uploader : uploaders)
        uploader.join();
    serving.applyRemovals();
    const std::vector<std::string> shown = board(serving);
    EXPECT_FALSE(shown.empty());
    SqliteStore fresh(folder, 1);
    EXPECT_EQ(shown, board(fresh));
    EXPECT_EQ(serving.boardEntries(), fresh.boardEntries());
}
