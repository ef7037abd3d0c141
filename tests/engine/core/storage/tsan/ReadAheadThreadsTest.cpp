// Runs under ThreadSanitizer as well: workers read a small archive of their
// own and prepare its entries while the owner takes the products.
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/ReadAhead.h"
#include "engine/core/storage/WadReader.h"
#include "engine/core/storage/WadWriter.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A product that keeps the bytes it was made from.
struct Copy : ReadAhead::Prepared {
    std::string name;
    Bytes bytes;
};

// The returned function captures nothing and writes only to its own product, so several workers
// can run it at once without a lock.
ReadAhead::Prepare copying() {
    return [](const std::string& name, Bytes& bytes) {
        auto copy = std::make_unique<Copy>();
        copy->name = name;
        copy->bytes = bytes;
        return copy;
    };
}

std::string textOf(const std::unique_ptr<ReadAhead::Prepared>& product) {
    auto* copy = dynamic_cast<Copy*>(product.get());
    return copy ? std::string(copy->bytes.begin(), copy->bytes.end()) : "<none>";
}

// An archive of the named texts, compressed or not, and its directory.
class SmallArchive : public testing::Test {
protected:
    // A failed ASSERT here returns only from this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void write(const std::map<std::string, std::string>& files, bool bCompress) {
        folder = testsupport::scratchFolder("readahead");
        path = (folder / "small.dat").string();
        std::vector<WadWriter::Source> sources;
        for (const auto& [name, text] : files)
            sources.push_back({name, name});
        // No source file exists on disk: the callback looks the text up by entry name. Holding
        // files by reference is fine because the callback is used only during the write call
        // below.
        auto read = [&files](const WadWriter::Source& s, Bytes& out) {
            const std::string& text = files.at(s.name);
            out.assign(text.begin(), text.end());
            return true;
        };
        std::string error;
        ASSERT_TRUE(WadWriter::write(path, sources, bCompress, read, [](const std::string&) {}, error)) << error;
        DiskFile file(path, DiskFile::READ);
        Bytes all(static_cast<std::size_t>(file.size));
        ASSERT_EQ(file.read(all.data(), file.size), file.size);
        std::vector<WadEntry> list;
        std::string problem;
        ASSERT_EQ(WadReader::readDirectory(all.data(), all.size(), file.size, path, list, problem), WadStatus::Ok)
            << problem;
        // Keyed by name, so a second write in the same test replaces the entries of the first
        // archive.
        for (WadEntry& e : list)
            entries[e.name] = e;
    }
    void TearDown() override {
        // A failed test leaves its archive behind. The folder is still empty if write never ran,
        // and then there is nothing to remove.
        if (!HasFailure() && !folder.empty())
            fs::remove_all(folder);
    }
    fs::path folder;
    std::string path;
    std::map<std::string, WadEntry> entries;
};

TEST_F(SmallArchive, EachQueuedFileComesBackPreparedOnceInAnyStoredForm) {
    for (bool bCompress : {false, true}) {
        SCOPED_TRACE(bCompress ? "compressed" : "plain");
        ASSERT_NO_FATAL_FAILURE(write({{"a.txt", std::string(3000, 'a')}, {"b.txt", "bee"}, {"c.txt", "sea"}}, bCompress));
        ReadAhead ahead(2, 2);
        // a.txt is queued twice and must give two products, one for each add.
        for (const char* name : {"a.txt", "b.txt", "a.txt", "c.txt"})
            ahead.add(entries.at(name), copying());
        EXPECT_EQ(textOf(ahead.take("a.txt")), std::string(3000, 'a'));
        // Taken out of order, and the second copy of a name after the first.
        EXPECT_EQ(textOf(ahead.take("c.txt")), "sea");
        // By now c.txt, the fourth in the queue, has been taken ahead of b.txt and this second
        // a.txt. Skipping forward must not lose the files passed over.
        EXPECT_EQ(textOf(ahead.take("a.txt")), std::string(3000, 'a'));
        EXPECT_EQ(textOf(ahead.take("b.txt")), "bee");
        EXPECT_EQ(ahead.take("a.txt"), nullptr) << "both copies are taken";
        EXPECT_EQ(ahead.take("never.txt"), nullptr);
        // Takes that returned null are not counted.
        EXPECT_EQ(ahead.taken(), 4);
    }
}

