/*
 * Checks the registry of class records: how names are hashed, how records are linked, sorted,
 * numbered and looked up, and how kinship follows the parent pointers. Constructing a ClassInfo
 * links it into the one shared registry, so the fixture empties that registry before a test and
 * restores it afterwards. One test puts the program's own list back and compares it with a fixed
 * table; the others build small lists of their own. Indexes and the sorted records exist only
 * after sortByName, so the tests construct first, sort next and look up by index last.
 */
#include "engine/core/objects/ClassRegistry.h"
#include "engine/core/objects/QelBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
// One expected record. The row number doubles as the index the record must get from sorting, so
// rows have to stay in byte order of their names.
struct Row {
    const char* name;
    const char* parent; // null for a root record
    // True when the record must carry a factory pointer, false when that pointer must be null.
    bool bFactory;
};

// The registry's contract: every class record the program may carry, in
// sorted order (a record's index is its row).
constexpr Row CLASS_TABLE[] = {
    {"BasicLink", nullptr, true},
    {"Camera", "QelBase", true},
    {"Console", "QelBase", false},
    {"Context", "QelBase", true},
    {"ContextAutoConfigure", "Context", false},
    {"ContextBlender", "Context", true},
    {"ContextManager", "Context", false},
    {"ErrorManager", nullptr, false},
    {"FileManager", nullptr, false},
    {"FontGDI", "QelBase", false},
    {"FontQuad", "QelBase", false},
    {"FontQuadCacheEntry", "QelBase", false},
    {"Logger", nullptr, false},
    {"Property", "QelBase", false},
    {"PropertyContainer", "Property", false},
    {"PropertyDWORD", "Property", false},
    {"PropertyDouble", "Property", false},
    {"PropertyFloat", "Property", false},
    {"PropertyInt", "Property", false},
    {"PropertyPointer", "Property", false},
    {"PropertyUColor", "Property", false},
    {"Qel", nullptr, false},
    {"QelAudio", nullptr, false},
    {"QelBase", "BasicLink", true},
    {"QelGraphics", nullptr, false},
    {"QelInput", nullptr, false},
    {"QelNetwork", nullptr, false},
    {"Quad", "Skin", true},
    {"RPC", nullptr, true},
    {"Renderable", "QelBase", true},
    {"ResourceManager", nullptr, false},
    {"Skin", "QelBase", true},
    {"Sound", "QelBase", false},
    {"SoundChannel", "QelBase", false},
    {"Texture", "QelBase", false},
    {"TimeKeeper", nullptr, false},
    {"VertexBuffer", "QelBase", true},
    {"_02468b57", "RPC", true},
    {"_04790976", "QelBase", true},
    {"_21ae2a05", "RPC", true},
    {"_4472ef3a", "RPC", true},
    {"_67719ab0", "RPC", true},
    {"_7b13321b", "RPC", true},
    {"_98af025c", "RPC", true},
    {"_9a4605a1", "RPC", true},
    {"_ae3f6255", "RPC", true},
    {"_cfad751b", "RPC", true},
};
constexpr int TABLE_SIZE = sizeof CLASS_TABLE / sizeof CLASS_TABLE[0];
// Adding or removing a row stops the build here until the count is changed too, so the table
// cannot grow or shrink unnoticed.
static_assert(TABLE_SIZE == 47);

// The ten hash-named records carry the number their name spells.
constexpr struct {
    const char* name;
    std::uint32_t hash;
} FIXED_HASHES[] = {
    {"_02468b57", 0x02468b57u}, {"_04790976", 0x04790976u}, {"_21ae2a05", 0x21ae2a05u},
    {"_4472ef3a", 0x4472ef3au}, {"_67719ab0", 0x67719ab0u}, {"_7b13321b", 0x7b13321bu},
    {"_98af025c", 0x98af025cu}, {"_9a4605a1", 0x9a4605a1u}, {"_ae3f6255", 0xae3f6255u},
    {"_cfad751b", 0xcfad751bu},
};

