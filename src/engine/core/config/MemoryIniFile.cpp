/*
 * Holds an INI file in memory as sections of key and value texts, which the getters convert on
 * demand. A plain file is parsed as it comes; a user's configuration is first checked for kind,
 * size and encoding, and a rejected one is set aside or left alone. Getters with a default store
 * it when the key is missing, so the next save writes it, and the ranged ones also replace
 * unusable values. The setters all end in setString, which refuses text that would not read back.
 * Once bKeepFile is set while reading, save refuses for the rest of the run.
 */
#include "engine/core/config/MemoryIniFile.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/FileManager.h"
#include "engine/core/storage/Logger.h"
#include "engine/core/storage/LostFiles.h"
#include "engine/core/storage/MemoryFile.h"
#include "platform/win32/WinFileIO.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Narrower than isScanSpace: a vertical tab or form feed at the end of a line stays part of its
// text.
bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The white space that a scanf conversion skips in the C locale.
bool isScanSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool holdsLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

constexpr char UTF8_BOM[] = "\xEF\xBB\xBF";
constexpr std::size_t UTF8_BOM_SIZE = sizeof UTF8_BOM - 1;

bool startsWith(const char* text, std::size_t length, const char* prefix, std::size_t prefixLength) {
    return length >= prefixLength && std::memcmp(text, prefix, prefixLength) == 0;
}

// The offset of the first byte that starts no well-formed UTF-8 sequence
// (overlong forms, surrogates and code points past U+10FFFF are none), or
// npos when the whole text is UTF-8.
std::size_t firstNonUtf8(const char* text, std::size_t length) {
    // Plain char may be signed; a byte such as 0xC3 would then widen to a huge unsigned value and
    // match none of the lead ranges below.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < length) {
        const unsigned lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence and the range of its second byte.
        std::size_t size = 0;
        // The narrowed bounds shut out the forms named above: E0 80 would be overlong, ED A0 would
        // start the surrogate U+D800, and F4 90 would be U+110000.
        unsigned low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
            size = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            size = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        else if (lead >= 0xF0 && lead <= 0xF4)
            size = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        // Size 0 means a stray continuation byte or a lead such as C0 or F5. The length is
        // compared before the second byte is read, so a sequence cut off by the end of the text is
        // reported at its lead byte.
        if (size == 0 || length - i < size || p[i + 1] < low || p[i + 1] > high)
            return i;
        for (std::size_t k = 2; k < size; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
        i += size;
    }
    return std::string::npos;
}

// Why a user's configuration is not text the reader can take, or empty.
std::string whyNotText(const char* text, std::size_t length) {
    // The marks of UTF-32 first: the little-endian one begins with UTF-16's.
    if (startsWith(text, length, "\xFF\xFE\0\0", 4) || startsWith(text, length, "\0\0\xFE\xFF", 4))
        return "is UTF-32 text, not UTF-8";
    if (startsWith(text, length, "\xFF\xFE", 2) || startsWith(text, length, "\xFE\xFF", 2))
        return "is UTF-16 text, not UTF-8";
    // A NUL is well-formed UTF-8, so the next test would let it pass. The byte-order marks were
    // tested earlier so that UTF-16 text is reported by its encoding and not by its zero bytes.
    if (const void* nul = std::memchr(text, '\0', length))
        return format("is not text: it holds a NUL byte (at offset %td)", static_cast<const char*>(nul) - text);
    if (const std::size_t bad = firstNonUtf8(text, length); bad != std::string::npos)
        return format("is not UTF-8 text (at offset %zu)", bad);
    return "";
}

// Matches what whyNotText rejects: a single such text written to a user's configuration would make
// the reader refuse the whole file at the next start.
bool holdsNulOrNonUtf8(const std::string& s) {
    return s.find('\0') != std::string::npos || firstNonUtf8(s.data(), s.size()) != std::string::npos;
}