TEST_F(SmallArchive, AFileThatCannotBeReadOrPreparedIsNotReadyAndTheOthersAre) {
    ASSERT_NO_FATAL_FAILURE(write({{"good.txt", "good"}, {"refused.txt", "refused"}, {"last.txt", "last"}}, false));
    WadEntry outside = entries.at("good.txt");
    outside.name = "outside.txt";
    // 1 << 20 is 1,048,576, far beyond an archive holding three short texts.
    outside.offset = 1 << 20; // past the end of the archive
    WadEntry missing = entries.at("good.txt");
    missing.name = "missing.txt";
    missing.wadName = (folder / "no-such.dat").string();
    // The window of 8 is wider than the five files queued, so it holds none of them back.
    ReadAhead ahead(2, 8);
    ahead.add(outside, copying());
    ahead.add(missing, copying());
    // Here the bytes are read without trouble and the prepare step itself gives no product.
    ahead.add(entries.at("refused.txt"), [](const std::string&, Bytes&) { return nullptr; });
    ahead.add(entries.at("good.txt"), copying());
    ahead.add(entries.at("last.txt"), copying());
    // Each of these takes has to return null rather than wait for a product that will not come.
    for (const char* name : {"outside.txt", "missing.txt", "refused.txt"})
        EXPECT_EQ(ahead.take(name), nullptr) << name;
    EXPECT_EQ(textOf(ahead.take("good.txt")), "good");
    EXPECT_EQ(textOf(ahead.take("last.txt")), "last");
    EXPECT_EQ(ahead.taken(), 2);
}

TEST_F(SmallArchive, WorkersStayWithinTheWindowOfTheLastFileTaken) {
    std::map<std::string, std::string> files;
    // Numbers from 100 to 139 all have three digits, so the map's order is also the numeric order.
    // The lengths differ too, so a product handed out under the wrong name would fail the
    // comparison.
    for (int i = 0; i < 40; ++i)
        files["f" + std::to_string(100 + i)] = std::string(static_cast<std::size_t>(100 + i), 'x');
    ASSERT_NO_FATAL_FAILURE(write(files, true));
    constexpr int WINDOW = 3;
    std::atomic<int> started{0}, mostAhead{0};
    std::atomic<int> takenSoFar{0};
    // Declared after the counters, so it is destroyed before them. The prepare functions hold the
    // counters by reference and run on the workers.
    ReadAhead ahead(4, WINDOW);
    for (const auto& [name, text] : files)
        ahead.add(entries.at(name), [&](const std::string& n, Bytes& bytes) {
            // With 5 files taken, the eighth start gives 8 - 5 = 3, just within the window. The
            // owner counts a take before making it, so this can read low but not high.
            int lead = ++started - takenSoFar.load();
            int was = mostAhead.load();
            // Raises the shared maximum without a lock. A failed exchange loads the current value
            // into was, so the loop ends once another worker has stored a lead at least as large.
            while (lead > was && !mostAhead.compare_exchange_weak(was, lead)) {
            }
            auto copy = std::make_unique<Copy>();
            copy->name = n;
            copy->bytes = bytes;
            return copy;
        });
    for (const auto& [name, text] : files) {
        // Counted before the take lets the workers move on.
        ++takenSoFar;
        ASSERT_EQ(textOf(ahead.take(name)), text) << name;
    }
    EXPECT_EQ(started.load(), 40);
    EXPECT_LE(mostAhead.load(), WINDOW) << "no file is started more than the window ahead of the last one taken";
}

TEST_F(SmallArchive, GoingAwayWithFilesNotTakenStopsTheWorkers) {
    std::map<std::string, std::string> files;
    for (int i = 0; i < 30; ++i)
        files["g" + std::to_string(i)] = std::string(5000, static_cast<char>('a' + i % 26));
    ASSERT_NO_FATAL_FAILURE(write(files, true));
    // Outside the inner block, so that it outlives the workers that increment it.
    std::atomic<int> prepared{0};
    {
        ReadAhead ahead(3, 30);
        for (const auto& [name, text] : files)
            ahead.add(entries.at(name), [&prepared](const std::string&, Bytes&) {
                ++prepared;
                return std::make_unique<Copy>();
            });
        // In the map's order g3 comes after g0, g1, g10 to g19, g2 and g20 to g29, which makes it
        // the 24th of 30. The window of 30 lets the workers reach it with nothing taken before.
        EXPECT_NE(ahead.take("g3"), nullptr);
    }
    // At least g3 was prepared, and no file may be prepared twice. How many more were finished
    // depends on timing, and getting here at all shows that the destructor returned with files
    // still queued.
    EXPECT_GE(prepared.load(), 1);
    EXPECT_LE(prepared.load(), 30);
}

} // namespace
