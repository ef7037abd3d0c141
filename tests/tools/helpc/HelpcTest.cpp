// The game's help is made at build time by helpc from assets/help: these
// cases run it on copies of the real files, whole and with one fault each,
// and read what it makes the way a player reads it.
#include "frontend/global/GlobalData.h"
#include "game/ships/Ship.h"
#include "common/CodePage1252.h"
#include "localisation/Language.h"
#include "localisation/StringId.h"
#include "support/LanguageFileTool.h"
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using testsupport::readWholeFile;
using HelpcRun = testsupport::LanguageFileTool::Run;

const auto& codes = testsupport::LanguageFileTool::CODES;

class Helpc : public testing::Test {
protected:
    void SetUp() override { helpc.copyShipped("helpc"); }
    void TearDown() override { helpc.removeCopies(); }

    // Replaces the first occurrence of from in one language's file.
    void edit(const char* code, const std::string& from, const std::string& to) {
        std::string text = readWholeFile(helpc.file(code));
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        helpc.write(code, text);
    }

    HelpcRun run() {
        return helpc.run({readme().string(), pages().string(),
                          std::string(TOV_SOURCE_DIR) + "/assets/web/site.css",
                          std::string(TOV_BUILD_DIR) + "/web", "/static/screenshot.jpg"});
    }

    fs::path readme() const { return helpc.folder() / "readme.htm"; }
    fs::path pages() const { return helpc.folder() / "HelpPages.cpp"; }

    testsupport::LanguageFileTool helpc{fs::path(TOV_BUILD_DIR) / "tools" / "helpc" / "helpc",
                                        fs::path(TOV_SOURCE_DIR) / "assets" / "help"};
};

// One language's part of the readme.
std::string article(const std::string& page, const std::string& code) {
    const size_t from = page.find("<article id=\"" + code + "\" lang=\"" + code + "\">");
    const size_t to = page.find("</article>", from);
    return from == std::string::npos || to == std::string::npos ? std::string() : page.substr(from, to - from);
}

// The key names of the game in one language, as its controls pages show
// them, with the arrow icons as the page shows them.
std::string keyName(const Language& language, int slot) {
    std::string names[NUMKEYS];
    language.writeKeyNames(names);
    std::string out;
    for (unsigned char c : names[slot]) {
        const char32_t arrows[] = {U'\u2190', U'\u2192', U'\u2191', U'\u2193'};
        CodePage1252::appendUtf8(out, c >= 3 && c <= 6 ? arrows[c - 3] : CodePage1252::toCodePoint(c));
    }
    return out;
}

TEST_F(Helpc, TheShippedHelpMakesTheReadmeAndTheServersPages) {
    const HelpcRun r = run();
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string page = readWholeFile(readme());
    for (const char* code : codes)
        EXPECT_NE(article(page, code).find("id=\"" + std::string(code) + "-halloffame\""), std::string::npos) << code;
    // The accents arrive as UTF-8, from the help's own text and from the
    // game's code page 1252 catalogue alike.
    EXPECT_NE(article(page, "de").find("<b>Ruhmeshalle</b>"), std::string::npos);
    EXPECT_NE(article(page, "fr").find("<kbd>\xC3\x89" "CHAP</kbd>"), std::string::npos);
    EXPECT_NE(article(page, "es").find("<b>Sal\xC3\xB3n de la fama</b>"), std::string::npos);
    EXPECT_NE(article(page, "it").find("<b>Modalit\xC3\xA0 video</b>"), std::string::npos);
    // French keeps its marks on the line of their words.
    EXPECT_NE(article(page, "fr").find("touche\xC2\xA0:"), std::string::npos);
    // The screenshot is in the readme once, and in every server page.
    EXPECT_EQ(page.find("data:image/jpeg;base64,"), page.rfind("data:image/jpeg;base64,"));
    const std::string cpp = readWholeFile(pages());
    size_t shots = 0;
    for (size_t at = 0; (at = cpp.find("src=\\\"/static/screenshot.jpg\\\"", at)) != std::string::npos; ++at)
        ++shots;
    EXPECT_EQ(shots, 5u);
}

