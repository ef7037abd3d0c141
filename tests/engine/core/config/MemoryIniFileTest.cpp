/*
 * Checks how the configuration reader and writer behaves, from the line grammar and typed getters
 * to failed saves and damaged user files. The first fixture writes exact bytes into a scratch
 * folder, builds a MemoryIniFile on them and compares its sections, or the bytes save() leaves
 * behind. The second adds a running engine with a log and opens the file as USER_CONFIGURATION,
 * the mode in which unknown sections are dropped and unsuitable files are moved aside. There the
 * tests compare standard error and the log word for word, so a changed message must be changed
 * here too. Locale and application sections are state of the whole process, which the tests using
 * them set and put back.
 */
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/LostFiles.h"
#include "support/LoggedEngine.h"
#include "support/ProgramProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Store = std::map<std::string, std::map<std::string, std::string>>;

// Copies the sections into ordered maps, so a comparison with a literal Store does not hang on the
// order in which the reader keeps them.
Store contents(const MemoryIniFile& ini) {
    Store s;
    // A section without keys still gets an entry here, with an empty map. Tests that compare whole
    // Stores therefore also notice a section that was created and left empty.
    for (const auto& [name, section] : ini.sections)
        s[name] = std::map<std::string, std::string>(section.begin(), section.end());
    return s;
}

class IniFile : public testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::scratchFolder("ini").string();
    }

    std::string path(const std::string& name = "Tovmira.cfg") const { return folder + "/" + name; }

    // Binary mode keeps CR and LF as given. The stream is a temporary, so it is flushed and closed
    // at the end of the statement and a reader built right afterwards sees the whole text.
    void write(const std::string& text, const std::string& name = "Tovmira.cfg") const {
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << text;
    }

    // A file that cannot be opened reads as an empty string, so an expected text that is not empty
    // also proves that the file exists.
    std::string read(const std::string& name = "Tovmira.cfg") const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Each call truncates and rewrites the same parse.ini, which keeps the cases of a table
    // independent of each other. The reader is built without USER_CONFIGURATION, so sections of
    // any name are kept.
    Store parsed(const std::string& text) const {
        write(text, "parse.ini");
        MemoryIniFile ini(path("parse.ini"));
        return contents(ini);
    }

    std::string folder;
};

} // namespace

// Pins the line grammar, oddities included, since files already on disk depend on it. A line is
// trimmed, then split at its first '='; a line without one starts a section named by the text less
// its first and last character. Brackets are not checked: ";comment" opens the section "commen",
// and "X" or "[]" opens the one with the empty name. A section comes into being with its first
// key, so a bare header leaves nothing.
TEST_F(IniFile, GrammarQuirks) {
    struct Case {
        const char* what;
        std::string text;
        Store expected;
    };
    const Case cases[] = {
        {"LF line ends, last line without LF", "[Qel]\nA=1\nB=2", {{"Qel", {{"A", "1"}, {"B", "2"}}}}},
        {"CR LF line ends", "[Qel]\r\nA=1\r\nB=2\r\n", {{"Qel", {{"A", "1"}, {"B", "2"}}}}},
        {"trimmed of spaces and tabs at both ends", " \t[Qel] \r\n\t A=1 \t\r\n", {{"Qel", {{"A", "1"}}}}},
        {"blank lines skipped", "\n\n[Qel]\n \t \r\n\nA=1\n\n", {{"Qel", {{"A", "1"}}}}},
        {"further '=' belong to the value", "[S]\nurl=a=b=c\n", {{"S", {{"url", "a=b=c"}}}}},
        {"a line ending in '=' stores an empty value", "[S]\nempty=\n", {{"S", {{"empty", ""}}}}},
        {"'=' first gives the empty key", "[S]\n=v\n", {{"S", {{"", "v"}}}}},
        {"spaces around '=' stay", "[S]\nkey = value\n", {{"S", {{"key ", " value"}}}}},
        {"the first value of a key wins", "[S]\nk=first\nk=second\n", {{"S", {{"k", "first"}}}}},
        {"a repeated section is one section", "[S]\na=1\n[T]\nt=0\n[S]\nb=2\na=3\n",
         {{"S", {{"a", "1"}, {"b", "2"}}}, {"T", {{"t", "0"}}}}},
        {"keys before any section go to the empty name", "top=1\n[S]\nk=v\n",
         {{"", {{"top", "1"}}}, {"S", {{"k", "v"}}}}},
        {"a header without keys leaves no section", "[Empty]\n[S]\nk=v\n[AlsoEmpty]\n", {{"S", {{"k", "v"}}}}},
        {"no comments: '#' and ';' lines are keys or sections", "#note=x\n;comment\nk=v\n",
         {{"", {{"#note", "x"}}}, {"commen", {{"k", "v"}}}}},
        {"an unbracketed word loses its first and last letter", "Graphics\nk=v\n", {{"raphic", {{"k", "v"}}}}},
        {"one or two characters name the empty section", "[S]\nk=v\nX\na=1\n[]\nb=2\n",
         {{"S", {{"k", "v"}}}, {"", {{"a", "1"}, {"b", "2"}}}}},
        {"case matters in names and keys", "[s]\nK=1\n[S]\nk=2\n", {{"s", {{"K", "1"}}}, {"S", {{"k", "2"}}}}},
        {"a CR inside a line stays", "[S]\na\rb=c\rd\n", {{"S", {{"a\rb", "c\rd"}}}}},
        {"empty file", "", {}},
        {"a UTF-8 byte-order mark at the start belongs to no line", "\xEF\xBB\xBF[Qel]\nA=1\n",
         {{"Qel", {{"A", "1"}}}}},
        {"the same bytes later are text", "[S]\nk=\xEF\xBB\xBFv\n", {{"S", {{"k", "\xEF\xBB\xBFv"}}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.text), c.expected) << c.what;
}

// A missing file is no error: the reader starts without sections but keeps the name, which is how
// a first save can create the file.
TEST_F(IniFile, MissingFileAndEmptyNameStartEmpty) {
    MemoryIniFile missing(path("absent.cfg"));
    EXPECT_TRUE(missing.sections.empty());
    EXPECT_EQ(missing.fileName, path("absent.cfg"));
    MemoryIniFile unnamed("");
    EXPECT_TRUE(unnamed.sections.empty());
}

// Compares raw bytes, because a parse would hide a change in line ends or in the blank line, which
// follows the last section too.
TEST_F(IniFile, SaveWritesBracketedSectionsCrLfAndABlankLineAfterEach) {
    MemoryIniFile ini(path());
    ini.setString("Qel", "defaultLanguage", "2");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(read(), "[Qel]\r\ndefaultLanguage=2\r\n\r\n");
    // A successful save must leave no temporary file under this name beside the configuration.
    EXPECT_FALSE(fs::exists(path("Tovmira.cfg.tmp")));

    // Keys under the empty name are written below "[]". Reading that header drops both of its
    // characters and gives the empty name again, so the round trip holds.
    MemoryIniFile loose(path("loose.cfg"));
    loose.setString("", "top", "1");
    loose.save();
    EXPECT_EQ(read("loose.cfg"), "[]\r\ntop=1\r\n\r\n");
    EXPECT_EQ(contents(MemoryIniFile(path("loose.cfg"))), (Store{{"", {{"top", "1"}}}}));

    // Asking about a section creates it, and an empty section is saved.
    MemoryIniFile asked(path("asked.cfg"));
    EXPECT_FALSE(asked.hasKey("QelAudio", "frequency"));
    asked.save();
    EXPECT_EQ(read("asked.cfg"), "[QelAudio]\r\n\r\n");
}

TEST_F(IniFile, SaveAndParseRoundTripAndDropUntouchedEmptyHeaders) {
    // The line "B = two words " loses its last space to the trimming, while the spaces around '='
    // stay. It is therefore stored as key "B " with value " two words", as expected further down.
    write("[Empty]\r\n[Qel]\r\nA=1\r\nB = two words \r\n[QelInput]\r\nsensitivity=0.75000000\r\n");
    MemoryIniFile ini(path());
    ini.setString("Qel", "A", "replaced");
    ASSERT_TRUE(ini.save());

    const std::string text = read();
    EXPECT_EQ(text.find("[Empty]"), std::string::npos);
    EXPECT_EQ(text.find("A=1"), std::string::npos);
    // Counts the places where "A=" occurs. The other keys of this file do not contain that text,
    // so a count of 1 means that the old line was replaced and not joined by a second one.
    size_t keyLines = 0;
    for (size_t at = text.find("A="); at != std::string::npos; at = text.find("A=", at + 1))
        ++keyLines;
    EXPECT_EQ(keyLines, 1u) << "the replaced key is written once";
    // Equal counts of LF and CR show that no line was written with a bare LF, whether it came from
    // the file or from setString().
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));

    const Store expected = {{"Qel", {{"A", "replaced"}, {"B ", " two words"}}},
                            {"QelInput", {{"sensitivity", "0.75000000"}}}};
    EXPECT_EQ(contents(MemoryIniFile(path())), expected);
}

