// The game's two web addresses come from the user's configuration: missing
// keys are written with their defaults, a bare host is taken as http://, and
// a value that is not a plain http or https address is replaced by the
// default before any link is built. Every link and request names the game's
// language.
#include "frontend/global/WebLinks.h"

#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "localisation/Language.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Checks the link functions against a configuration held in memory, so that a test decides what
// the two address keys contain. The calls on WebLinks take no engine or configuration, so the
// fixture has to put both in place before the first of them. Most tests store a value, ask for the
// server, the website or a link, and compare the whole text; several then read the key back,
// because what is stored and what is used may differ. The language is taken from the engine as
// well, and one test lends it a language object for that.
class WebLinksConfig : public testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Qel>(QelWithoutServices{});
        // The engine holds this as a plain pointer and TearDown deletes it, so a test that swaps
        // the configuration must delete the old one itself.
        engine->pConfig = new MemoryIniFile("");
    }
    void TearDown() override {
        // The configuration goes first because it is reached through the engine. The pointer is
        // then cleared, so the engine is not destroyed while holding a dangling one.
        delete engine->pConfig;
        engine->pConfig = nullptr;
        engine.reset();
        // The global would otherwise still point at the destroyed engine when the next test
        // begins.
        qel = nullptr;
    }
    std::unique_ptr<Qel> engine;
};

TEST_F(WebLinksConfig, MissingKeysAreWrittenWithTheirDefaultsAndTheLinksBuiltFromThem) {
    // The links have to be asked for before the keys are read back below, since it is these calls
    // that write the defaults.
    EXPECT_EQ(WebLinks::getServerLink("/qzr/highscoretable.php"),
              "https://tovmira.drovane.example/qzr/highscoretable.php?lang=en");
    EXPECT_EQ(WebLinks::getWebsiteLink(), "https://www.drovane.example/?src=Tovmirav2.90");
    EXPECT_EQ(WebLinks::getWebServer(), "https://tovmira.drovane.example");
    EXPECT_EQ(engine->pConfig->getString("Global", "webServer"), "https://tovmira.drovane.example");
    // Only the bare address is stored; the src part is added each time the link is built.
    EXPECT_EQ(engine->pConfig->getString("Global", "webSite"), "https://www.drovane.example/");
}

TEST_F(WebLinksConfig, TheUsersOwnAddressesAreUsed) {
    engine->pConfig->setString("Global", "webServer", "http://127.0.0.1:8080/");
    engine->pConfig->setString("Global", "webSite", "HTTPS://Maker.example/games/");
    // The base ends in a slash and the path begins with one, yet the link has a single slash
    // between them. getWebServer still returns the base with its slash.
    EXPECT_EQ(WebLinks::getServerLink("/qzr/onlinehelp.php"), "http://127.0.0.1:8080/qzr/onlinehelp.php?lang=en");
    EXPECT_EQ(WebLinks::getWebServer(), "http://127.0.0.1:8080/");
    // The scheme is matched without regard to case, and the user's own spelling is kept in the
    // link.
    EXPECT_EQ(WebLinks::getWebsiteLink(), "HTTPS://Maker.example/games/?src=Tovmirav2.90");
}

TEST_F(WebLinksConfig, AnythingButAPlainWebAddressGivesTheDefaultAndLeavesTheFileAlone) {
    // The values fail in different ways: a leading dash, another scheme, no host after the
    // slashes, no slashes after the scheme, a space or a control byte in any position.
    // "https:a.example" must not slip through as a bare host either.
    const char* const rejected[] = {
        "",
        "-https://a.example",
        "--new-window",
        "ftp://a.example/",
        "file:///etc/passwd",
        "javascript:alert(1)",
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
        EXPECT_EQ(WebLinks::getServerLink("/qzr/nettest.php"), "https://tovmira.drovane.example/qzr/nettest.php?lang=en")
            << value;
        EXPECT_EQ(WebLinks::getWebsiteLink(), "https://www.drovane.example/?src=Tovmirav2.90") << value;
        // A rejected value stays stored as the user wrote it, whereas a missing key is filled in.
        EXPECT_EQ(engine->pConfig->getString("Global", "webSite"), value);
    }
}

