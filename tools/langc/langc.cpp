// langc: checks the five language files and writes the built-in text table.
//
//   langc <output.cpp> <en.txt> <fr.txt> <de.txt> <it.txt> <es.txt>
//
// A language file is UTF-8 text, one "KEY=text" line per string id; blank
// lines and lines starting with '#' are skipped. The text is everything after
// the first '=', spaces included. Two escapes exist: "\\" for a backslash and
// "\xHH" for a character below 0x80 (the icon codes 02-06, 09 and 0A, the
// colour marker 1E, or a space that must not be lost at the end of a line).
//
// A colour marker must be followed by its code "{RRGGBB}" (six hexadecimal
// digits in braces; "{000001}" returns to the default colour). The game's
// text layout reads the eight characters after a marker and stops the game
// on a code it cannot read, so every marker is checked here instead.
//
// The build fails (exit status 1, one "file:line: message" per fault, no
// output written) when a file has a key twice, a key that is not a string id,
// misses a key, holds a character outside code page 1252 or one the bitmap
// fonts do not carry, leaves a text empty that must not be, or carries other
// printf conversions than the English text of the same key, or a colour
// marker without a well-formed code. Key names (DIK_...) are exempt from the
// conversion rule: they are shown as data, never used as formats.
#include "common/CodePage1252.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const char* const keys[] = {
    "NULL",
#define STRING_ID(name) #name,
#include "localisation/StringIdList.h"
#undef STRING_ID
};
constexpr int keyCount = sizeof(keys) / sizeof(keys[0]);
constexpr int languageCount = 5;

// The colour marker of the text layout and the length of the code after it.
constexpr unsigned COLOR_MARKER = 0x1E;
constexpr size_t MARKER_CODE_LENGTH = 8;

struct Entry {
    std::string text; // code page 1252
    int line = 0;
};

struct LanguageFile {
    std::string path;
    std::unordered_map<std::string, Entry> entries;
};

struct Errors {
    std::vector<std::string> lines;
    void add(const std::string& path, int line, const std::string& message) {
        lines.push_back(path + ":" + std::to_string(line) + ": " + message);
    }
};

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Converts the UTF-8 text of a line (escapes included) to code page 1252.
bool convertText(const std::string& utf8, std::string& out, std::string& problem) {
    out.clear();
    size_t i = 0;
    while (i < utf8.size()) {
        if (utf8[i] == '\\') {
            if (i + 1 < utf8.size() && utf8[i + 1] == '\\') {
                out += '\\';
                i += 2;
                continue;
            }
            if (i + 3 < utf8.size() && utf8[i + 1] == 'x') {
                const int hi = hexValue(utf8[i + 2]), lo = hexValue(utf8[i + 3]);
                if (hi >= 0 && lo >= 0) {
                    const unsigned v = static_cast<unsigned>(hi * 16 + lo);
                    if (v >= 0x80 || (v != COLOR_MARKER && CodePage1252::fromCodePoint(v) < 0)) {
                        problem = std::string("escape \\x") + utf8.substr(i + 2, 2) + " is not a character the fonts carry";
                        return false;
                    }
                    out += static_cast<char>(v);
                    i += 4;
                    continue;
                }
            }
            problem = "a backslash must start \\\\ or \\xHH";
            return false;
        }
        const size_t start = i;
        unsigned cp;
        if (!CodePage1252::decodeUtf8(utf8, i, cp)) {
            problem = "malformed UTF-8";
            return false;
        }
        if (cp < 0x20) {
            problem = "raw control character: write it as \\xHH";
            return false;
        }
        const int b = CodePage1252::fromCodePoint(cp);
        if (b < 0) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", cp);
            problem = std::string("character ") + hex + " '" + utf8.substr(start, i - start) +
                      "' is outside code page 1252 or not carried by the fonts";
            return false;
        }
        out += static_cast<char>(b);
    }
    return true;
}

// Every colour marker of a converted text followed by "{", six hexadecimal
// digits and "}"; problem names the first one that is not.
bool checkColourMarkers(const std::string& text, std::string& problem) {
    for (size_t at = text.find(static_cast<char>(COLOR_MARKER)); at != std::string::npos;
         at = text.find(static_cast<char>(COLOR_MARKER), at + 1)) {
        const std::string code = text.substr(at + 1, MARKER_CODE_LENGTH);
        bool bOk = code.size() == MARKER_CODE_LENGTH && code.front() == '{' && code.back() == '}';
        for (size_t k = 1; bOk && k + 1 < MARKER_CODE_LENGTH; ++k)
            bOk = hexValue(code[k]) >= 0;
        if (!bOk) {
            problem = "a colour marker \\x1E must be followed by {RRGGBB}";
            return false;
        }
    }
    return true;
}

bool readLanguageFile(const std::string& path, const std::unordered_map<std::string, int>& known,
                      LanguageFile& file, Errors& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.add(path, 0, "cannot be read");
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string all = buffer.str();
    if (all.compare(0, 3, "\xEF\xBB\xBF") == 0)
        all.erase(0, 3);
    file.path = path;
    int lineNumber = 0;
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find('\n', pos);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            errors.add(path, lineNumber, "expected KEY=text");
            continue;
        }
        const std::string key = line.substr(0, eq);
        if (!known.count(key)) {
            errors.add(path, lineNumber, "extra key " + key + " (not a string id)");
            continue;
        }
        auto previous = file.entries.find(key);
        if (previous != file.entries.end()) {
            errors.add(path, lineNumber,
                       "key " + key + " given twice (first on line " + std::to_string(previous->second.line) + ")");
            continue;
        }
        Entry entry;
        entry.line = lineNumber;
        std::string problem;
        if (!convertText(line.substr(eq + 1), entry.text, problem) || !checkColourMarkers(entry.text, problem)) {
            errors.add(path, lineNumber, key + ": " + problem);
            entry.text.clear();
        }
        file.entries.emplace(key, entry);
    }
    for (int id = 0; id < keyCount; ++id)
        if (!file.entries.count(keys[id]))
            errors.add(path, lineNumber, std::string("missing key ") + keys[id]);
    return true;
}

