// The language files are checked at build time by langc; these cases feed it
// copies of the real files with one fault each and expect the build step to
// fail with a message that names the fault.
#include "support/LanguageFileTool.h"
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using testsupport::readWholeFile;
using LangcRun = testsupport::LanguageFileTool::Run;

// Each test works on its own copies of the shipped language files: SetUp makes them, setLine
// changes one, run hands langc the path of the table to write, and TearDown removes them. The
// table path lies in the folder of the copies.
class Langc : public testing::Test {
protected:
    void SetUp() override { langc.copyShipped("langc"); }
    void TearDown() override { langc.removeCopies(); }

    // Replaces the whole line of key in one file (or appends a line when the
    // key is not there).
    void setLine(const char* code, const std::string& key, const std::string& line) {
        std::string text = readWholeFile(langc.file(code));
        // The line break before the key and the '=' after it make this match a whole key: looking
        // for YES does not stop at YES2. A key has to stand below the first line of its file to be
        // found.
        const size_t at = text.find("\n" + key + "=");
        if (at == std::string::npos) {
            text += line + "\n";
        } else {
            // The match begins at the line break before the key, so the search for the line's end
            // starts one character later. Both line breaks stay in place. On a last line without
            // one, end is npos and replace cuts the count at the end of the text.
            const size_t end = text.find('\n', at + 1);
            text.replace(at + 1, end - at - 1, line);
        }
        langc.write(code, text);
    }

    LangcRun run() { return langc.run({tableFile().string()}); }

    fs::path tableFile() const { return langc.folder() / "LanguageTexts.cpp"; }

    testsupport::LanguageFileTool langc{fs::path(TOV_BIN_DIR) / "langc",
                                        fs::path(TOV_SOURCE_DIR) / "assets" / "lang"};
};

TEST_F(Langc, TheShippedFilesPassAndMakeATable) {
    const LangcRun r = run();
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string table = readWholeFile(tableFile());
    EXPECT_NE(table.find("builtInTexts[LANGUAGE_MAX][STRING_MAX]"), std::string::npos);
    // The doubled backslash looks for the escape as it is spelled in the generated source, not for
    // the byte itself. Byte 0xE7 is 231, which is 347 in octal (3*64 + 4*8 + 7).
    EXPECT_NE(table.find("\"Fran\\347ais\", // LANGUAGENAME"), std::string::npos); // cp1252, octal-escaped
    EXPECT_NE(table.find("\"\\002  Quit\", // QUIT"), std::string::npos);
}

TEST_F(Langc, EachFaultFailsTheBuildAndIsNamed) {
    struct Case {
        const char* name;
        const char* file;
        const char* key;
        const char* line;
        const char* message;
        const char* reportedIn;
    };
    // Three kinds of edit come out of setLine here. NOSUCHKEY and GARBAGE are not in the files, so
    // their lines are appended. GAMEOVER's line turns into a comment, which removes the key.
    // YES2's line is overwritten with a second YES line, which makes YES a duplicate. The file
    // edited and the file reported differ in one case: a conversion added to English shows up as a
    // difference in fr, because English is the reference.
    const Case cases[] = {
        {"conversion missing", "fr", "HELLO", "HELLO=Bonjour !", "HELLO: printf conversions none differ from English %s", "fr"},
        {"conversion of another type", "de", "FAILEDWITHCODE", "FAILEDWITHCODE=Fehler: %s",
         "FAILEDWITHCODE: printf conversions %s differ from English %d", "de"},
        {"conversions swapped", "it", "ERRORMINVERSIONCLIENT", "ERRORMINVERSIONCLIENT=%.2lf contro %s",
         "printf conversions %.2lf %s differ from English %s %.2lf", "it"},
        {"stray percent", "es", "OK", "OK=100%", "OK: printf conversions", "es"},
        {"conversion added to English only", "en", "YES", "YES=Yes %d", "YES: printf conversions none differ", "fr"},
        {"missing key", "de", "GAMEOVER", "# GAMEOVER removed", "missing key GAMEOVER", "de"},
        {"extra key", "es", "NOSUCHKEY", "NOSUCHKEY=hola", "extra key NOSUCHKEY", "es"},
        {"key twice", "it", "YES2", "YES=S\xC3\xAC", "key YES given twice", "it"},
        {"character outside cp1252", "fr", "OK", "OK=D\xC5\x91", "U+0151", "fr"},
        {"character the fonts lack", "de", "OK", "OK=O\xC2\xA0K", "U+00A0", "de"},
        {"control code that is no icon", "it", "OK", "OK=\\x01OK", "escape \\x01", "it"},
        {"raw tab", "es", "OK", "OK=\tOK", "raw control character", "es"},
        {"malformed UTF-8", "fr", "OK", "OK=\xC3(", "malformed UTF-8", "fr"},
        {"bad escape", "de", "OK", "OK=O\\K", "a backslash must start", "de"},
        {"text left empty", "fr", "YES", "YES=", "YES: empty text", "fr"},
        {"line without '='", "en", "GARBAGE", "GARBAGE", "expected KEY=text", "en"},
        {"colour marker with nothing after it", "fr", "OK", "OK=OK\\x1E",
         "OK: a colour marker \\x1E must be followed by {RRGGBB}", "fr"},
        {"colour marker with a brace alone", "de", "OK", "OK=OK\\x1E{", "OK: a colour marker", "de"},
        {"colour marker with a short code", "it", "OK", "OK=\\x1E{ff00}OK", "OK: a colour marker", "it"},
        {"colour marker without braces", "es", "OK", "OK=\\x1Eff0000OK", "OK: a colour marker", "es"},
        {"colour marker with a code that is not hexadecimal", "en", "OK", "OK=\\x1E{zz0000}OK",
         "OK: a colour marker", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture has already run SetUp once for the whole test. It is called again for each
        // case so that the copies start from the shipped files; otherwise the fault of one case
        // would still be there in the next.
        SetUp();
        setLine(c.file, c.key, c.line);
        const LangcRun r = run();
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(std::string(c.reportedIn) + ".txt:"), std::string::npos) << r.output;
        // A failed run must not leave a table behind, not even a partial one.
        EXPECT_FALSE(fs::exists(tableFile()));
    }
}

// Colour markers reach the table as the marker byte and their code.
TEST_F(Langc, WellFormedColourMarkersPass) {
    // The file receives the escape as four characters, backslash, x, 1, E. The table spells the
    // same byte in octal: 0x1E is 30, which is 036.
    setLine("en", "OK", "OK=\\x1E{ff0000}O\\x1E{000001}K");
    const LangcRun r = run();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(readWholeFile(tableFile()).find("\"\\036{ff0000}O\\036{000001}K\", // OK"), std::string::npos);
}

// Key names are shown as data, so they may hold what a format would choke on.
TEST_F(Langc, KeyNamesAreExemptFromTheConversionRule) {
    // A lone percent sign in an ordinary text is a fault, as the case "stray percent" shows with
    // OK=100%. The same sign in a DIK_ text has to pass.
    setLine("es", "DIK_5", "DIK_5=5 %");
    const LangcRun r = run();
    EXPECT_EQ(r.status, 0) << r.output;
}

} // namespace