// Compares whole names one row after the other and gives the first match. The result is -1 for an
// unknown name, which a caller has to rule out before using it as a row.
int tableRow(const std::string& name) {
    for (int i = 0; i < TABLE_SIZE; ++i)
        if (name == CLASS_TABLE[i].name)
            return i;
    return -1;
}

// Runs a test against a registry of its own records: the program's records
// are set aside and put back, indexes included, afterwards.
class ScratchRegistry : public testing::Test {
protected:
    // Saves the list head, the sorted records, the flag and each record's index, then leaves an
    // empty registry. The indexes need their own copy because they live in the records, and
    // sorting overwrites them.
    void SetUp() override {
        ClassRegistry* m = ClassRegistry::instance();
        savedHead = m->head;
        savedRecords = m->records;
        savedBad = m->bBadClasses;
        for (ClassInfo* r = m->head; r; r = r->next)
            savedIndexes.push_back(r->index);
        m->head = nullptr;
        m->records.clear();
        m->bBadClasses = false;
    }
    // Walks the restored list in the order SetUp walked it, so the n-th saved index returns to the
    // n-th record. This relies on the next pointers of the program's records being unchanged in
    // between. The head must be restored before the walk, or the scratch records would receive the
    // indexes.
    void TearDown() override {
        ClassRegistry* m = ClassRegistry::instance();
        m->head = savedHead;
        m->records = savedRecords;
        m->bBadClasses = savedBad;
        size_t i = 0;
        for (ClassInfo* r = m->head; r; r = r->next)
            r->index = savedIndexes[i++];
    }
    // The constructor does the linking; the fixture only keeps ownership. The parent is set
    // afterwards, and the returned pointer stays valid when the vector grows, because only the
    // unique_ptr moves.
    ClassInfo* make(const char* name, ClassInfo* parent = nullptr) {
        records.push_back(std::make_unique<ClassInfo>(name, ClassInfo::hashFor(name), nullptr, nullptr));
        ClassInfo* r = records.back().get();
        r->parent = parent;
        return r;
    }
    // Owns the scratch records until the fixture is destroyed, which is after TearDown has taken
    // them out of the registry.
    std::vector<std::unique_ptr<ClassInfo>> records;
    ClassInfo* savedHead = nullptr;
    std::vector<ClassInfo*> savedRecords;
    std::vector<std::int32_t> savedIndexes;
    bool savedBad = false;
};

using ProgramRegistry = ScratchRegistry;
} // namespace

// Each step multiplies the sum so far by 33 and adds the next character, modulo 2^32. For "RPC"
// that is (82 * 33 + 80) * 33 + 67 = 92005, or 0x16765.
TEST(ClassHash, NamesHashByTimes33AndHashNamesSpellTheirNumber) {
    EXPECT_EQ(ClassInfo::hashName(""), 0u);
    EXPECT_EQ(ClassInfo::hashName("RPC"), 0x00016765u);
    EXPECT_EQ(ClassInfo::hashName("Context"), 0x30726545u);
    // Bytes above 127 count as negative.
    EXPECT_EQ(ClassInfo::hashName("\xE9"), 0xFFFFFFE9u);
    // The byte E9 counts as -23, so the sum is 2145 - 23 = 2122. With unsigned characters it would
    // be 2378.
    EXPECT_EQ(ClassInfo::hashName("A\xE9"), 65u * 33u - 23u);
    for (const auto& f : FIXED_HASHES)
        EXPECT_EQ(ClassInfo::hashFor(f.name), f.hash) << f.name;
    // Only an underscore and exactly eight lower-case digits spell a number.
    for (const char* name : {"_AE3F6255", "_ae3f625", "_ae3f62550", "_ae3f625g", "_", "RPC"})
        EXPECT_EQ(ClassInfo::hashFor(name), ClassInfo::hashName(name)) << name;
}

