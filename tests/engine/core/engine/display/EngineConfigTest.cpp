// Start-up against the static configuration and the engine keys of the
// user's configuration.
#include "EngineWindowFixture.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/QelBase.h"
#include "engine/core/storage/Folders.h"
#include "engine/core/storage/Logger.h"

#include <algorithm>

#include <string>

namespace {

using EngineConfig = EngineWindowFixture;

// The language is passed as text so that values outside the table can be written as well.
std::string staticConfig(const std::string& singleLanguage) {
    return "[Language]\nbMultilanguage=No\nsingleLanguage=" + singleLanguage + "\n[Edition]\nbHoliday=Yes\n" +
           "[Graphics]\nditherDepth=12\n[Input]\nhardwareMouseScaling=1.50000000\n";
}

TEST_F(EngineConfig, StaticValuesAreReadAndALanguageOutsideTheTableIsTheFirst) {
    const struct {
        const char* text;
        int language;
    } cases[] = {{"7", 0}, {"4", 4}, {"-1", 0}, {"2", 2}};
    // The static configuration is read while the engine is constructed, so each value needs a new
    // engine. 4 and 2 are kept, while 7 and -1 fall outside the table and give 0.
    for (const auto& c : cases) {
        writeStaticConfig(staticConfig(c.text));
        qel = new Qel(nullptr, hWnd, frontEndApplication());
        EXPECT_EQ(qel->singleLanguage, c.language) << c.text;
        EXPECT_FALSE(qel->bMultilanguage);
        EXPECT_TRUE(qel->bHoliday);
        EXPECT_EQ(qel->ditherDepth, 12);
        EXPECT_DOUBLE_EQ(qel->hardwareMouseScaling, 1.5);
        delete qel;
        qel = nullptr;
    }
}

// Both cases ask for level 3, but with the wrong code it stays 0. The other keys do not depend on
// the code and must be read either way.
TEST_F(EngineConfig, DebugLevelNeedsTheAccessCode) {
    const struct {
        int code;
        bool bLocked;
        int level;
    } cases[] = {{12345, true, 0}, {QEL_DEBUG_CODE, false, 3}};
    for (const auto& c : cases) {
        writeUserConfig("[Qel]\ndebugLevel=3\ndebugCode=" + std::to_string(c.code) + "\nmaxFrameDuration=0.1\n" +
                        "defaultLanguage=2\nbTickWhilePaused=No\n");
        qel = new Qel(nullptr, hWnd, frontEndApplication());
        // Copied now, because the logger cannot be asked once the engine has been deleted.
        std::string logPath = qel->pLogger->logPath;
        auto* leaked = new QelBase(); // still alive when the engine shuts down
        EXPECT_EQ(qel->bDebugLocked, c.bLocked) << c.code;
        EXPECT_EQ(qel->debugLevel, c.level) << c.code;
        EXPECT_DOUBLE_EQ(qel->maxFrameDuration, 0.1);
        EXPECT_EQ(qel->defaultLanguage, 2);
        EXPECT_FALSE(qel->bTickWhilePaused);
        delete qel;
        qel = nullptr;
        // Shutdown leaves live objects alone; this one is let go by hand.
        leaked->allObjectsLink.owner = leaked->allObjectsLink.prev = leaked->allObjectsLink.next = nullptr;
        delete leaked;

        std::vector<std::string> log = readLog(logPath);
        auto step14 = std::find(log.begin(), log.end(), "Qel::~Qel(): 14...");
        auto done = std::find(log.begin(), log.end(), "Qel::~Qel(): Done. Clean exit.");
        ASSERT_NE(step14, log.end());
        ASSERT_NE(done, log.end());
        // The list of leaked objects is written between the last numbered step and the closing
        // line. The two assertions above ensure that both ends exist before the range is built.
        std::vector<std::string> report(step14 + 1, done);
        if (c.bLocked) {
            // The message is evaluated only if the check fails, so front is not called on an empty
            // list.
            EXPECT_TRUE(report.empty()) << report.front();
        } else {
            ASSERT_FALSE(report.empty());
            EXPECT_EQ(report.front(), "Qel::~Qel(): Objects still allocated (memory leaks?):");
            EXPECT_NE(std::find(report.begin(), report.end(), "Qel::~Qel(): QelBase"), report.end());
        }
    }
}

// The engine knows the program only through what start-up is given: its log,
// both configurations and its screenshots are named after that application.
TEST_F(EngineConfig, FilesAreNamedAfterTheApplicationStarted) {
    // The static configuration lies directly in the scratch folder and the user's in the data
    // folder's 2.90. The two give different languages, which shows that both files were found.
    writeFile(scratch / "Probe.cfg.static", staticConfig("3"));
    fs::create_directories(scratch / "data" / "2.90");
    writeFile(scratch / "data" / "2.90" / "Probe.cfg", "[Qel]\ndefaultLanguage=2\n");
    // The version 7.1 shows up in the log's first line but does not choose the data folder, which
    // stays 2.90.
    qel = new Qel(nullptr, hWnd, QelApplication{"Probe", "7.1"});
    std::string logPath = qel->pLogger->logPath;
    EXPECT_EQ(logPath, getUserDataPath() + "Probe.log");
    EXPECT_EQ(qel->singleLanguage, 3) << "read from Probe.cfg.static";
    EXPECT_EQ(qel->defaultLanguage, 2) << "read from Probe.cfg";
    // Only the start of the path is compared, since a time stamp follows the name.
    EXPECT_EQ(qel->getScreenshotPath(false).rfind(getUserDataPath() + "Probe ", 0), 0u);
    delete qel;
    qel = nullptr;

    std::vector<std::string> log = readLog(logPath);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Application: Probe version 7.1");
    // Looked at after shutdown, because the configuration is written then and a file under the
    // usual name could appear as late as that.
    EXPECT_FALSE(fs::exists(scratch / "data" / "2.90" / "Tovmira.cfg"));
    EXPECT_FALSE(fs::exists(scratch / "data" / "2.90" / "Tovmira.log"));
}

} // namespace
