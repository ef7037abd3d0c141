#pragma once
// The configuration store: a text file of [section] lines and key=value lines,
// parsed once into memory, read and changed through typed getters and
// setters, and written back whole by save(). Every value is kept as text;
// numbers are written and read in the C numeric format whatever the user's
// locale ("%d", "%.8lf"), booleans as "Yes" and "No".
//
// Grammar: a UTF-8 byte-order mark at the start is skipped; lines end at LF
// (a CR before it is trimmed); each line is trimmed
// of spaces, tabs, CR and LF; empty lines are skipped. A line without '=' names
// the section: the line less its first and last character. A line with '='
// sets key (all before the first '=') to value (all after it) in the current
// section; the first value of a key wins. There are no comments.
//
// The user's configuration is read more warily than the program's own files
// (USER_CONFIGURATION): it may be anything anyone left at its name.
//
// Main thread only. The destructor does not save.
#include "engine/core/config/ConfigRange.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class MemoryIniFile {
public:
    using Section = std::unordered_map<std::string, std::string>;

    // Selects the reading of the user's configuration.
    struct UserConfiguration {};
    static constexpr UserConfiguration USER_CONFIGURATION{};
    // No hand-edited configuration comes near this; a larger file is not one.
    static constexpr std::int64_t USER_FILE_CAP = 1 << 20;
    // The engine's own sections of the user's configuration.
    static constexpr const char* ENGINE_SECTIONS[] = {"Qel",      "QelGraphics", "QelAudio",
                                                      "QelInput", "FontQuad",    "QelNetwork"};

    // Parses fileName when the file manager says it exists (archive or disk,
    // by its rule); otherwise, and for the empty name, the store starts empty.
    explicit MemoryIniFile(const std::string& fileName);
    // The user's configuration, straight from the disk: a link is not
    // followed, a pipe never opened for a blocking read, and the size is
    // checked before a byte is read. One that is not a regular file, is
    // larger than USER_FILE_CAP, or is not text (a UTF-16 or UTF-32
    // byte-order mark, a NUL byte, bytes that are not UTF-8) or holds no line
    // the reader understands (a key=value line or header of a known section)
    // is kept aside like a damaged record (DiskFile::keepAside) and the
    // defaults used; one that cannot be read is left as it is and not saved
    // over in this run. Each of these is one line in the log and on standard
    // error (LostFiles::report). Only the key=value lines of the engine's
    // sections and of the program's (QelApplication::configSections) are
    // kept: the rest is dropped, with one log line counting them, and so not
    // written back.
    MemoryIniFile(const std::string& fileName, UserConfiguration);
    MemoryIniFile(const MemoryIniFile&) = delete;
    MemoryIniFile& operator=(const MemoryIniFile&) = delete;
    virtual ~MemoryIniFile();

    // Writes the whole store to a temporary file beside fileName and renames
    // it over the old file, so a failed save leaves the old file whole. A
    // user's configuration is written as its reader takes it back: without
    // the sections the reader drops, and never larger than USER_FILE_CAP
    // (with LF line ends where CR LF would pass it; not at all where LF
    // would too). A failure is one line in the log and on standard error,
    // and counts for the exit status (LostFiles::saveFailed); false then. A
    // user's configuration that could not be read is not saved over (false,
    // logged). A key whose bad value was replaced by its default but is
    // saved as something else (the program set it since) is logged with the
    // value it is saved as.
    bool save();

    // Every operation that names a section creates it when missing, so it is
    // written by save() even when it stays empty (in a user's configuration,
    // when it is a section the reader keeps).
    Section& getSection(const std::string& section);
    bool hasKey(const std::string& section, const std::string& key);
    void removeKey(const std::string& section, const std::string& key);

    // A missing key is fatal: "Key '%s' could not be found in section '%s'."
    std::string getString(const std::string& section, const std::string& key);
    int getInt(const std::string& section, const std::string& key);
    double getDouble(const std::string& section, const std::string& key);
    bool getBool(const std::string& section, const std::string& key);

    // The configuration pattern of the services: when the key is missing the
    // default is stored first with the typed setter, then the key is read.
    // The on/off settings are the user's to edit too: a value other than
    // "Yes" or "No" is logged with its key, replaced in the store by the
    // default (so the next save writes it as the program writes it) and the
    // default returned, as for the ranged numbers below.
    std::string getString(const std::string& section, const std::string& key, const std::string& defaultValue);
    int getInt(const std::string& section, const std::string& key, int defaultValue);
    double getDouble(const std::string& section, const std::string& key, double defaultValue);
    bool getBool(const std::string& section, const std::string& key, bool defaultValue);

    // The numbers of the user's configuration, read against their row of
    // CONFIG_RANGES (ConfigRange.h), which holds the default; a key without a
    // row is fatal. A missing key is written with the default first. A value
    // that is not a number of the key's kind (letters, "nan", "inf", a
    // fraction for a whole number) or lies outside the range is logged with
    // its key and which of the two it is, replaced in the store by the
    // default (so the next save writes the default back) and the default
    // returned.
    int getRangedInt(const std::string& section, const std::string& key);
    double getRangedDouble(const std::string& section, const std::string& key);

    // Replaces the value. A section name or key holding '=', CR or LF, a
    // value holding CR or LF, or any of them holding a NUL byte or bytes
    // that are not UTF-8, would not read back as written: it is refused with
    // a log line and the store is left as it was.
    void setString(const std::string& section, const std::string& key, const std::string& value);
    void setInt(const std::string& section, const std::string& key, int value);
    void setDouble(const std::string& section, const std::string& key, double value);
    void setBool(const std::string& section, const std::string& key, bool value);

    // The text conversions of the typed values, in the C numeric format.
    static std::string formatInt(int value);
    static std::string formatDouble(double value);
    static int parseInt(const std::string& text);
    static double parseDouble(const std::string& text);
    // The whole text (after leading white space) as a decimal number of the
    // row's kind; false for anything else, a value too large to hold and
    // infinities and NaN among them.
    static bool parseStrict(const std::string& text, const ConfigRange& row, double& value);
    // Whether the whole text (after leading white space) is written as a
    // decimal number: a sign, digits, and for a double a point and an
    // exponent. Its size does not matter; "nan", "inf" and hex are no numbers.
    static bool isDecimalNumber(const std::string& text, ConfigRange::Kind kind);

    // Adds the pairs of a file's text to the store by the grammar above; the
    // constructor runs it on the file's bytes. With known sections (a user's
    // configuration), the lines that are not key=value lines of one of them
    // are left out; the number left out is returned.
    int parse(const char* text, int length);

    std::string fileName;
    std::unordered_map<std::string, Section> sections;
    // Empty: every section is kept (the program's own files).
    std::vector<std::string> knownSections;
    // A user's configuration that is there but could not be read: save()
    // leaves it alone.
    bool bKeepFile = false;

private:
    double getRanged(const std::string& section, const std::string& key, ConfigRange::Kind kind);
    // The one log line of a user's value that is not what the key holds
    // (expected says what it should be), after the caller stored the
    // default, which is remembered for the save's check.
    void replaceByDefault(const char* function, const std::string& section, const std::string& key,
                          const std::string& text, const std::string& expected, const std::string& defaultText);
    // Reads the user's configuration (the second constructor).
    void readUserFile();
    // Keeps the unusable configuration aside, or leaves it alone when that
    // fails; logged and on standard error.
    void setAside(const std::string& why);
    bool isKnownSection(const std::string& name) const;
    // parse, counting in *pKept (when given) the lines kept: key=value lines
    // and headers of known sections.
    int parseLines(const char* text, int length, int* pKept);

    // The defaults stored in place of bad values, by section and key.
    std::map<std::pair<std::string, std::string>, std::string> replacedDefaults;
};