TEST_F(ProgramRegistry, EveryRegisteredRecordMatchesTheClassTable) {
    // Set the scratch state aside again: this test looks at the program's own.
    ClassRegistry* m = ClassRegistry::instance();
    // Only the head is put back. The sorted records stay empty from SetUp, so their size after
    // sortByName shows what the sort itself collected.
    m->head = savedHead;
    int registered = 0;
    for (ClassInfo* r = m->head; r; r = r->next) {
        ++registered;
        int row = tableRow(r->name);
        ASSERT_GE(row, 0) << "record not in the class table: " << r->name;
        const Row& expected = CLASS_TABLE[row];
        if (expected.parent) {
            ASSERT_NE(r->parent, nullptr) << r->name;
            EXPECT_EQ(r->parent->name, expected.parent) << r->name;
        } else {
            EXPECT_EQ(r->parent, nullptr) << r->name;
        }
        EXPECT_EQ(r->factory != nullptr, expected.bFactory) << r->name;
        EXPECT_EQ(r->hash, ClassInfo::hashFor(r->name.c_str())) << r->name;
        // Holds even if this test is repeated in one process, because TearDown writes the saved
        // indexes back.
        EXPECT_EQ(r->index, -1) << "indexes stay -1 until sorting: " << r->name;
    }
    for (const auto& f : FIXED_HASHES) {
        // Guards against two records sharing a number: whatever is found under the hash must bear
        // the matching name.
        if (ClassInfo* r = m->findByHash(f.hash); r) {
            EXPECT_EQ(r->name, f.name);
        }
    }

    // The program carries every record of the table, front end included.
    ASSERT_EQ(registered, TABLE_SIZE);
    // From here on the indexes are valid, and getByIndex can be used.
    m->sortByName();
    EXPECT_FALSE(m->bBadClasses);
    ASSERT_EQ(static_cast<int>(m->records.size()), registered);
    int lastRow = -1;
    for (int i = 0; i < registered; ++i) {
        ClassInfo* r = m->getByIndex(i);
        EXPECT_EQ(r->index, i);
        int row = tableRow(r->name);
        // Rows must rise strictly, so a name that occurs twice fails here. With 47 records and
        // rows 0 to 46, that leaves only index equal to row.
        EXPECT_GT(row, lastRow) << "out of table order: " << r->name;
        lastRow = row;
        EXPECT_EQ(i, row) << r->name;
    }
    EXPECT_EQ(m->getByIndex(0)->name, "BasicLink");
    EXPECT_TRUE(QEL_CLASS_INFO(QelBase).isKindOf(&QEL_CLASS_INFO(BasicLink)));
}

// Names compare by byte value, not alphabetically. "PropertyDWORD" precedes "PropertyDouble" since
// W (0x57) is below o (0x6F), the underscore (0x5F) falls between capitals and small letters, and
// a prefix such as "Prop" comes before its longer forms.
TEST_F(ScratchRegistry, SortingOrdersNamesAsBytesAndNumbersThem) {
    make("_ae3f6255");
    make("PropertyDouble");
    make("Quad");
    make("PropertyDWORD");
    make("Prop");
    make("BasicLink");
    make("apple");
    ClassRegistry* m = ClassRegistry::instance();
    for (ClassInfo* r = m->head; r; r = r->next)
        EXPECT_EQ(r->index, -1);
    m->sortByName();
    std::vector<std::string> names;
    for (size_t i = 0; i < m->records.size(); ++i) {
        names.push_back(m->records[i]->name);
        EXPECT_EQ(m->records[i]->index, static_cast<int>(i));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"BasicLink", "Prop", "PropertyDWORD", "PropertyDouble", "Quad",
                                               "_ae3f6255", "apple"}));
    EXPECT_FALSE(m->bBadClasses);
    // An index read from a packet may lie outside the registry.
    EXPECT_EQ(m->getByIndex(6)->name, "apple");
    // Seven records give the valid indexes 0 to 6, so 7 is the first one past the end and must
    // yield null.
    EXPECT_EQ(m->getByIndex(7), nullptr);
    EXPECT_EQ(m->getByIndex(-1), nullptr);
}