TEST_F(IniFile, TypedValuesAreTextInTheCFormat) {
    // With an empty file name there is nothing to load, so this reader serves as a plain store in
    // memory. Each typed setter turns its value into text at once, which is why getString() can
    // show what a save would write.
    MemoryIniFile ini("");
    ini.setDouble("S", "d", 0.05);
    ini.setDouble("S", "neg", -2.5);
    ini.setDouble("S", "big", 1e20);
    ini.setInt("S", "i", -7);
    ini.setBool("S", "t", true);
    ini.setBool("S", "f", false);
    // Doubles get eight decimals and no exponent, so 1e20 is spelled out in full; anything finer
    // than the eighth decimal is lost in the text.
    EXPECT_EQ(ini.getString("S", "d"), "0.05000000");
    EXPECT_EQ(ini.getString("S", "neg"), "-2.50000000");
    EXPECT_EQ(ini.getString("S", "big"), "100000000000000000000.00000000");
    EXPECT_EQ(ini.getString("S", "i"), "-7");
    EXPECT_EQ(ini.getString("S", "t"), "Yes");
    EXPECT_EQ(ini.getString("S", "f"), "No");
    EXPECT_DOUBLE_EQ(ini.getDouble("S", "d"), 0.05);
    EXPECT_EQ(ini.getInt("S", "i"), -7);
    EXPECT_TRUE(ini.getBool("S", "t"));
    EXPECT_FALSE(ini.getBool("S", "f"));

    struct IntCase {
        const char* text;
        int value;
    };
    // parseInt() skips leading blanks, takes one sign and the digits after it, and stops at the
    // first other character. So "1.9" gives 1, "0x10" gives 0 because it stops at the x, and "- 1"
    // gives 0 because no digit follows the sign. Values beyond the range of int end at INT_MAX or
    // INT_MIN instead of wrapping.
    const IntCase ints[] = {{"42", 42},       {"  42abc", 42},          {"\t-3", -3},         {"+5", 5},
                            {"abc", 0},       {"", 0},                  {"- 1", 0},           {"1.9", 1},
                            {"0x10", 0},      {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
                            {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}};
    for (const IntCase& c : ints)
        EXPECT_EQ(MemoryIniFile::parseInt(c.text), c.value) << "\"" << c.text << "\"";

    struct DoubleCase {
        const char* text;
        double value;
    };
    // parseDouble() likewise uses the longest numeric start, but it knows hexadecimal: "0x1p3" is
    // 1 times 2 to the power 3, so 8, while a bare "0x" yields only its zero. "1,5" stops at the
    // comma and gives 1. Too large becomes infinity with its sign, and too small becomes 0.
    const DoubleCase doubles[] = {{"0.05000000", 0.05}, {" 1e3", 1000.0}, {"-2.5x", -2.5}, {"+.5", 0.5},
                                  {"7", 7.0},           {"abc", 0.0},     {"", 0.0},       {"0x1p3", 8.0},
                                  {"-0x10", -16.0},     {"0x", 0.0},      {"1,5", 1.0},    {"1e999", HUGE_VAL},
                                  {"-1e999", -HUGE_VAL}, {"1e-999", 0.0}};
    for (const DoubleCase& c : doubles)
        EXPECT_EQ(MemoryIniFile::parseDouble(c.text), c.value) << "\"" << c.text << "\"";
    // NaN is unequal to itself, so it cannot stand in the table above, whose loop compares with
    // EXPECT_EQ; it needs a check of its own.
    EXPECT_TRUE(std::isinf(MemoryIniFile::parseDouble("inf")));
    EXPECT_TRUE(std::isnan(MemoryIniFile::parseDouble("nan")));

    // Only a leading capital Y is true.
    const std::pair<const char*, bool> bools[] = {{"Yes", true}, {"Y", true},   {"Yikes", true}, {"yes", false},
                                                  {"1", false},  {"True", false}, {"", false},   {" Yes", false}};
    for (const auto& [text, value] : bools) {
        ini.setString("B", "k", text);
        EXPECT_EQ(ini.getBool("B", "k"), value) << "\"" << text << "\"";
    }
    // A key with an empty value counts as present: the getters without a default return 0 and
    // false for it, whereas a key that is absent ends the program, as the death test below shows.
    ini.setString("B", "empty", "");
    EXPECT_EQ(ini.getInt("B", "empty"), 0);
    EXPECT_FALSE(ini.getBool("B", "empty"));
}

// The text keeps eight decimals only, so 640.0 / 480.0 becomes 1.33333333 and does not return as
// the same double. The parsed result is for that reason compared with strtod() of the text and not
// with v.
TEST_F(IniFile, DoublesRoundTripThroughTheirText) {
    for (double v : {0.0, 1.0, 0.05, 123.45678901, -0.00000001, 640.0 / 480.0, 1e15, DBL_MAX}) {
        const std::string text = MemoryIniFile::formatDouble(v);
        // DBL_MAX sets the size: 309 digits, the point, eight decimals and the closing NUL take
        // 319 characters, which fit in 400.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%.8lf", v); // the test runs in the C locale
        EXPECT_EQ(text, expected);
        EXPECT_EQ(MemoryIniFile::parseDouble(text), std::strtod(expected, nullptr)) << text;
    }
}

TEST_F(IniFile, DefaultsAreWrittenBackAndExistingValuesKept) {
    write("[QelGraphics]\r\nbFullScreen=Yes\r\nwidth=800\r\n");
    MemoryIniFile ini(path());
    // The default differs from the value in the file, here and for the width, so returning the
    // default by mistake would show.
    EXPECT_TRUE(ini.getBool("QelGraphics", "bFullScreen", false)) << "the file's value wins";
    EXPECT_EQ(ini.getInt("QelGraphics", "width", 640), 800);
    // From here on the keys are absent. A getter with a default stores that default as text,
    // creating the section if need be, and the save below then writes it; 0.05 ends up as
    // "0.05000000" and false as "No".
    EXPECT_EQ(ini.getInt("QelGraphics", "height", 480), 480);
    EXPECT_DOUBLE_EQ(ini.getDouble("QelGraphics", "gamma", 0.05), 0.05);
    EXPECT_EQ(ini.getString("QelGraphics", "adapter", "default"), "default");
    EXPECT_FALSE(ini.getBool("QelAudio", "bMute", false));
    ASSERT_TRUE(ini.save());

    const Store expected = {
        {"QelGraphics",
         {{"bFullScreen", "Yes"}, {"width", "800"}, {"height", "480"}, {"gamma", "0.05000000"}, {"adapter", "default"}}},
        {"QelAudio", {{"bMute", "No"}}}};
    EXPECT_EQ(contents(MemoryIniFile(path())), expected);
}

// An on/off setting reads as what the program wrote; any other text gives
// the default, which replaces it so that the next save repairs the file.
TEST_F(IniFile, SwitchesHoldingAnythingButYesOrNoGetTheirDefaultBack) {
    // The getter with a default is stricter than the one without: it accepts exactly "Yes" or
    // "No". "Y" reads as true in the plain getter but counts as damaged here and gives way to the
    // default. "Yes " keeps its space because setString() does not trim, unlike the parser. The
    // rows whose default is the opposite of a good value show that the stored text wins.
    const struct {
        std::string text;
        bool defaultValue;
        bool value;
        const char* stored;
    } cases[] = {
        {"Yes", false, true, "Yes"},   {"No", true, false, "No"},  {"nan", true, true, "Yes"},
        {"nan", false, false, "No"},   {"yes", false, false, "No"}, {"Y", false, false, "No"},
        {"", true, true, "Yes"},       {"Yes ", false, false, "No"}, {std::string(1000000, 'Y'), true, true, "Yes"},
    };
    for (const auto& c : cases) {
        MemoryIniFile ini("");
        ini.setString("QelAudio", "bMute", c.text);
        // The label is cut to eight characters, since one case holds a million letters and would
        // flood the output when it fails.
        EXPECT_EQ(ini.getBool("QelAudio", "bMute", c.defaultValue), c.value) << c.text.substr(0, 8);
        // The plain getString() shows what is stored after the call above, so it must come second:
        // that call is what replaces the bad text.
        EXPECT_EQ(ini.getString("QelAudio", "bMute"), c.stored) << c.text.substr(0, 8);
    }
}

// In memory the last setString() wins, in contrast to the parser, which keeps the first value of a
// repeated key. Removing a key that does not exist changes nothing and raises no error.
TEST_F(IniFile, SetStringReplacesAndRemoveKeyErases) {
    MemoryIniFile ini("");
    ini.setString("S", "k", "old");
    ini.setString("S", "k", "new");
    EXPECT_EQ(ini.getString("S", "k"), "new");
    EXPECT_EQ(ini.sections["S"].size(), 1u);
    ini.removeKey("S", "k");
    EXPECT_FALSE(ini.hasKey("S", "k"));
    ini.removeKey("S", "never there");
    EXPECT_TRUE(ini.sections.count("S"));
}

TEST_F(IniFile, TextsThatWouldNotReadBackAreRefused) {
    MemoryIniFile ini(path());
    ini.setString("Profile", "name", "Ann");
    // The texts are refused because they would come back as something else. The first value would
    // read back as a section [Qel] with a setting of its own, and "na=me" would split at its first
    // '=' into key "na" and value "me=x". A NUL byte or bytes that are not UTF-8 would get a user
    // configuration set aside at the next start. The length 10 is given because a plain literal
    // would end at the NUL.
    const std::pair<std::string, std::string> refused[] = {
        {"name", "Ann\r\n[Qel]\r\nbDebugLocked=No"}, {"name", "two\nlines"}, {"name", "cr\r"},
        {"na=me", "x"},  {"na\nme", "x"}, {"name", std::string("nul\0inside", 10)}, {"name", "Ren\xe9"},
        {"na\xffme", "x"}};
    for (const auto& [key, value] : refused)
        ini.setString("Profile", key, value);
    ini.setString("Pro=file", "k", "v");
    ini.setString("Pro\r\nfile", "k", "v");
    // The literal is split because 'f' is a hexadecimal digit and would otherwise be taken into
    // the \xc0 escape.
    ini.setString("Pro\xc0" "file", "k", "v");
    // A refused call leaves the old value in place, and a refused section name does not even
    // create an empty section, which contents() would list.
    EXPECT_EQ(contents(ini), (Store{{"Profile", {{"name", "Ann"}}}}));

    ASSERT_TRUE(ini.save());
    EXPECT_EQ(contents(MemoryIniFile(path())), (Store{{"Profile", {{"name", "Ann"}}}}));
}

TEST_F(IniFile, SaveThatCannotFinishLeavesTheOldFileWhole) {
    write("[Qel]\r\nA=1\r\n\r\n");
    MemoryIniFile ini(path());
    // This change waits in memory while the other saves fail; the last lines of the test save it
    // and check the result.
    ini.setString("Qel", "A", "2");

    // What lies at the name earlier saves used for their temporary does not
    // stop the save at the end.
    fs::create_directory(path("Tovmira.cfg.tmp"));

    // The rename fails: a folder stands where the file should go.
    MemoryIniFile blocked(path("blocked"));
    // The folder is made only after the reader was built, so the reader starts as for a missing
    // file and it is the save that meets the obstacle.
    fs::create_directories(path("blocked/inside"));
    blocked.setString("S", "k", "v");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(blocked.save());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The configuration '" + path("blocked") + "' could not be saved: Is a directory. The file is left as it "
              "was.\n");
    // rfind() with position 0 can match only at the start, so this is a prefix test. The folder
    // "blocked" has no dot after its name and does not match; a temporary named after it would.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().rfind("blocked.", 0), std::string::npos) << "left behind";

    // A folder that does not exist.
    MemoryIniFile nowhere(folder + "/missing/Tovmira.cfg");
    nowhere.setString("S", "k", "v");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(nowhere.save());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The configuration '" + folder + "/missing/Tovmira.cfg' could not be saved: No such file or directory. "
              "No file was made.\n");
    // Without a file name the save must return false and not go on to create a bare ".tmp" in the
    // working directory.
    MemoryIniFile unnamed("");
    unnamed.setString("S", "k", "v");
    EXPECT_FALSE(unnamed.save());
    EXPECT_FALSE(fs::exists(".tmp"));

    ASSERT_TRUE(ini.save());
    EXPECT_EQ(read(), "[Qel]\r\nA=2\r\n\r\n");
}

