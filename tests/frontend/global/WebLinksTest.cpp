// The game's two web addresses come from the user's configuration: missing
// keys are written with their defaults, and a value that is not a plain
// http or https address is replaced by the default before any link is built.
#include "frontend/global/WebLinks.h"

#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class WebLinksConfig : public testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Qel>(QelWithoutServices{});
        engine->pConfig = new MemoryIniFile("");
    }
    void TearDown() override {
        delete engine->pConfig;
        engine->pConfig = nullptr;
        engine.reset();
        qel = nullptr;
    }
    std::unique_ptr<Qel> engine;
};

TEST_F(WebLinksConfig, MissingKeysAreWrittenWithTheirDefaultsAndTheLinksBuiltFromThem) {
    EXPECT_EQ(WebLinks::getServerLink("/qzr/highscoretable.php"),
              "https://tovmira.drovane.example/qzr/highscoretable.php");
    EXPECT_EQ(WebLinks::getWebsiteLink(), "https://www.drovane.example/?src=Tovmirav2.90");
    EXPECT_EQ(WebLinks::getWebServer(), "https://tovmira.drovane.example");
    EXPECT_EQ(engine->pConfig->getString("Global", "webServer"), "https://tovmira.drovane.example");
    EXPECT_EQ(engine->pConfig->getString("Global", "webSite"), "https://www.drovane.example/");
}

TEST_F(WebLinksConfig, TheUsersOwnAddressesAreUsed) {
    engine->pConfig->setString("Global", "webServer", "http://127.0.0.1:8080/");
    engine->pConfig->setString("Global", "webSite", "HTTPS://Maker.example/games/");
    EXPECT_EQ(WebLinks::getServerLink("/qzr/onlinehelp.php"), "http://127.0.0.1:8080/qzr/onlinehelp.php");
    EXPECT_EQ(WebLinks::getWebServer(), "http://127.0.0.1:8080/");
    EXPECT_EQ(WebLinks::getWebsiteLink(), "HTTPS://Maker.example/games/?src=Tovmirav2.90");
}

TEST_F(WebLinksConfig, AnythingButAPlainWebAddressGivesTheDefaultAndLeavesTheFileAlone) {
    const char* const rejected[] = {
        "",
        "-https://a.example",
        "--new-window",
        "ftp://a.example/",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "a.example",
        "https://",
        "https:///path",
        "https://?q",
        "https:a.example",
        "https://a.example/a b",
        " https://a.example",
        "https://a.example/\t",
        "https://a.example/\x7f",
        "https://a.example/\x01",
    };
    for (const char* value : rejected) {
        engine->pConfig->setString("Global", "webServer", value);
        engine->pConfig->setString("Global", "webSite", value);
        EXPECT_FALSE(WebLinks::isSafeLinkBase(value)) << value;
        EXPECT_EQ(WebLinks::getServerLink("/qzr/nettest.php"), "https://tovmira.drovane.example/qzr/nettest.php")
            << value;
        EXPECT_EQ(WebLinks::getWebsiteLink(), "https://www.drovane.example/?src=Tovmirav2.90") << value;
        EXPECT_EQ(engine->pConfig->getString("Global", "webSite"), value);
    }
}

} // namespace