TEST_F(ScratchRegistry, DuplicateNamesAreFoundWhereverTheyStand) {
    struct Case {
        const char* label;
        std::vector<const char*> names;
        bool bBad;
    } cases[] = {
        {"neighbours", {"Sound", "Sound", "Logger"}, true},
        {"far apart", {"Texture", "Alpha", "Camera", "Quad", "Zebra", "Beta", "Texture"}, true},
        {"first and last in order", {"Zed", "Mid", "Mad", "Aaa", "Zed"}, true},
        {"prefixes are not equal", {"Prop", "Property", "PropertyInt"}, false},
    };
    ClassRegistry* m = ClassRegistry::instance();
    for (const Case& c : cases) {
        // Unlinks the records of the previous case, which the fixture still owns. The flag needs
        // clearing as well, or the last case, which expects false, would inherit true from the one
        // before.
        m->head = nullptr;
        m->records.clear();
        m->bBadClasses = false;
        for (const char* name : c.names)
            make(name);
        m->sortByName();
        EXPECT_EQ(m->bBadClasses, c.bBad) << c.label;
    }
}

TEST_F(ScratchRegistry, RootsParentsAndKinds) {
    // A record passed as its own parent is a root.
    records.push_back(std::make_unique<ClassInfo>("Root", 1u, nullptr, nullptr));
    ClassInfo* root = records.back().get();
    // A parent pointer to itself would make a walk up the parents endless, so the constructor has
    // to store null instead.
    ClassInfo self("Self", 2u, nullptr, &self);
    EXPECT_EQ(self.parent, nullptr);
    EXPECT_TRUE(self.isKindOf(&self));
    EXPECT_FALSE(self.isKindOf(root));
    EXPECT_FALSE(self.isKindOf(nullptr));

    ClassInfo* basicLink = make("BasicLink");
    ClassInfo* qelBase = make("QelBase", basicLink);
    ClassInfo* skin = make("Skin", qelBase);
    ClassInfo* quad = make("Quad", skin);
    ClassInfo* renderable = make("Renderable", qelBase);
    // A record counts as its own kind, and so does each ancestor up to the root. Kinship runs
    // upwards only: neither a sibling branch nor a derived record matches.
    for (ClassInfo* base : {quad, skin, qelBase, basicLink})
        EXPECT_TRUE(quad->isKindOf(base)) << base->name;
    EXPECT_FALSE(quad->isKindOf(renderable));
    EXPECT_FALSE(skin->isKindOf(quad));
    EXPECT_EQ(quad->getName(), "Quad");
    // The record self lives on the stack but is linked in the list, so the head is dropped before
    // self goes out of scope.
    ClassRegistry::instance()->head = nullptr;
}

TEST_F(ScratchRegistry, FindByHashPrefersTheNewestRecord) {
    ClassRegistry* m = ClassRegistry::instance();
    ClassInfo* fixed = make("_ae3f6255");
    make("Camera");
    EXPECT_EQ(m->findByHash(0xae3f6255u), fixed);
    EXPECT_EQ(m->findByHash(ClassInfo::hashName("Camera"))->name, "Camera");
    EXPECT_EQ(m->findByHash(0x12345678u), nullptr);

    records.push_back(std::make_unique<ClassInfo>("older", 77u, nullptr, nullptr));
    // Both records carry the number 77. The search must meet the one constructed last first, so a
    // later record hides an older one with the same hash.
    records.push_back(std::make_unique<ClassInfo>("newer", 77u, nullptr, nullptr));
    EXPECT_EQ(m->findByHash(77u)->name, "newer");
}