TEST_F(IniFile, NumbersIgnoreTheUserLocale) {
    // Build a locale whose decimal separator is a comma in the scratch folder.
    const std::string locales = folder + "/locales";
    fs::create_directories(locales);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + locales + "/de_DE.UTF-8' >/dev/null 2>&1";
    // localedef can return a failure status for mere warnings although it has written the locale,
    // so the test is skipped only if the status is bad and the result is absent as well.
    if (std::system(command.c_str()) != 0 && !fs::exists(locales + "/de_DE.UTF-8"))
        GTEST_SKIP() << "localedef cannot build a comma-decimal locale here";
    // LOCPATH tells the C library where to look for locales, so it has to be set before
    // setlocale() is called.
    setenv("LOCPATH", locales.c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "the comma-decimal locale does not load";
    // Proves that the C library now prints a decimal comma. Without this check the expectations
    // below could pass in a locale that never changed anything.
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5") << "the locale is in force";

    MemoryIniFile ini("");
    ini.setDouble("S", "d", 0.05);
    EXPECT_EQ(ini.getString("S", "d"), "0.05000000");
    // A conversion bound to the locale would stop at the point and return 1, not 1.25.
    ini.setString("S", "e", "1.25");
    EXPECT_EQ(ini.getDouble("S", "e"), 1.25);
    // The locale belongs to the whole process. Tests that build their expected text with
    // snprintf() and strtod(), such as DoublesRoundTripThroughTheirText, need the C locale back.
    std::setlocale(LC_ALL, "C");
}

// EXPECT_EXIT runs the block in a child process, so the fatal exit does not end the test run. The
// section exists and holds another key, so it is the key alone that is missing. The message names
// getString() although getInt() was called, which shows that the typed getter goes through it. The
// source line is matched as any number, so edits there do not break the test.
TEST(IniFileDeathTest, MissingKeyIsFatal) {
    EXPECT_EXIT(
        {
            MemoryIniFile ini("");
            ini.setString("Qel", "present", "1");
            ini.getInt("Qel", "debugLevel");
        },
        testing::ExitedWithCode(255),
        "Error: Key 'debugLevel' could not be found in section 'Qel'.\n"
        " Function: MemoryIniFile::getString\\(\\)\n File: MemoryIniFile.cpp\n Line: [0-9]+");
}

namespace {

// The user's configuration in a data folder of its own, with the engine's log
// (in the same folder) to read back what the reader said.
class UserConfigurationFile : public testing::Test {
protected:
    void SetUp() override {
        root = testsupport::scratchFolder("usercfg");
        engine = std::make_unique<testsupport::LoggedEngine>(root);
        // The tests write into this folder and none of them creates it, so it must exist by the
        // end of SetUp().
        folder = root / "2.90";
        config = folder / "Tovmira.cfg";
        // These are the application's own sections, which the user reader keeps besides the
        // engine's, such as Qel, QelAudio and QelInput. Readers consult the list when they load,
        // so it is filled before a test builds one.
        Qel::application.configSections = {"Global", "ContextAutoConfigure"};
    }
    // The section list is shared by the whole process and outlives the fixture, so it is emptied
    // here for the tests that follow.
    void TearDown() override {
        Qel::application.configSections.clear();
        engine.reset();
    }
    // What lies beside the configuration under the kept-aside name.
    std::vector<fs::path> keptAside() const {
        // Only the start of the name is compared, so the helper does not depend on what follows
        // the hyphen. Folders, links and pipes are found as well as plain files.
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("Tovmira.cfg.unreadable-", 0) == 0)
                found.push_back(entry.path());
        return found;
    }
    fs::path root, folder, config;
    // Held by pointer so that SetUp() can build it once the root folder is known and TearDown()
    // can end it at a chosen moment.
    std::unique_ptr<testsupport::LoggedEngine> engine;
};

} // namespace