// Skips the white space and one sign at the start of a number's text: first
// and last then frame the digits for from_chars, which takes no sign of its
// own. False when nothing follows or a second sign does.
bool splitSign(const std::string& text, bool& negative, const char*& first, const char*& last) {
    size_t i = 0;
    while (i < text.size() && isScanSpace(text[i]))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    first = text.data() + i;
    last = text.data() + text.size();
    // from_chars accepts a minus by itself, so without this test "+-5" would be read as -5 and
    // "--5" as 5. For "  -12" negative is true and first points at the 1.
    return first != last && *first != '+' && *first != '-';
}

} // namespace

MemoryIniFile::MemoryIniFile(const std::string& name) : fileName(name) {
    // No name, or a file that does not exist, leaves an empty configuration that can still be
    // filled by the setters.
    if (fileName.empty())
        return;
    // Without an engine (tools, tests) the file comes from the disk, as
    // MemoryFile reads it then.
    std::unique_ptr<FileManager> diskOnly;
    FileManager* files = &FileManager::engineOrDisk(diskOnly);
    if (!files->exists(fileName))
        return;
    MemoryFile file(fileName);
    parse(reinterpret_cast<const char*>(file.pData.get()), file.size);
}

MemoryIniFile::MemoryIniFile(const std::string& name, UserConfiguration) : fileName(name) {
    // The list has to be complete before the file is read, because the parser asks it about each
    // section header.
    knownSections.assign(std::begin(ENGINE_SECTIONS), std::end(ENGINE_SECTIONS));
    knownSections.insert(knownSections.end(), Qel::application.configSections.begin(),
                         Qel::application.configSections.end());
    if (!fileName.empty())
        readUserFile();
}

MemoryIniFile::~MemoryIniFile() = default;

bool MemoryIniFile::isKnownSection(const std::string& name) const {
    // An empty list means no restriction: that is the state after the plain constructor, where any
    // section is accepted.
    return knownSections.empty() || std::find(knownSections.begin(), knownSections.end(), name) != knownSections.end();
}

void MemoryIniFile::readUserFile() {
    std::int64_t length = 0;
    FileOpenState state = FileOpenState::Failed;
    int error = 0;
    std::FILE* stream = openOwnFileForReading(fileName.c_str(), &length, &state, &error);
    // Just the Opened state goes on past this switch. A missing file is the normal first start and
    // is not reported.
    switch (state) {
    case FileOpenState::Opened:
        break;
    case FileOpenState::Missing:
        return;
    case FileOpenState::SymbolicLink:
        return setAside("is a symbolic link");
    case FileOpenState::NotRegular:
        return setAside("is not a regular file");
    case FileOpenState::Failed:
        // Must be set before setAside, which looks at it to decide whether the file is moved or
        // left in place. A file that could not be read may still be good, so it is neither moved
        // nor overwritten.
        bKeepFile = true;
        return setAside(std::string("could not be read: ") + std::strerror(error));
    }
    // Measured before anything is read: a huge file is never taken in.
    if (length > USER_FILE_CAP) {
        std::fclose(stream);
        return setAside(format("is larger than %lld bytes", static_cast<long long>(USER_FILE_CAP)));
    }
    // One byte more than the cap tells a file that grew since it was measured.
    std::string text(static_cast<std::size_t>(USER_FILE_CAP) + 1, '\0');
    const std::size_t got = std::fread(text.data(), 1, text.size(), stream);
    const bool bReadError = std::ferror(stream) != 0;
    // errno is copied before fclose, which may change it.
    const int readError = errno;
    std::fclose(stream);
    if (bReadError) {
        bKeepFile = true;
        return setAside(std::string("could not be read: ") + std::strerror(readError));
    }
    if (got > static_cast<std::size_t>(USER_FILE_CAP))
        return setAside(format("is larger than %lld bytes", static_cast<long long>(USER_FILE_CAP)));
    // A byte-order mark of UTF-8 belongs to no line.
    const std::size_t start = startsWith(text.data(), got, UTF8_BOM, UTF8_BOM_SIZE) ? UTF8_BOM_SIZE : 0;
    if (std::string why = whyNotText(text.data() + start, got - start); !why.empty())
        return setAside(why);
    int kept = 0;
    // The text is passed from its very start, since parseLines skips the byte-order mark itself.
    const int dropped = parseLines(text.data(), static_cast<int>(got), &kept);
    // An empty file has nothing dropped and is accepted as an empty configuration. The header of a
    // known section counts as kept even when no key follows it.
    if (kept == 0 && dropped > 0) {
        // Text, but none the reader understands: another program's file,
        // say. Saving the defaults over it would lose it.
        return setAside("holds no line of a section the program reads");
    }
    if (dropped > 0)
        logEvent("MemoryIniFile::MemoryIniFile",
                 format("Dropped %d line%s of '%s' that %s not key=value lines of a known section; they are not "
                        "saved back.",
                        dropped, dropped == 1 ? "" : "s", fileName.c_str(), dropped == 1 ? "is" : "are"));
}