// The printf conversions of a text in order ("%s", "%.2lf"); "%%" is no
// conversion. A '%' that starts no valid conversion is listed as it stands,
// so it can never match a real one.
std::vector<std::string> conversions(const std::string& text) {
    std::vector<std::string> result;
    size_t i = 0;
    while ((i = text.find('%', i)) != std::string::npos) {
        if (i + 1 < text.size() && text[i + 1] == '%') {
            i += 2;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && std::string("-+ #0'").find(text[j]) != std::string::npos)
            ++j;
        while (j < text.size() && (isdigit(static_cast<unsigned char>(text[j])) || text[j] == '*'))
            ++j;
        if (j < text.size() && text[j] == '.') {
            ++j;
            while (j < text.size() && (isdigit(static_cast<unsigned char>(text[j])) || text[j] == '*'))
                ++j;
        }
        while (j < text.size() && std::string("hlLqjzt").find(text[j]) != std::string::npos)
            ++j;
        if (j < text.size() && std::string("diouxXeEfFgGaAcspn").find(text[j]) != std::string::npos) {
            result.push_back(text.substr(i, j + 1 - i));
            i = j + 1;
        } else {
            result.push_back("(bad conversion) " + text.substr(i, j - i));
            i = j;
        }
    }
    return result;
}

std::string joined(const std::vector<std::string>& list) {
    if (list.empty())
        return "none";
    std::string s;
    for (const auto& c : list)
        s += (s.empty() ? "" : " ") + c;
    return s;
}

bool mayBeEmpty(int language, const std::string& key, const std::string& english) {
    if (language == 0)
        return key == "NULL" || key == "DIK_NONE" || key == "LANGUAGECODEPAGE";
    return english.empty() || key.rfind("PLACEHOLDER", 0) == 0;
}

void checkAgainstEnglish(const std::vector<LanguageFile>& files, Errors& errors) {
    const LanguageFile& en = files[0];
    for (int language = 0; language < languageCount; ++language) {
        const LanguageFile& f = files[language];
        for (int id = 0; id < keyCount; ++id) {
            const std::string key = keys[id];
            auto it = f.entries.find(key);
            auto enIt = en.entries.find(key);
            if (it == f.entries.end() || enIt == en.entries.end())
                continue;
            const std::string& text = it->second.text;
            if (text.empty() && !mayBeEmpty(language, key, enIt->second.text))
                errors.add(f.path, it->second.line, key + ": empty text");
            if (language == 0 || key.rfind("DIK_", 0) == 0)
                continue;
            const auto mine = conversions(text), theirs = conversions(enIt->second.text);
            if (mine != theirs)
                errors.add(f.path, it->second.line,
                           key + ": printf conversions " + joined(mine) + " differ from English " + joined(theirs));
        }
    }
}

// A C++ string literal of code-page-1252 bytes; octal escapes never swallow
// the digits that follow them.
std::string literal(const std::string& bytes) {
    std::string s = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            s += static_cast<char>(c);
        } else {
            s += '\\';
            s += static_cast<char>('0' + ((c >> 6) & 7));
            s += static_cast<char>('0' + ((c >> 3) & 7));
            s += static_cast<char>('0' + (c & 7));
        }
    }
    return s + "\"";
}

bool writeTable(const std::string& path, const std::vector<LanguageFile>& files) {
    std::string out;
    out += "// Generated by langc from assets/lang/*.txt: edit those files, not this one.\n";
    out += "#include \"localisation/LanguageTexts.h\"\n\n";
    out += "const char* const builtInTexts[LANGUAGE_MAX][STRING_MAX] = {\n";
    for (const LanguageFile& f : files) {
        out += "    { // " + f.path.substr(f.path.find_last_of("/\\") + 1) + "\n";
        for (int id = 0; id < keyCount; ++id)
            out += "        " + literal(f.entries.at(keys[id]).text) + ", // " + keys[id] + "\n";
        out += "    },\n";
    }
    out += "};\n";
    const std::string temp = path + ".tmp";
    {
        std::ofstream o(temp, std::ios::binary | std::ios::trunc);
        if (!o || !(o << out) || !o.flush())
            return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 + languageCount) {
        std::fprintf(stderr, "usage: langc <output.cpp> <en.txt> <fr.txt> <de.txt> <it.txt> <es.txt>\n");
        return 2;
    }
    std::unordered_map<std::string, int> known;
    for (int id = 0; id < keyCount; ++id)
        known.emplace(keys[id], id);

    Errors errors;
    std::vector<LanguageFile> files(languageCount);
    bool readable = true;
    for (int language = 0; language < languageCount; ++language)
        readable &= readLanguageFile(argv[2 + language], known, files[language], errors);
    if (readable)
        checkAgainstEnglish(files, errors);
    if (!errors.lines.empty()) {
        for (const auto& line : errors.lines)
            std::fprintf(stderr, "%s\n", line.c_str());
        std::fprintf(stderr, "langc: %zu fault(s); no table written\n", errors.lines.size());
        return 1;
    }
    if (!writeTable(argv[1], files)) {
        std::fprintf(stderr, "langc: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