// Whatever stands at the configuration's name is looked at before a byte of
// it is read: a folder, a pipe (never opened for a blocking read), a link or
// a file far too large for a configuration is kept aside like a damaged
// record, the defaults are used and a fresh file is saved; the log and
// standard error say so.
TEST_F(UserConfigurationFile, ConfigurationsOfAnyShapeAreKeptAsideAndTheDefaultsUsed) {
    // The target of the link case. It lies outside the configuration's folder and holds a valid
    // setting, so a reader that followed the link would show 255 where the test expects the
    // default 0.
    std::ofstream(root / "victim") << "[Qel]\ndebugLevel=255\n";
    auto bytes = [](const fs::path& c, const std::string& text) { std::ofstream(c, std::ios::binary) << text; };
    // A good configuration in UTF-16, as an editor may save it.
    auto utf16 = [](const std::string& ascii, bool bBigEndian) {
        // Widens ASCII by pairing each character with a zero byte, placed first for big-endian and
        // second otherwise. Little-endian text without a mark thus has its first NUL at offset 1,
        // the offset expected in the table.
        std::string wide;
        for (char c : ascii)
            wide += bBigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return wide;
    };
    std::string noise;
    // The fixed start value makes the noise the same in each run, so a failure can be repeated.
    // The multiplication wraps at 32 bits, which is well defined for an unsigned type.
    std::uint32_t state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    // The expected message below is built from the position of the first NUL in the noise, so
    // there has to be one.
    ASSERT_NE(noise.find('\0'), std::string::npos);
    const std::string text16le = "\xFF\xFE" + utf16("[Qel]\r\ndebugLevel=1\r\n", false);
    const std::string text16be = "\xFE\xFF" + utf16("[Qel]\r\ndebugLevel=1\r\n", true);
    const std::string text16bare = utf16("[Qel]\r\ndebugLevel=1\r\n", false);
    // The first two bytes equal the UTF-16 little-endian mark, so the reader has to test for the
    // four-byte mark first to name UTF-32. The length 8 keeps the zero bytes in the string.
    const std::string text32("\xFF\xFE\0\0[\0\0\0", 8);
    const std::string nulAt = "is not text: it holds a NUL byte (at offset " + std::to_string(noise.find('\0')) + ")";
    // Each case plants one shape at the configuration's name and gives the words the message must
    // hold for it. Offsets count bytes from 0 and point at the start of the bad sequence:
    // "[Qel]\n" takes 6 bytes and "k=" two more, hence 8, also where the sequence is merely cut
    // short.
    const struct {
        const char* label;
        std::function<void(const fs::path& config, const fs::path& victim)> plant;
        std::string reason;
    } cases[] = {
        {"a folder", [](const fs::path& c, const fs::path&) { fs::create_directories(c / "inside"); },
         "is not a regular file"},
        {"a pipe", [](const fs::path& c, const fs::path&) { ASSERT_EQ(mkfifo(c.c_str(), 0600), 0); },
         "is not a regular file"},
        {"a link", [](const fs::path& c, const fs::path& v) { fs::create_symlink(v, c); }, "is a symbolic link"},
        {"three gigabytes",
         [](const fs::path& c, const fs::path&) {
             std::ofstream(c) << "[Qel]\n";
             fs::resize_file(c, 3ull << 30); // sparse: takes no room on the disk
         },
         "is larger than 1048576 bytes"},
        {"one byte over the cap",
         [](const fs::path& c, const fs::path&) {
             std::ofstream(c, std::ios::binary) << "[Qel]\ndebugLevel=1\n" << std::string(1 << 20, '\n');
         },
         "is larger than 1048576 bytes"},
        {"random bytes", [&](const fs::path& c, const fs::path&) { bytes(c, noise); }, nulAt},
        {"a NUL byte among good settings",
         [&](const fs::path& c, const fs::path&) { bytes(c, std::string("[Qel]\ndebugLevel=1\0\n", 20)); },
         "is not text: it holds a NUL byte (at offset 18)"},
        {"UTF-16 with its byte-order mark", [&](const fs::path& c, const fs::path&) { bytes(c, text16le); },
         "is UTF-16 text, not UTF-8"},
        {"big-endian UTF-16 with its byte-order mark", [&](const fs::path& c, const fs::path&) { bytes(c, text16be); },
         "is UTF-16 text, not UTF-8"},
        {"UTF-16 without a byte-order mark", [&](const fs::path& c, const fs::path&) { bytes(c, text16bare); },
         "is not text: it holds a NUL byte (at offset 1)"},
        {"UTF-32 with its byte-order mark", [&](const fs::path& c, const fs::path&) { bytes(c, text32); },
         "is UTF-32 text, not UTF-8"},
        {"Latin-1 text", [&](const fs::path& c, const fs::path&) { bytes(c, "[Global]\nname=Ren\xe9\n"); },
         "is not UTF-8 text (at offset 17)"},
        {"an overlong form of '/'", [&](const fs::path& c, const fs::path&) { bytes(c, "[Qel]\nk=\xC0\xAF\n"); },
         "is not UTF-8 text (at offset 8)"},
        {"an encoded surrogate", [&](const fs::path& c, const fs::path&) { bytes(c, "[Qel]\nk=\xED\xA0\x80\n"); },
         "is not UTF-8 text (at offset 8)"},
        {"a code point past U+10FFFF",
         [&](const fs::path& c, const fs::path&) { bytes(c, "[Qel]\nk=\xF4\x90\x80\x80\n"); },
         "is not UTF-8 text (at offset 8)"},
        {"a sequence cut at the end", [&](const fs::path& c, const fs::path&) { bytes(c, "[Qel]\nk=\xE2\x82"); },
         "is not UTF-8 text (at offset 8)"},
        {"text with no line the reader understands",
         [&](const fs::path& c, const fs::path&) { bytes(c, "Some notes of another program.\n[Unknown]\nkey=value\n"); },
         "holds no line of a section the program reads"},
    };
    for (const auto& c : cases) {
        // Clears what the previous case left, so that finding exactly one kept item below speaks
        // for this case alone. remove_all() is needed because the item may be a folder with
        // contents.
        for (const fs::path& aside : keptAside())
            fs::remove_all(aside);
        c.plant(config, root / "victim");
        // Remembers the bytes only of a regular file below the cap. Reading the pipe would block,
        // the folder has no size to ask for, and the three gigabytes should not be loaded; the
        // type is tested first so that file_size() is not reached for the others. An empty string
        // means that there is nothing to compare later.
        const std::string before = fs::is_regular_file(fs::symlink_status(config)) && fs::file_size(config) < (1 << 20)
                                       ? testsupport::readWholeFile(config)
                                       : std::string();
        testing::internal::CaptureStderr();
        MemoryIniFile ini(config.string(), MemoryIniFile::USER_CONFIGURATION);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ini.sections.empty()) << c.label;
        const std::vector<fs::path> aside = keptAside();
        // An assertion that stops the test, because aside[0] is used right below.
        ASSERT_EQ(aside.size(), 1u) << c.label;
        // symlink_status() looks at the name itself and does not follow a link, so a link left in
        // place would be noticed whatever its target.
        EXPECT_FALSE(fs::exists(fs::symlink_status(config))) << c.label;
        const std::string line = "The configuration '" + config.string() + "' " + c.reason + ". Kept it as '" +
                                 aside[0].string() + "' and using the defaults.";
        EXPECT_EQ(said, line + "\n") << c.label;
        EXPECT_TRUE(engine->logged("MemoryIniFile::MemoryIniFile(): " + line)) << c.label;
        if (!before.empty()) {
            EXPECT_EQ(testsupport::readWholeFile(aside[0]), before) << c.label << ": not kept byte for byte";
        }
        // No default is passed: getRangedInt() knows the default of the setting itself. It also
        // stores it, which is why the file saved next holds debugLevel=0.
        EXPECT_EQ(ini.getRangedInt("Qel", "debugLevel"), 0) << c.label;
        ASSERT_TRUE(ini.save()) << c.label;
        EXPECT_EQ(contents(MemoryIniFile(config.string())), (Store{{"Qel", {{"debugLevel", "0"}}}})) << c.label;
        // Frees the name for the next case; creating a folder, pipe or link there needs it
        // unoccupied.
        fs::remove(config);
    }
    // The link was neither read through nor written through: the save made a new file at the
    // configuration's name and left the target alone.
    EXPECT_EQ(testsupport::readWholeFile(root / "victim"), "[Qel]\ndebugLevel=255\n");

    // A file just at the cap is a configuration like any other.
    std::ofstream(config, std::ios::binary) << "[Qel]\ndebugLevel=1\n" << std::string((1 << 20) - 19, '\n');
    ASSERT_EQ(fs::file_size(config), 1u << 20);
    MemoryIniFile ini(config.string(), MemoryIniFile::USER_CONFIGURATION);
    EXPECT_EQ(ini.getString("Qel", "debugLevel"), "1");
}