void MemoryIniFile::setAside(const std::string& why) {
    std::string line;
    if (bKeepFile) {
        line = format("The configuration '%s' %s. Using the defaults; the file is left as it is and not saved over "
                      "in this run.",
                      fileName.c_str(), why.c_str());
    } else {
        std::string aside;
        int error = 0;
        if (DiskFile::keepAside(fileName, &aside, &error)) {
            line = format("The configuration '%s' %s. Kept it as '%s' and using the defaults.", fileName.c_str(),
                          why.c_str(), aside.c_str());
        } else {
            // The rejected file is still at its own path, so saving has to be blocked or it would
            // overwrite the one copy.
            bKeepFile = true;
            line = format("The configuration '%s' %s, and could not be kept aside: %s. Using the defaults; the file "
                          "is left as it is and not saved over in this run.",
                          fileName.c_str(), why.c_str(), std::strerror(error));
        }
    }
    LostFiles::report("MemoryIniFile::MemoryIniFile", line);
}

int MemoryIniFile::parse(const char* text, int length) { return parseLines(text, length, nullptr); }

int MemoryIniFile::parseLines(const char* text, int length, int* pKept) {
    int dropped = 0, kept = 0;
    // Lines before the first header belong to the section with the empty name; with a list of
    // known sections they are dropped unless the list holds that name.
    bool bKnown = isKnownSection("");
    std::string current;
    int pos = startsWith(text, static_cast<std::size_t>(std::max(length, 0)), UTF8_BOM, UTF8_BOM_SIZE)
                  ? static_cast<int>(UTF8_BOM_SIZE)
                  : 0;
    while (pos < length) {
        int end = pos;
        while (end < length && text[end] != '\n')
            ++end;
        if (end < length)
            ++end; // the LF belongs to its line
        int first = pos, last = end;
        pos = end;
        while (first < last && isTrimmed(text[first]))
            ++first;
        while (last > first && isTrimmed(text[last - 1]))
            --last;
        // Blank lines count as neither kept nor dropped.
        if (first == last)
            continue;

        std::string line(text + first, static_cast<size_t>(last - first));
        const size_t equals = line.find('=');
        // A line without '=' is taken as a header whatever its characters: the first and the last
        // are cut off, so "[Qel]" gives "Qel" and "; note" opens a section " not". One or two
        // characters select the section with the empty name.
        if (equals == std::string::npos) {
            current = line.size() <= 2 ? std::string() : line.substr(1, line.size() - 2);
            bKnown = isKnownSection(current);
            dropped += !bKnown;
            kept += bKnown;
            continue;
        }
        if (!bKnown) {
            ++dropped;
            continue;
        }
        ++kept;
        // The first '=' splits the line, so a value may contain more of them. White space next to
        // it is kept: "a = b" gives the key "a " and the value " b".
        sections[current].emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    if (pKept)
        *pKept = kept;
    return dropped;
}

bool MemoryIniFile::save() {
    if (bKeepFile) {
        logEvent("MemoryIniFile::save", format("Not saving '%s': it could not be read at the start and is kept as it "
                                               "is.",
                                               fileName.c_str()));
        return false;
    }
    // Reports keys whose default was logged at reading but which now hold another text, so that
    // the log agrees with the file. A key removed since then is passed over.
    for (const auto& [where, defaultText] : replacedDefaults) {
        const Section& s = getSection(where.first);
        auto it = s.find(where.second);
        if (it != s.end() && it->second != defaultText)
            logEvent("MemoryIniFile::save",
                     format("Key '%s' in section '%s' is saved as %s, not as the default %s logged when it was read: "
                            "the program set it since.",
                            where.second.c_str(), where.first.c_str(), it->second.c_str(), defaultText.c_str()));
    }
    // The sections the reader would drop are not written; a user's
    // configuration is written as no larger than the reader takes: with LF
    // alone when CR LF would pass the cap (the reader takes both), and not
    // at all when that passes it too.
    auto compose = [this](const char* lineEnd) {
        std::string text;
        for (const auto& [name, section] : sections) {
            if (!isKnownSection(name))
                continue;
            // With CR LF, a section "Qel" holding debugLevel 0 comes out as "[Qel]",
            // "debugLevel=0" and an empty line.
            text += "[" + name + "]" + lineEnd;
            for (const auto& [key, value] : section)
                text += key + "=" + value + lineEnd;
            text += lineEnd;
        }
        return text;
    };
    std::string text = compose("\r\n");
    // The list of known sections is what marks a user's configuration; other files are written at
    // any size.
    const bool bCapped = !knownSections.empty();
    if (bCapped && static_cast<std::int64_t>(text.size()) > USER_FILE_CAP)
        text = compose("\n");
    if (fileName.empty()) {
        logEvent("MemoryIniFile::save", "Could not save a configuration without a name.");
        return false;
    }
    std::string why;
    int error = 0;
    // A text over the cap is not written at all, which leaves the existing file as it was. The
    // reason stays empty when the write succeeds, and endSave is given it either way.
    if (bCapped && static_cast<std::int64_t>(text.size()) > USER_FILE_CAP)
        why = format("it would be larger than %lld bytes, which the next start would not read",
                     static_cast<long long>(USER_FILE_CAP));
    else if (!DiskFile::writeReplacing(fileName, text.data(), text.size(), &error))
        why = std::strerror(error);
    return LostFiles::endSave("MemoryIniFile::save", fileName,
                              format("The configuration '%s' could not be saved", fileName.c_str()), why);
}

// A section that does not exist is created here, even for a mere question such as hasKey; if it
// stays empty, save writes its header alone.
MemoryIniFile::Section& MemoryIniFile::getSection(const std::string& section) { return sections[section]; }

bool MemoryIniFile::hasKey(const std::string& section, const std::string& key) {
    const Section& s = getSection(section);
    return s.find(key) != s.end();
}

void MemoryIniFile::removeKey(const std::string& section, const std::string& key) { getSection(section).erase(key); }

std::string MemoryIniFile::getString(const std::string& section, const std::string& key) {
    const Section& s = getSection(section);
    auto it = s.find(key);
    // For keys that have to exist. The return below relies on QEL_ERROR not coming back, because
    // the iterator is at the end in that case.
    if (it == s.end())
        QEL_ERROR(format("Key '%s' could not be found in section '%s'.", key.c_str(), section.c_str()),
                  "MemoryIniFile::getString");
    return it->second;
}

int MemoryIniFile::getInt(const std::string& section, const std::string& key) {
    return parseInt(getString(section, key));
}

double MemoryIniFile::getDouble(const std::string& section, const std::string& key) {
    return parseDouble(getString(section, key));
}

bool MemoryIniFile::getBool(const std::string& section, const std::string& key) {
    const std::string text = getString(section, key);
    // The first letter decides: "Y" and "Yes" are true, "yes" and "1" are false. The overload with
    // a default is stricter.
    return !text.empty() && text[0] == 'Y';
}

std::string MemoryIniFile::getString(const std::string& section, const std::string& key,
                                     const std::string& defaultValue) {
    // The default must be text that setString accepts; a refused one leaves the key absent, and
    // the getString below then raises its error.
    if (!hasKey(section, key))
        setString(section, key, defaultValue);
    return getString(section, key);
}

int MemoryIniFile::getInt(const std::string& section, const std::string& key, int defaultValue) {
    if (!hasKey(section, key))
        setInt(section, key, defaultValue);
    return getInt(section, key);
}

double MemoryIniFile::getDouble(const std::string& section, const std::string& key, double defaultValue) {
    // The stored text has eight decimals and is read back at once, so a default of 0.123456789 is
    // returned as 0.12345679 on the first call as well as after a restart.
    if (!hasKey(section, key))
        setDouble(section, key, defaultValue);
    return getDouble(section, key);
}

bool MemoryIniFile::getBool(const std::string& section, const std::string& key, bool defaultValue) {
    if (!hasKey(section, key))
        setBool(section, key, defaultValue);
    const std::string text = getString(section, key);
    // Exactly these two spellings are accepted; "yes" or "Y" is replaced by the default.
    if (text == "Yes" || text == "No")
        return text == "Yes";
    // The default is stored before replaceByDefault runs, because that reads the new text back to
    // remember it for save. The old text is in a copy and can still be logged.
    setBool(section, key, defaultValue);
    replaceByDefault("MemoryIniFile::getBool", section, key, text, "not Yes or No", defaultValue ? "Yes" : "No");
    return defaultValue;
}

int MemoryIniFile::getRangedInt(const std::string& section, const std::string& key) {
    // The cast loses nothing: an INT row yields whole numbers within its limits, and those lie
    // well inside the int range.
    return static_cast<int>(getRanged(section, key, ConfigRange::INT));
}

double MemoryIniFile::getRangedDouble(const std::string& section, const std::string& key) {
    return getRanged(section, key, ConfigRange::DOUBLE);
}

double MemoryIniFile::getRanged(const std::string& section, const std::string& key, ConfigRange::Kind kind) {
    const ConfigRange* row = findConfigRange(section, key);
    // A key without a row, or one asked for as the other kind, is a mistake in the calling code
    // and not in the user's file, so it raises an error instead of falling back to a default.
    if (row == nullptr || row->kind != kind)
        QEL_ERROR(format("Key '%s' in section '%s' has no range.", key.c_str(), section.c_str()),
                  "MemoryIniFile::getRanged");
    auto store = [&](double value) {
        if (kind == ConfigRange::INT)
            setInt(section, key, static_cast<int>(value));
        else
            setDouble(section, key, value);
    };
    if (!hasKey(section, key))
        store(row->defaultValue);

    const std::string text = getString(section, key);
    double value = 0;
    // holds also admits the row's extra value: for screenWidth, "-1" and "640" are returned, while
    // "32" falls below 64 and goes on to be replaced.
    if (parseStrict(text, *row, value) && row->holds(value))
        return value;

    auto number = [kind](double v) {
        return kind == ConfigRange::INT ? formatInt(static_cast<int>(v)) : format("%g", v);
    };
    const std::string extra = row->bHasExtra ? " or " + number(row->extra) : std::string();
    std::string expected;
    // Chooses the wording for the log. For screenWidth, "9999" is "outside 64..8192 or -1",
    // "640.5" is "not a whole number" and "wide" is "not a number".
    if (isDecimalNumber(text, kind))
        expected = format("outside %s..%s%s", number(row->lowest).c_str(), number(row->highest).c_str(), extra.c_str());
    else if (kind == ConfigRange::INT && isDecimalNumber(text, ConfigRange::DOUBLE))
        expected = "not a whole number";
    else
        expected = "not a number";
    store(row->defaultValue);
    replaceByDefault("MemoryIniFile::getRanged", section, key, text, expected, number(row->defaultValue));
    return row->defaultValue;
}

void MemoryIniFile::replaceByDefault(const char* function, const std::string& section, const std::string& key, const std::string& text,
                                     const std::string& expected, const std::string& defaultText) {
    // The file may hold any text, a line of a million digits among them:
    // the log shows its start.
    constexpr size_t SHOWN = 40;
    const std::string shown = text.size() > SHOWN ? text.substr(0, SHOWN) + "..." : text;
    logEvent(function,
             format("Key '%s' in section '%s' holds '%s', %s: using the default %s.", key.c_str(), section.c_str(),
                    shown.c_str(), expected.c_str(), defaultText.c_str()));
    // The caller has stored the default: a save that writes anything else
    // says so (see save).
    replacedDefaults[{section, key}] = getString(section, key);
}

void MemoryIniFile::setString(const std::string& section, const std::string& key, const std::string& value) {
    // A line break would split the entry, '=' in a key would move the split, and '=' in a section
    // name would turn its header into a key line. A value may contain '='. After a refusal the key
    // keeps its previous value.
    if (holdsLineBreak(section) || section.find('=') != std::string::npos || holdsLineBreak(key) ||
        key.find('=') != std::string::npos || holdsLineBreak(value) || holdsNulOrNonUtf8(section) ||
        holdsNulOrNonUtf8(key) || holdsNulOrNonUtf8(value)) {
        logEvent("MemoryIniFile::setString",
                 format("Refused key '%s' in section '%s': it would not read back as written.", key.c_str(),
                        section.c_str()));
        return;
    }
    // emplace does not overwrite an existing entry, so the old one has to go first.
    removeKey(section, key);
    getSection(section).emplace(key, value);
}

void MemoryIniFile::setInt(const std::string& section, const std::string& key, int value) {
    setString(section, key, formatInt(value));
}

void MemoryIniFile::setDouble(const std::string& section, const std::string& key, double value) {
    setString(section, key, formatDouble(value));
}

void MemoryIniFile::setBool(const std::string& section, const std::string& key, bool value) {
    setString(section, key, value ? "Yes" : "No");
}

std::string MemoryIniFile::formatInt(int value) {
    char buffer[16];
    // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of room.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string MemoryIniFile::formatDouble(double value) {
    // to_chars is the C locale's printf whatever the user's locale; the
    // largest double takes 309 digits before the point.
    char buffer[400];
    // With sign, point and eight decimals the longest result is 319 characters. Anything smaller
    // in size than 0.000000005 is stored as zero.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 8);
    return std::string(buffer, result.ptr);
}

int MemoryIniFile::parseInt(const std::string& text) {
    // "%d": white space, an optional sign, decimal digits; 0 when there are
    // none. Values past the int range stop at its ends.
    return toInt(text);
}

bool MemoryIniFile::parseStrict(const std::string& text, const ConfigRange& row, double& value) {
    bool negative = false;
    const char* first = nullptr;
    const char* last = nullptr;
    // On failure value keeps what the caller put there, here and at the later exits.
    if (!splitSign(text, negative, first, last))
        return false;
    if (row.kind == ConfigRange::INT) {
        // The wider type lets "3000000000" through as a number, so that the range test refuses it.
        // A second sign was ruled out above, so whole is not negative and negating it cannot
        // overflow.
        long long whole = 0;
        auto result = std::from_chars(first, last, whole);
        // The number has to reach the end of the text: "12abc", "12.0" and "12 " all fail, unlike
        // in parseInt.
        if (result.ec != std::errc() || result.ptr != last)
            return false;
        value = static_cast<double>(negative ? -whole : whole);
        return true;
    }
    double number = 0;
    // The exponent is optional and hexadecimal is not recognised: "0x10" stops at the x and fails.
    // from_chars does read "inf" and "nan", which is why the result is tested for being finite.
    auto result = std::from_chars(first, last, number, std::chars_format::fixed | std::chars_format::scientific);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(number))
        return false;
    value = negative ? -number : number;
    return true;
}