// The key table of the help is the game's default bindings, named as the
// game's controls pages name them in each language: a change of a default
// or of a key's name that the help does not follow fails here.
TEST_F(Helpc, TheKeyTableShowsTheGamesDefaultBindingsInEveryLanguage) {
    const HelpcRun r = run();
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string page = readWholeFile(readme());
    GlobalData defaults{GlobalDataWithoutFile{}};
    Language language;
    const struct {
        StringId caption;
        int action;
    } rows[] = {
        {StringId::CONTROLSUP, Ship::ACTION_UP},     {StringId::CONTROLSDOWN, Ship::ACTION_DOWN},
        {StringId::CONTROLSLEFT, Ship::ACTION_LEFT}, {StringId::CONTROLSRIGHT, Ship::ACTION_RIGHT},
        {StringId::CONTROLSFIRE, Ship::ACTION_FIRE}, {StringId::CONTROLSALTFIRE, Ship::ACTION_BOMB},
    };
    for (int l = 0; l < LANGUAGE_MAX; ++l) {
        SCOPED_TRACE(codes[l]);
        language.setCurrentLanguage(static_cast<LanguageIndex>(l));
        const std::string text = article(page, codes[l]);
        for (const auto& row : rows) {
            const std::string expected =
                "<tr><th scope=\"row\"><b>" + CodePage1252::toUtf8(language.getString(row.caption)) +
                "</b></th><td><kbd>" + keyName(language, defaults.keyBindings[row.action][0]) + "</kbd></td><td><kbd>" +
                keyName(language, defaults.keyBindings[row.action][1]) + "</kbd></td></tr>";
            EXPECT_NE(text.find(expected), std::string::npos) << expected;
        }
    }
}

TEST_F(Helpc, EachFaultFailsTheBuildAndIsNamed) {
    struct Case {
        const char* name;
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"unknown text", "de", "{STARTGAME}", "{STARTSPIEL}", "de.txt:10: unknown key STARTSPIEL"},
        {"unknown key name", "it", "[DIK_W]", "[DIK_WW]", "unknown key DIK_WW"},
        {"a text in the place of a key name", "es", "[DIK_SPACE]", "[STARTGAME]", "[STARTGAME] is not a key name"},
        {"a text the page cannot show", "fr", "{STARTGAME}", "{BACK}", "BACK: its text holds a control code"},
        {"a text that breaks the game's lines", "en", "{CHANGELANGUAGE}:", "{CHANGELANGUAGETEXT}:",
         "CHANGELANGUAGETEXT: its text breaks a line"},
        {"a brace left open", "it", "{BONUSTREASURE}", "{BONUSTREASURE", "'{' without its '}'"},
        {"a section left out", "es", "== Opciones {#options}", "Opciones", "has a heading {#options}"},
        {"a section of another id", "fr", "{#keys}", "{#touches}", "a heading {#touches} where en.txt"},
        {"a heading without its id", "de", "== Tasten {#keys}", "== Tasten", "a heading ends with its id"},
        {"a table row short of a cell", "it", "| {CONTROLSFIRE} | [DIK_SPACE] | [DIK_LSHIFT]",
         "| {CONTROLSFIRE} | [DIK_SPACE]", "another number of cells"},
        {"a table without its caption", "en", "|: The default keys\n", "", "needs a caption line"},
        {"the screenshot left out", "de", "!screenshot", "Bild:", "has the screenshot"},
        {"a list item going on unindented", "fr", "\n  rapporte le bonus", "\nrapporte le bonus",
         "indented by two spaces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        edit(c.file, c.from, c.to);
        const HelpcRun r = run();
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(readme()));
        EXPECT_FALSE(fs::exists(pages()));
    }
}

// What a translator writes is text: markup in it is shown, never obeyed.
TEST_F(Helpc, MarkupInTheHelpIsShownAsText) {
    edit("en", "Vorlacks are swarming", "<script>x</script> & Vorlacks are swarming");
    const HelpcRun r = run();
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string page = readWholeFile(readme());
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(article(page, "en").find("&lt;script&gt;x&lt;/script&gt; &amp; Vorlacks"), std::string::npos);
}

} // namespace