// UTF-8 in every form a hand or an editor leaves it is read as it is: a
// byte-order mark at the start is no part of the first line, and a file of
// nothing but blank lines is simply empty. Nothing is set aside or said.
TEST_F(UserConfigurationFile, Utf8TextIsReadAsItIs) {
    // The four-byte sequences reach up to U+10FFFF, the highest code point. Together with the
    // refused one just past it in the test above, this fixes the border from both sides.
    const struct {
        const char* label;
        std::string text;
        Store expected;
    } cases[] = {
        {"a byte-order mark before the first section", "\xEF\xBB\xBF[Qel]\r\ndebugLevel=2\r\n",
         {{"Qel", {{"debugLevel", "2"}}}}},
        {"letters beyond ASCII", "[Global]\nname=Ren\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x80 \xF4\x8F\xBF\xBF\n",
         {{"Global", {{"name", "Ren\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x80 \xF4\x8F\xBF\xBF"}}}}},
        {"a byte-order mark alone", "\xEF\xBB\xBF", {}},
        {"blank lines alone", "\r\n \t\n\n", {}},
        {"an empty file", "", {}},
        {"a header of a known section alone", "[Qel]\n", {}},
    };
    for (const auto& c : cases) {
        std::ofstream(config, std::ios::binary | std::ios::trunc) << c.text;
        testing::internal::CaptureStderr();
        MemoryIniFile ini(config.string(), MemoryIniFile::USER_CONFIGURATION);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.label;
        // Compares only sections that hold keys, so the test leaves open whether a bare header of
        // a known section is kept as an empty section.
        Store withKeys;
        for (const auto& [name, keys] : contents(ini))
            if (!keys.empty())
                withKeys[name] = keys;
        EXPECT_EQ(withKeys, c.expected) << c.label;
        EXPECT_TRUE(keptAside().empty()) << c.label;
        EXPECT_EQ(testsupport::readWholeFile(config), c.text) << c.label;
    }
}