bool MemoryIniFile::isDecimalNumber(const std::string& text, ConfigRange::Kind kind) {
    // Looks at the form alone and computes no value, so digits too many for parseStrict still
    // count as a number and are logged as outside the range.
    bool negative = false;
    const char* p = nullptr;
    const char* last = nullptr;
    if (!splitSign(text, negative, p, last))
        return false;
    // Moves the shared p past a run of digits and returns how many there were, possibly none.
    auto digits = [&] {
        const char* start = p;
        while (p < last && *p >= '0' && *p <= '9')
            ++p;
        return p - start;
    };
    auto whole = digits();
    if (kind == ConfigRange::INT)
        return whole > 0 && p == last;
    std::ptrdiff_t fraction = 0;
    if (p < last && *p == '.') {
        ++p;
        fraction = digits();
    }
    // Digits on one side of the point are enough: ".5" and "5." pass, "." does not.
    if (whole + fraction == 0)
        return false;
    if (p < last && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < last && (*p == '+' || *p == '-'))
            ++p;
        // An exponent mark needs digits after it, so "1e" and "1e+" are no numbers.
        if (digits() == 0)
            return false;
    }
    return p == last;
}

double MemoryIniFile::parseDouble(const std::string& text) {
    // "%lf": white space, an optional sign, then a decimal or hexadecimal
    // number, an infinity or a NaN; 0.0 when there is none.
    bool negative = false;
    const char* first = nullptr;
    const char* last = nullptr;
    // Lenient where parseStrict is not: the longest number at the start counts and the rest is
    // ignored, so "2.5px" gives 2.5.
    if (!splitSign(text, negative, first, last))
        return 0.0;

    std::chars_format style = std::chars_format::general;
    char exponentMark = 'e';
    // from_chars does not take the 0x prefix in its hex format, so it is stepped over here:
    // "0x1p4" is passed on as "1p4" and gives 16. The exponent mark changes with it, because e is
    // a hexadecimal digit.
    if (last - first >= 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        if (last - first == 2 || first[2] == '+' || first[2] == '-')
            return negative ? -0.0 : 0.0; // "0x" alone: the 0 is the number
        first += 2;
        style = std::chars_format::hex;
        exponentMark = 'p';
    }
    double value = 0.0;
    auto result = std::from_chars(first, last, value, style);
    // After a 0x with no digit behind it, as in "0xg", the 0 itself is the number and keeps its
    // sign; text without a number gives plain 0.0.
    if (result.ec == std::errc::invalid_argument)
        return style == std::chars_format::hex ? (negative ? -0.0 : 0.0) : 0.0;
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small to hold: an exponent decides which, or else
        // whether the integer part is non-zero.
        const std::string number(first, result.ptr);
        bool overflow;
        // from_chars leaves value unchanged when the number is out of range, so the text decides:
        // "1e999" is too large and "1e-999" too small. Without an exponent, a non-zero digit
        // before the point, or in a text with no point, means too large.
        size_t mark = number.find_first_of(exponentMark == 'e' ? "eE" : "pP");
        if (mark != std::string::npos)
            overflow = mark + 1 >= number.size() || number[mark + 1] != '-';
        else
            overflow = number.find_first_not_of("0.") < number.find('.');
        value = overflow ? HUGE_VAL : 0.0;
    }
    // The sign was split off at the start and is applied last, so "-1e999" becomes minus infinity
    // and "-0" keeps its negative zero.
    return negative ? -value : value;
}