TEST_F(WebLinksConfig, EveryLinkAndRequestNamesTheGamesLanguage) {
    Language language;
    // The engine only borrows this local object, so the pointer has to be cleared before the test
    // returns.
    engine->pLanguage = &language;
    // A request is a path without a server, and the documentation is a file name that carries the
    // language after a # instead of in a query.
    const struct {
        LanguageIndex index;
        const char* table;
        const char* help;
        const char* request;
        const char* documentation;
    } cases[] = {
        {LANGUAGE_ENGLISH, "https://tovmira.drovane.example/qzr/highscoretable.php?lang=en",
         "https://tovmira.drovane.example/qzr/onlinehelp.php?lang=en", "/qzr/nettest.php?lang=en", "readme.htm#en"},
        {LANGUAGE_FRENCH, "https://tovmira.drovane.example/qzr/highscoretable.php?lang=fr",
         "https://tovmira.drovane.example/qzr/onlinehelp.php?lang=fr", "/qzr/nettest.php?lang=fr", "readme.htm#fr"},
        {LANGUAGE_GERMAN, "https://tovmira.drovane.example/qzr/highscoretable.php?lang=de",
         "https://tovmira.drovane.example/qzr/onlinehelp.php?lang=de", "/qzr/nettest.php?lang=de", "readme.htm#de"},
        {LANGUAGE_ITALIAN, "https://tovmira.drovane.example/qzr/highscoretable.php?lang=it",
         "https://tovmira.drovane.example/qzr/onlinehelp.php?lang=it", "/qzr/nettest.php?lang=it", "readme.htm#it"},
        {LANGUAGE_SPANISH, "https://tovmira.drovane.example/qzr/highscoretable.php?lang=es",
         "https://tovmira.drovane.example/qzr/onlinehelp.php?lang=es", "/qzr/nettest.php?lang=es", "readme.htm#es"},
    };
    for (const auto& c : cases) {
        // The field is changed directly between rounds, so the checks also show that the language
        // is looked up at each call and not remembered.
        language.currentLanguage = c.index;
        EXPECT_EQ(WebLinks::getServerLink("/qzr/highscoretable.php"), c.table);
        EXPECT_EQ(WebLinks::getServerLink("/qzr/onlinehelp.php"), c.help);
        EXPECT_EQ(WebLinks::getRequestPath("/qzr/nettest.php"), c.request);
        EXPECT_EQ(WebLinks::getDocumentationLink(), c.documentation);
        // A path that has a query already gets the language after it.
        EXPECT_EQ(WebLinks::getRequestPath("/qzr/highscoretable.php?difficulty=1"),
                  std::string("/qzr/highscoretable.php?difficulty=1&lang=") + WebLinks::getLanguageCode());
        // The maker's site is no page of the game's.
        EXPECT_EQ(WebLinks::getWebsiteLink(), "https://www.drovane.example/?src=Tovmirav2.90");
    }
    // The EXPECT checks above do not leave the test on failure, so this line is reached before
    // TearDown destroys the engine.
    engine->pLanguage = nullptr;
}

// A web server named without a scheme is the player's own server on plain
// http; the log says so, once for the value however often it is read.
TEST_F(WebLinksConfig, ABareHostIsTakenAsHttp) {
    // Port, path and trailing slash survive when the scheme is put in front. With
    // "scores.example/game" the page is added below /game, and the slash ending
    // "scores.example:8080/" is not doubled in the link.
    const struct {
        const char* value;
        const char* server;
        const char* help;
    } cases[] = {
        {"127.0.0.1:31001", "http://127.0.0.1:31001", "http://127.0.0.1:31001/qzr/onlinehelp.php?lang=en"},
        {"localhost", "http://localhost", "http://localhost/qzr/onlinehelp.php?lang=en"},
        {"scores.example:8080/", "http://scores.example:8080/", "http://scores.example:8080/qzr/onlinehelp.php?lang=en"},
        {"scores.example/game", "http://scores.example/game", "http://scores.example/game/qzr/onlinehelp.php?lang=en"},
        {"[::1]:31001", "http://[::1]:31001", "http://[::1]:31001/qzr/onlinehelp.php?lang=en"},
    };
    for (const auto& c : cases) {
        engine->pConfig->setString("Global", "webServer", c.value);
        EXPECT_TRUE(WebLinks::isBareHost(c.value)) << c.value;
        EXPECT_EQ(WebLinks::getWebServer(), c.server);
        EXPECT_EQ(WebLinks::getServerLink("/qzr/onlinehelp.php"), c.help);
        EXPECT_EQ(engine->pConfig->getString("Global", "webServer"), c.value) << "the file stays as written";
    }
    for (const char* value : {"mailto:a@b.example", "a.example:", "a.example:123456", "-a.example", ".a.example",
                              "a.example?q", "a b.example", "[::1", "[]:80", "https:a.example"})
        EXPECT_FALSE(WebLinks::isBareHost(value)) << value;
}

// A value that is no address at all is said on stderr with the line and the
// default used instead, once.
TEST_F(WebLinksConfig, AValueThatIsNoAddressIsSaidOnStderrOnce) {
    engine->pConfig->setString("Global", "webServer", "not an address");
    // Capturing starts before the first read, because only that read prints the message.
    testing::internal::CaptureStderr();
    EXPECT_EQ(WebLinks::getWebServer(), "https://tovmira.drovane.example");
    // The second read returns the same default silently; the exact comparison below would fail if
    // the line appeared twice.
    EXPECT_EQ(WebLinks::getWebServer(), "https://tovmira.drovane.example");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Tovmira: [Global] webServer=not an address is not a web address; using "
                    "https://tovmira.drovane.example instead.\n");

    // A control byte of the file does not reach the terminal.
    engine->pConfig->setString("Global", "webServer", "\x1b[2J");
    // Reading the captured text ended the first capture, so a new one is needed. This value
    // differs from the last, so it gets its own message.
    testing::internal::CaptureStderr();
    EXPECT_EQ(WebLinks::getWebServer(), "https://tovmira.drovane.example");
    // Only the escape byte becomes a question mark; the printable "[2J" after it is shown
    // unchanged.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Tovmira: [Global] webServer=?[2J is not a web address; using https://tovmira.drovane.example "
              "instead.\n");
}

} // namespace