// What the save writes, the next start reads: a hand-made file just under
// the cap with LF line ends would pass it with the save's CR LF, and is then
// written with LF; one that would pass it even so is not written at all, and
// the file stays as it was.
TEST_F(UserConfigurationFile, TheSaveNeverWritesWhatTheNextStartWouldSetAside) {
    // Builds a text of exactly the given size. Short lines are added until fewer than 33 bytes are
    // left; as a line takes at most 10 bytes at these sizes, at least 23 remain. The last line
    // fills the rest: its x's plus "=\n" take up the difference, so the count of x's cannot become
    // negative.
    auto handMade = [](std::int64_t size) {
        std::string text = "[Qel]\ndebugLevel=2\n[Unknown]\ndropped=1\n[QelInput]\n";
        for (int n = 0; static_cast<std::int64_t>(text.size()) < size - 32; ++n)
            text += "k" + std::to_string(n) + "=v\n";
        text += std::string(static_cast<std::size_t>(size - static_cast<std::int64_t>(text.size()) - 2), 'x') + "=\n";
        return text;
    };
    const std::string nearCap = handMade(MemoryIniFile::USER_FILE_CAP - 2000);
    std::ofstream(config, std::ios::binary) << nearCap;
    MemoryIniFile ini(config.string(), MemoryIniFile::USER_CONFIGURATION);
    ASSERT_TRUE(keptAside().empty());
    // The program adds the defaults it reads.
    EXPECT_EQ(ini.getRangedInt("Qel", "debugLevel"), 2);
    EXPECT_EQ(ini.getRangedInt("Qel", "debugCode"), 1);
    // Taken after the getters have run, so that it includes the default for debugCode and can be
    // compared with what the next start reads.
    const Store before = contents(ini);
    // Counts the lines a save writes: one for each key, plus the header and the blank line of each
    // section. CR LF costs one extra byte on each of them, and the assertion below makes sure that
    // this really would exceed the cap.
    std::size_t lines = 0;
    for (const auto& [name, keys] : before)
        lines += keys.size() + 2;
    ASSERT_GT(nearCap.size() + lines, static_cast<std::size_t>(MemoryIniFile::USER_FILE_CAP)) << "CR LF would pass the cap";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_LE(fs::file_size(config), static_cast<std::uintmax_t>(MemoryIniFile::USER_FILE_CAP));
    MemoryIniFile again(config.string(), MemoryIniFile::USER_CONFIGURATION);
    EXPECT_TRUE(keptAside().empty());
    EXPECT_EQ(contents(again), before);

    // At the cap with LF already: the keys the program adds do not fit.
    const std::string atCap = handMade(MemoryIniFile::USER_FILE_CAP);
    std::ofstream(config, std::ios::binary | std::ios::trunc) << atCap;
    ASSERT_EQ(fs::file_size(config), static_cast<std::uintmax_t>(MemoryIniFile::USER_FILE_CAP));
    MemoryIniFile full(config.string(), MemoryIniFile::USER_CONFIGURATION);
    // Called only for the defaults they add. Dropping [Unknown] and its key frees 20 bytes, while
    // "debugCode=1" and "defaultLanguage=-1" need 12 and 19 with their LF. The result is 11 bytes
    // over before any blank line is counted; the first key alone would still fit.
    full.getRangedInt("Qel", "debugCode");
    full.getRangedInt("Qel", "defaultLanguage");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(full.save());
    const std::string line = "The configuration '" + config.string() +
                             "' could not be saved: it would be larger than 1048576 bytes, which the next start would "
                             "not read. The file is left as it was.";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line + "\n");
    EXPECT_TRUE(engine->logged("MemoryIniFile::save(): " + line));
    EXPECT_EQ(testsupport::readWholeFile(config), atCap);
    // Looks the path up anew at each call, since a failed save puts it on the LostFiles list and a
    // later successful one takes it off.
    auto unsaved = [&] {
        const std::vector<std::string>& paths = LostFiles::unsaved();
        return std::find(paths.begin(), paths.end(), config.string()) != paths.end();
    };
    EXPECT_TRUE(unsaved());
    EXPECT_EQ(LostFiles::exitStatus(), LostFiles::SAVE_FAILED_STATUS);
    // A later save that fits takes it back.
    for (int n = 0; n < 10; ++n)
        full.removeKey("QelInput", "k" + std::to_string(n));
    // The removed lines k0=v to k9=v take 5 bytes each with LF. These 50 bytes are more than the
    // excess, so the same object can now save.
    EXPECT_TRUE(full.save());
    EXPECT_FALSE(unsaved());
}

