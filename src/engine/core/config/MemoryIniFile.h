#pragma once
// The configuration store: a text file of [section] lines and key=value lines,
// parsed once into memory, read and changed through typed getters and
// setters, and written back whole by save(). Every value is kept as text;
// numbers are written and read in the C numeric format whatever the user's
// locale ("%d", "%.8lf"), booleans as "Yes" and "No".
//
// Grammar: lines end at LF (a CR before it is trimmed); each line is trimmed
// of spaces, tabs, CR and LF; empty lines are skipped. A line without '=' names
// the section: the line less its first and last character. A line with '='
// sets key (all before the first '=') to value (all after it) in the current
// section; the first value of a key wins. There are no comments.
//
// Main thread only. The destructor does not save.
#include "engine/core/config/ConfigRange.h"

#include <string>
#include <unordered_map>

class MemoryIniFile {
public:
    using Section = std::unordered_map<std::string, std::string>;

    // Parses fileName when the file manager says it exists (archive or disk,
    // by its rule); otherwise, and for the empty name, the store starts empty.
    explicit MemoryIniFile(const std::string& fileName);
    MemoryIniFile(const MemoryIniFile&) = delete;
    MemoryIniFile& operator=(const MemoryIniFile&) = delete;
    virtual ~MemoryIniFile();

    // Writes the whole store to a temporary file beside fileName and renames
    // it over the old file, so a failed save leaves the old file whole. A
    // failure is logged; false then.
    bool save();

    // Every operation that names a section creates it when missing, so it is
    // written by save() even when it stays empty.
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
    // that is not wholly a number, is not finite or lies outside the range
    // is logged with its key, replaced in the store by the default (so the
    // next save writes the default back) and the default returned.
    int getRangedInt(const std::string& section, const std::string& key);
    double getRangedDouble(const std::string& section, const std::string& key);

    // Replaces the value. A section name or key holding '=', CR or LF, or a
    // value holding CR or LF, would not read back as written: it is refused
    // with a log line and the store is left as it was.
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

    // Adds the pairs of a file's text to the store by the grammar above; the
    // constructor runs it on the file's bytes.
    void parse(const char* text, int length);

    std::string fileName;
    std::unordered_map<std::string, Section> sections;

private:
    double getRanged(const std::string& section, const std::string& key, ConfigRange::Kind kind);
    // The one log line of a user's value that is not what the key holds
    // (expected says what it should be), before the caller stores the default.
    static void replaceByDefault(const char* function, const std::string& section, const std::string& key, const std::string& text,
                                 const std::string& expected, const std::string& defaultText);
};