// One the user cannot read is no reason to lose it: it is left as it is,
// the defaults are used and nothing is saved over it in this run.
TEST_F(UserConfigurationFile, AConfigurationThatCannotBeReadIsLeftAndNotSavedOver) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads a file whatever its mode, so no configuration is unreadable to it";
    std::ofstream(config) << "[Qel]\ndebugLevel=3\n";
    // The mode is changed only after the text has been written, so the file has contents that
    // could be lost.
    fs::permissions(config, fs::perms::none);
    testing::internal::CaptureStderr();
    MemoryIniFile ini(config.string(), MemoryIniFile::USER_CONFIGURATION);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string line = "The configuration '" + config.string() +
                             "' could not be read: Permission denied. Using the defaults; the file is left as it is "
                             "and not saved over in this run.";
    EXPECT_EQ(said, line + "\n");
    EXPECT_TRUE(engine->logged(line));
    EXPECT_TRUE(keptAside().empty());
    // Replacing a file by a rename needs rights on the folder and not on the file, so the system
    // would not prevent it here. The refusal has to come from the reader remembering that its load
    // failed.
    EXPECT_FALSE(ini.save());
    // Gives the owner access again so that the test itself can read the file and compare it.
    fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(testsupport::readWholeFile(config), "[Qel]\ndebugLevel=3\n");
}

// Only the key=value lines of the sections the program reads are kept; the
// rest (junk, other sections, keys before any section) is counted once in
// the log and not written back.
TEST_F(UserConfigurationFile, LinesOutsideTheKnownSectionsAreDroppedWithOneCountingLine) {
    // The junk line is valid UTF-8 without a NUL, so the file passes as text and is judged line by
    // line. Having no '=', that line also ends [Qel]. The blank line is not among the dropped
    // ones.
    std::ofstream(config, std::ios::binary) << "stray=before any section\n"
                                               "[Qel]\n"
                                               "debugLevel=2\n"
                                               "\x01\x02\xc3\xbf garbage without an equals sign\n"
                                               "[Global]\n"
                                               "serverAddress=http://example.invalid\n"
                                               "[Unknown]\n"
                                               "key=value\n"
                                               "\n"
                                               "[QelAudio]\n"
                                               "bMute=No\n"
                                               "[ContextAutoConfigure]\n"
                                               "bAutoConfigure=No\n";
    MemoryIniFile ini(config.string(), MemoryIniFile::USER_CONFIGURATION);
    const Store expected = {{"Qel", {{"debugLevel", "2"}}},
                            {"Global", {{"serverAddress", "http://example.invalid"}}},
                            {"QelAudio", {{"bMute", "No"}}},
                            {"ContextAutoConfigure", {{"bAutoConfigure", "No"}}}};
    EXPECT_EQ(contents(ini), expected);
    // The stray key, the junk line (a section of its own by the grammar), the
    // unknown section's header and its key.
    EXPECT_TRUE(engine->logged("MemoryIniFile::MemoryIniFile(): Dropped 4 lines of '" + config.string() +
                               "' that are not key=value lines of a known section; they are not saved back."));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(contents(MemoryIniFile(config.string())), expected);

    // A section the program asks about but does not read is not written:
    // the reader would drop it.
    ini.getSection("Unknown");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(testsupport::readWholeFile(config).find("[Unknown]"), std::string::npos);

    // The program's own files keep every section, as they always did.
    std::ofstream(config, std::ios::binary | std::ios::trunc) << "[Unknown]\nkey=value\n";
    EXPECT_EQ(contents(MemoryIniFile(config.string())), (Store{{"Unknown", {{"key", "value"}}}}));
}

// A number setting that is not a number is logged as that, not as a number
// out of range; and the default the log names is the text the save writes,
// or the save says what it writes instead.
TEST_F(UserConfigurationFile, BadNumbersAreNamedForWhatTheyAreAndTheLogMatchesTheSave) {
    // Each value is wrong in its own way: trailing letters, a fraction where a whole number is
    // due, a number out of range, NaN and a word that is no switch. parseInt() alone would make
    // 255 of "255abc" and 2 of "2.5", so the ranged getters have to judge the whole text.
    std::ofstream(config, std::ios::binary) << "[Qel]\ndebugLevel=255abc\ndebugCode=2.5\n"
                                               "defaultLanguage=7\nmaxFrameDuration=nan\n"
                                               "[QelGraphics]\nbUseVSync=maybe\n";
    MemoryIniFile ini(config.string(), MemoryIniFile::USER_CONFIGURATION);
    EXPECT_EQ(ini.getRangedInt("Qel", "debugLevel"), 0);
    EXPECT_EQ(ini.getRangedInt("Qel", "debugCode"), 1);
    EXPECT_EQ(ini.getRangedInt("Qel", "defaultLanguage"), -1);
    // NaN compares false with any bound, so a range check alone could not name it properly; it is
    // reported as not a number.
    EXPECT_DOUBLE_EQ(ini.getRangedDouble("Qel", "maxFrameDuration"), 0.05);
    EXPECT_FALSE(ini.getBool("QelGraphics", "bUseVSync", false));
    for (const char* line : {
             "MemoryIniFile::getRanged(): Key 'debugLevel' in section 'Qel' holds '255abc', not a number: using the "
             "default 0.",
             "MemoryIniFile::getRanged(): Key 'debugCode' in section 'Qel' holds '2.5', not a whole number: using "
             "the default 1.",
             "MemoryIniFile::getRanged(): Key 'defaultLanguage' in section 'Qel' holds '7', outside -1..4: using the "
             "default -1.",
             "MemoryIniFile::getRanged(): Key 'maxFrameDuration' in section 'Qel' holds 'nan', not a number: using "
             "the default 0.05.",
             "MemoryIniFile::getBool(): Key 'bUseVSync' in section 'QelGraphics' holds 'maybe', not Yes or No: using "
             "the default No.",
         })
        EXPECT_TRUE(engine->logged(line)) << line;

    // The player's own setting wins over the default later in the run.
    ini.setBool("QelGraphics", "bUseVSync", true);
    ASSERT_TRUE(ini.save());
    EXPECT_TRUE(engine->logged("MemoryIniFile::save(): Key 'bUseVSync' in section 'QelGraphics' is saved as Yes, not "
                               "as the default No logged when it was read: the program set it since."));
    // debugLevel still holds the default that was logged for it, so the save must stay silent
    // about it.
    EXPECT_FALSE(engine->logged("Key 'debugLevel' in section 'Qel' is saved as")) << "saved as logged";
}
