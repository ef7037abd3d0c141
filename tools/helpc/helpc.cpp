// helpc: makes the game's help, in its five languages, from the one text in
// assets/help: the readme installed with the game and the score server's
// help pages.
//
//   helpc README.htm PAGES.cpp STYLESHEET IMAGES_DIR IMAGE_URL en fr de it es
//
// README.htm is one page with every language, its stylesheet and images
// inside it, so that it reads the same wherever the game lies. PAGES.cpp
// defines helpBodies[LANGUAGE_MAX]: each language's help as HTML to place in
// a page's main part (headings from <h2>), its screenshot at IMAGE_URL.
// IMAGES_DIR holds logo.png, screenshot.jpg and icon.png (assetgen web).
//
// The help files are UTF-8 (their form is described at the top of en.txt).
// {KEY} and [KEY] name texts of the game's catalogue, read as the game reads
// them (code page 1252, converted here), so the help calls every menu, option
// and key what the game's screens call it. The build fails (one
// "file:line: message" per fault, nothing written) on an unknown key, a game
// text that cannot be shown in a page, a broken block, or a language whose
// sections, tables and screenshot differ from the English ones.
#include "common/CodePage1252.h"
#include "common/HtmlText.h"
#include "localisation/LanguageIndex.h"
#include "localisation/LanguageTexts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A key's position here is its string id: the Renderer turns names into these positions, and
// gameText uses them to index builtInTexts. "NULL" takes position 0, so the first name of the
// included list gets 1.
const char* const keys[] = {
    "NULL",
#define STRING_ID(name) #name,
#include "localisation/StringIdList.h"
#undef STRING_ID
};
constexpr int keyCount = sizeof(keys) / sizeof(keys[0]);
// This catches a list and an enum of different lengths. It compares only the counts, so the order
// of the names must still follow the order of the ids.
static_assert(keyCount == STRING_MAX);

// The languages in the order of the catalogue's rows and of the arguments.
constexpr std::array<const char*, LANGUAGE_MAX> LANGUAGE_CODES = {"en", "fr", "de", "it", "es"};

// The arrow keys' names are the fonts' icon codes; a page shows arrows.
char32_t arrowOf(unsigned char code) {
    // Zero doubles as "not an arrow": gameText tests the result as a condition before it appends
    // it.
    switch (code) {
    case 0x03: return U'\u2190';
    case 0x04: return U'\u2192';
    case 0x05: return U'\u2191';
    case 0x06: return U'\u2193';
    default: return 0;
    }
}

// Faults are collected rather than ending the run at the first one, so a single build names as
// many as it can. An empty list is what main takes as leave to write the outputs.
struct Errors {
    std::vector<std::string> lines;
    // Both outputs render every text: a fault is named once.
    void add(const std::string& path, int line, const std::string& message) {
        const std::string text = path + ":" + std::to_string(line) + ": " + message;
        // Path, line and message must all match for a fault to count as a repeat. The same unknown
        // key on two different lines is therefore named twice.
        if (std::find(lines.begin(), lines.end(), text) == lines.end())
            lines.push_back(text);
    }
};

enum class Kind { Heading, Paragraph, List, Table, Screenshot };

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Heading: return "a heading";
    case Kind::Paragraph: return "a paragraph";
    case Kind::List: return "a list";
    case Kind::Table: return "a table";
    case Kind::Screenshot: return "the screenshot";
    }
    // Reached only by a value outside the enum. The switch has no default case, so a compiler can
    // warn when a new Kind is not handled.
    return "?";
}

// A block of the help as written: its texts still hold {KEY} and [KEY].
struct Block {
    Kind kind = Kind::Paragraph;
    // The 1-based line where the block starts. Faults found while rendering a paragraph, a list
    // item or a caption are reported at this line, even if the text went on over several lines.
    int line = 0;
    std::string id;                          // heading
    std::string caption;                     // table
    std::vector<std::string> texts;          // heading, paragraph, screenshot: one; list: one per item
    // The first row is the column headings. parseHelpFile adds the row that opened a table in the
    // same step as the table itself, so rows.front() exists for every table block.
    std::vector<std::vector<std::string>> rows; // table
};

struct HelpFile {
    std::string path;
    // Index into both LANGUAGE_CODES and builtInTexts, so the two must keep the same order.
    int language = 0;
    std::vector<Block> blocks;
};

std::string escapeHtml(const std::string& text) {
    return HtmlText::escape(text);
}

std::string trim(const std::string& s) {
    // Only spaces are cut, so a line holding just a tab is not blank to the parser. Text made of
    // spaces alone gives an empty string.
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Binary mode keeps image bytes unchanged and leaves any '\r' in place, which parseHelpFile strips
// itself. An empty file counts as read and gives an empty string.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

// Turns the raw texts of the blocks into HTML by looking up their keys in the game's catalogue.
// Rendering is also a check: unknown keys and unusable game texts come to light only here, so the
// errors must be looked at after the last render.
class Renderer {
public:
    explicit Renderer(Errors& errors) : errors(errors) {
        for (int id = 0; id < keyCount; ++id)
            ids.emplace(keys[id], id);
    }

    // The HTML of one text of the help: escaped, with every {KEY} and [KEY]
    // replaced by the game's text in that language.
    std::string inlineHtml(const HelpFile& file, int line, const std::string& text) const {
        std::string out;
        // Walks the text in runs. "Press {A}!" gives the plain run "Press ", then the key A
        // between positions 6 and 8, then goes on at 9 with "!".
        for (size_t i = 0; i < text.size();) {
            const char open = text[i];
            if (open != '{' && open != '[') {
                const size_t next = text.find_first_of("{[", i);
                out += escapeHtml(text.substr(i, next == std::string::npos ? std::string::npos : next - i));
                i = next == std::string::npos ? text.size() : next;
                continue;
            }
            const char close = open == '{' ? '}' : ']';
            const size_t end = text.find(close, i);
            // Without its closing mark the rest cannot be split into keys and text, so the part
            // made so far is returned. The recorded fault keeps it from being written.
            if (end == std::string::npos) {
                errors.add(file.path, line, std::string("'") + open + "' without its '" + close + "'");
                return out;
            }
            const std::string key = text.substr(i + 1, end - i - 1);
            // Moves past the closing mark before the key is checked: the two fault branches below
            // use continue, and would otherwise meet the same key again without end.
            i = end + 1;
            auto it = ids.find(key);
            if (it == ids.end()) {
                errors.add(file.path, line, "unknown key " + key);
                continue;
            }
            // Square brackets are limited to key names because they become <kbd> and let gameText
            // turn icon codes into arrows. The same DIK_ name in braces is accepted, but an arrow
            // icon in it is then a fault.
            if (open == '[' && key.rfind("DIK_", 0) != 0) {
                errors.add(file.path, line, "[" + key + "] is not a key name (DIK_...)");
                continue;
            }
            const std::string shown = gameText(file, line, it->second, open == '[');
            // Each piece is escaped by itself before its tags are added. Escaping the finished
            // string would turn the tags into visible text.
            out += open == '{' ? "<b>" + escapeHtml(shown) + "</b>" : "<kbd>" + escapeHtml(shown) + "</kbd>";
        }
        // Runs on the joined result, so that a space between a game text and the mark after it is
        // treated too, as in "<b>X</b> :". The tags added above contain no spaces, so the pass
        // cannot change them.
        if (LANGUAGE_CODES[file.language] == std::string("fr"))
            out = frenchSpaces(out);
        return out;
    }

private:
    // A game text in UTF-8; a key name's arrow icons become arrows, any other
    // control code is a fault (it would show as nothing or as a box).
    std::string gameText(const HelpFile& file, int line, int id, bool bKeyName) const {
        std::string out;
        // The bytes are read as unsigned char because accented letters lie above 0x7F: as a signed
        // char, 0xE9 would be negative and pass for a control code below 0x20.
        for (unsigned char c : std::string(builtInTexts[file.language][id])) {
            if (c < 0x20) {
                if (bKeyName && arrowOf(c)) {
                    CodePage1252::appendUtf8(out, arrowOf(c));
                    continue;
                }
                errors.add(file.path, line, std::string(keys[id]) + ": its text holds a control code a page cannot show");
                return out;
            }
            if (c == '|') {
                errors.add(file.path, line, std::string(keys[id]) + ": its text breaks a line of the game's layout");
                return out;
            }
            CodePage1252::appendUtf8(out, CodePage1252::toCodePoint(c));
        }
        // Reached only when no character was refused, so one text gives one fault at most from
        // here.
        if (out.empty())
            errors.add(file.path, line, std::string(keys[id]) + ": its text is empty in this language");
        return out;
    }

    // French sets a thin gap before : ; ? ! and inside « »: a no-break space
    // keeps the mark on the line of its word.
    static std::string frenchSpaces(const std::string& html) {
        // The no-break space and both quotation marks are compared and written as UTF-8, where
        // each takes two bytes. The lengths of 2 below rest on that.
        static const char* const NBSP = "\u00A0";
        std::string out;
        for (size_t i = 0; i < html.size(); ++i) {
            const char c = html[i];
            // In "Quoi ?" the space at 4 is followed by '?' and is replaced. Of two spaces before
            // a mark only the second changes, since the first is followed by a space.
            if (c == ' ' && i + 1 < html.size() &&
                (std::string(":;?!").find(html[i + 1]) != std::string::npos || html.compare(i + 1, 2, "\u00BB") == 0)) {
                out += NBSP;
                continue;
            }
            // Looks back two bytes for the opening mark, hence the test that i is at least 2.
            if (c == ' ' && i >= 2 && html.compare(i - 2, 2, "\u00AB") == 0) {
                out += NBSP;
                continue;
            }
            out += c;
        }
        return out;
    }

    // Held by reference, so the const render methods can still record faults, and the Errors
    // object must outlive the Renderer.
    Errors& errors;
    std::unordered_map<std::string, int> ids;
};

// Reads the file one line at a time, and the start of the line decides its kind. Lines with no
// marker go on with the block that is still open or begin a paragraph. A fault is recorded and
// parsing goes on, so later faults in the same file are found as well.
void parseHelpFile(const std::string& path, int language, HelpFile& file, Errors& errors) {
    file.path = path;
    file.language = language;
    std::string all;
    if (!readFile(path, all)) {
        errors.add(path, 0, "cannot be read");
        return;
    }
    std::vector<std::string> lines;
    // The <= keeps a last line that has no '\n'. For "a\nb" the starts are 0 and 2, then pos
    // becomes 4 and the loop ends. A file that ends in '\n' gives one more empty line, which
    // counts as blank.
    for (size_t pos = 0; pos <= all.size();) {
        size_t end = all.find('\n', pos);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        pos = end + 1;
    }
    // Points into file.blocks, and push_back may move those elements. Every branch that adds a
    // block must therefore set this again at once, to null or to the new last block.
    Block* open = nullptr; // the paragraph, list or table that the next line may continue
    std::string pendingCaption;
    int captionLine = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const int number = int(n) + 1;
        // Comment lines are dropped before the blank-line test, so one placed inside a paragraph,
        // list or table does not end it.
        if (!line.empty() && line[0] == '#')
            continue;
        // A blank line ends the open block but keeps a pending caption, so a caption and its table
        // may stand apart.
        if (trim(line).empty()) {
            open = nullptr;
            continue;
        }
        // A second caption line also lands here, because "|: " is not a row: the first caption is
        // reported and dropped, then the new one takes its place.
        if (!pendingCaption.empty() && line.rfind("| ", 0) != 0 && line != "|") {
            errors.add(path, captionLine, "a table caption must be followed by the table");
            pendingCaption.clear();
        }
        if (line.rfind("== ", 0) == 0) {
            Block b;
            b.kind = Kind::Heading;
            b.line = number;
            std::string text = trim(line.substr(3));
            // The search runs from the end so that a {KEY} within the heading is not taken for the
            // id. Since the text is trimmed, " {#" cannot be at its start, so a heading with an id
            // but no words is refused as well.
            const size_t idAt = text.rfind(" {#");
            if (idAt == std::string::npos || text.back() != '}') {
                errors.add(path, number, "a heading ends with its id: == Heading {#id}");
                continue;
            }
            // For "Keys {#keys}" idAt is 4 and the size 12: the id starts at 7, after " {#", and
            // is 12 - 4 - 4 = 4 characters long, which leaves out the closing brace.
            b.id = text.substr(idAt + 3, text.size() - idAt - 4);
            bool bIdOk = !b.id.empty();
            // renderBody puts the id into an attribute without escaping it, so this narrow set of
            // characters is also what keeps the HTML well formed.
            for (char c : b.id)
                bIdOk &= (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
            if (!bIdOk)
                errors.add(path, number, "a heading's id is lower-case letters, digits and '-'");
            b.texts.push_back(trim(text.substr(0, idAt)));
            file.blocks.push_back(b);
            open = nullptr;
        } else if (line.rfind("!screenshot ", 0) == 0) {
            Block b;
            b.kind = Kind::Screenshot;
            b.line = number;
            b.texts.push_back(trim(line.substr(12)));
            file.blocks.push_back(b);
            open = nullptr;
        } else if (line.rfind("|: ", 0) == 0) {
            pendingCaption = trim(line.substr(3));
            captionLine = number;
            open = nullptr;
        } else if (line.rfind("| ", 0) == 0 || line == "|") {
            if (!open || open->kind != Kind::Table) {
                // The table is still opened after this fault, so its further rows join it instead
                // of each reporting the missing caption.
                if (pendingCaption.empty())
                    errors.add(path, number, "a table needs a caption line (|: text) before it");
                Block b;
                b.kind = Kind::Table;
                b.line = number;
                b.caption = pendingCaption;
                pendingCaption.clear();
                file.blocks.push_back(b);
                open = &file.blocks.back();
            }
            std::vector<std::string> cells;
            // The leading '|' is dropped and the rest is cut at each further one: "| Up | | Jump"
            // gives "Up", "" and "Jump". A '|' at the end of a row adds an empty last cell, and no
            // cell can contain the character itself.
            std::string rest = line.substr(1);
            for (size_t at; (at = rest.find('|')) != std::string::npos; rest = rest.substr(at + 1))
                cells.push_back(trim(rest.substr(0, at)));
            cells.push_back(trim(rest));
            if (!open->rows.empty() && cells.size() != open->rows.front().size())
                errors.add(path, number, "a table row with another number of cells than its first row");
            open->rows.push_back(cells);
        } else if (line.rfind("* ", 0) == 0) {
            // A "* " line right after a paragraph starts a list; no blank line is needed between
            // them.
            if (!open || open->kind != Kind::List) {
                Block b;
                b.kind = Kind::List;
                b.line = number;
                file.blocks.push_back(b);
                open = &file.blocks.back();
            }
            open->texts.push_back(trim(line.substr(2)));
        } else if (open && open->kind == Kind::List) {
            if (line.rfind("  ", 0) != 0) {
                errors.add(path, number, "a list item goes on in lines indented by two spaces");
                continue;
            }
            // Exactly one space joins the lines, whatever the indent was. The item exists already,
            // because a list is opened only together with its first item.
            open->texts.back() += " " + trim(line);
        } else if (open && open->kind == Kind::Paragraph) {
            open->texts.back() += " " + trim(line);
        } else if (open && open->kind == Kind::Table) {
            errors.add(path, number, "a table ends with a blank line");
        } else {
            Block b;
            b.kind = Kind::Paragraph;
            b.line = number;
            b.texts.push_back(trim(line));
            file.blocks.push_back(b);
            open = &file.blocks.back();
        }
    }
}

// Every language has the English sections, in the English order, with the
// same tables and the screenshot in the same place: a section left out of a
// translation fails the build instead of missing from one page.
void checkAgainstEnglish(const std::vector<HelpFile>& files, Errors& errors) {
    // The first file is the measure for the rest, so the English one must come first in the
    // arguments.
    const HelpFile& en = files[0];
    for (size_t f = 1; f < files.size(); ++f) {
        const HelpFile& other = files[f];
        // Paragraphs and lists are left out of the comparison, so a translation may divide its
        // running text differently. The pointers refer to the files' own blocks, which must not
        // change while they are in use.
        auto structure = [](const HelpFile& file) {
            std::vector<const Block*> list;
            for (const Block& b : file.blocks)
                if (b.kind != Kind::Paragraph && b.kind != Kind::List)
                    list.push_back(&b);
            return list;
        };
        const auto mine = structure(other), theirs = structure(en);
        for (size_t i = 0; i < std::max(mine.size(), theirs.size()); ++i) {
            if (i >= mine.size()) {
                errors.add(other.path, 0, std::string("lacks ") + kindName(theirs[i]->kind) + " of en.txt:" +
                                              std::to_string(theirs[i]->line));
                break;
            }
            if (i >= theirs.size()) {
                errors.add(other.path, mine[i]->line, std::string("has ") + kindName(mine[i]->kind) + " that en.txt lacks");
                break;
            }
            const Block& a = *mine[i];
            const Block& b = *theirs[i];
            // Stops at the first difference of kind or id, since everything after it would be
            // shifted. If English has sections a, b, c and a translation has a, c, only "c where
            // b" is reported.
            if (a.kind != b.kind || a.id != b.id) {
                errors.add(other.path, a.line,
                           std::string(kindName(a.kind)) + (a.id.empty() ? "" : " {#" + a.id + "}") + " where en.txt:" +
                               std::to_string(b.line) + " has " + kindName(b.kind) + (b.id.empty() ? "" : " {#" + b.id + "}"));
                break;
            }
            // A different shape does not end the loop, because the blocks after it still line up.
            // Comparing the first rows is enough for the width: the parser reports rows that
            // differ from it.
            if (a.kind == Kind::Table &&
                (a.rows.size() != b.rows.size() || a.rows.front().size() != b.rows.front().size()))
                errors.add(other.path, a.line, "a table of another shape than en.txt:" + std::to_string(b.line));
        }
    }
}

struct Image {
    std::string bytes;
    int width = 0;
    int height = 0;
};

// The size of a baseline or progressive JPEG, from its frame header.
bool jpegSize(const std::string& b, int& w, int& h) {
    // Starts after the two-byte start marker and steps from segment to segment. The bound leaves
    // room for the last byte read, at i + 8.
    for (size_t i = 2; i + 9 < b.size();) {
        if (static_cast<unsigned char>(b[i]) != 0xFF)
            return false;
        const unsigned marker = static_cast<unsigned char>(b[i + 1]);
        const size_t length = (size_t(static_cast<unsigned char>(b[i + 2])) << 8) | static_cast<unsigned char>(b[i + 3]);
        // In a frame header one byte of sample precision follows the length, then the height and
        // then the width, in that order.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            h = (static_cast<unsigned char>(b[i + 5]) << 8) | static_cast<unsigned char>(b[i + 6]);
            w = (static_cast<unsigned char>(b[i + 7]) << 8) | static_cast<unsigned char>(b[i + 8]);
            return true;
        }
        // The stored length counts its own two bytes but not the marker's two: a segment at 2 with
        // length 16 is followed by one at 20.
        i += 2 + length;
    }
    return false;
}

bool pngSize(const std::string& b, int& w, int& h) {
    // The signature takes 8 bytes, and the length and type of the first chunk 8 more, so width and
    // height lie at 16 and 20, and 24 bytes cover both.
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return false;
    auto be32 = [&](size_t at) {
        // Going through unsigned char keeps a byte above 0x7F from being sign-extended, which
        // would set all the bits above it.
        return int((unsigned(static_cast<unsigned char>(b[at])) << 24) | (unsigned(static_cast<unsigned char>(b[at + 1])) << 16) |
                   (unsigned(static_cast<unsigned char>(b[at + 2])) << 8) | unsigned(static_cast<unsigned char>(b[at + 3])));
    };
    w = be32(16);
    h = be32(20);
    return true;
}

std::string base64(const std::string& bytes) {
    static const char* const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Three bytes make 24 bits, written as four letters of 6 bits. Adding to i rather than
    // subtracting from the size avoids wrapping round for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned(static_cast<unsigned char>(bytes[i])) << 16) |
                           (unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += ALPHABET[(v >> 6) & 63];
        out += ALPHABET[v & 63];
    }
    // One or two bytes may be left over, filled up with zero bits and '=': "M" gives "TQ==" and
    // "Ma" gives "TWE=".
    if (i < bytes.size()) {
        unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            v |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? ALPHABET[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// One language's help as HTML: its headings at level top, ids
// prefixed by idPrefix (the readme holds every language, the server one),
// the screenshot left out where screenshotSrc is empty.
std::string renderBody(const HelpFile& file, const Renderer& renderer, int top, const std::string& idPrefix,
                       const std::string& screenshotSrc, const Image& screenshot) {
    std::string out;
    const std::string h = "h" + std::to_string(top);
    for (const Block& b : file.blocks) {
        switch (b.kind) {
        case Kind::Heading:
            // The prefix keeps ids unique where several languages share a page, since
            // checkAgainstEnglish demands the same ids in each of them.
            out += "<" + h + " id=\"" + idPrefix + b.id + "\">" + renderer.inlineHtml(file, b.line, b.texts[0]) + "</" +
                   h + ">\n";
            break;
        case Kind::Paragraph:
            out += "<p>" + renderer.inlineHtml(file, b.line, b.texts[0]) + "</p>\n";
            break;
        case Kind::List:
            out += "<ul>\n";
            for (const std::string& item : b.texts)
                out += "<li>" + renderer.inlineHtml(file, b.line, item) + "</li>\n";
            out += "</ul>\n";
            break;
        case Kind::Table:
            out += "<table class=\"keys\">\n<caption>" + renderer.inlineHtml(file, b.line, b.caption) +
                   "</caption>\n<thead>\n<tr>";
            for (const std::string& cell : b.rows.front())
                out += "<th scope=\"col\">" + renderer.inlineHtml(file, b.line, cell) + "</th>";
            out += "</tr>\n</thead>\n<tbody>\n";
            // Row 0 has already gone out as the column headings. The first cell of each further
            // row becomes that row's heading.
            for (size_t r = 1; r < b.rows.size(); ++r) {
                out += "<tr>";
                for (size_t c = 0; c < b.rows[r].size(); ++c) {
                    const std::string cell = renderer.inlineHtml(file, b.line + int(r), b.rows[r][c]);
                    out += c == 0 ? "<th scope=\"row\">" + cell + "</th>" : "<td>" + cell + "</td>";
                }
                out += "</tr>\n";
            }
            out += "</tbody>\n</table>\n";
            break;
        case Kind::Screenshot:
            // With no source the description is not rendered either, so its faults are then not
            // looked for in this pass.
            if (screenshotSrc.empty())
                break;
            // The source goes in unescaped and must already be fit for a quoted attribute.
            out += "<figure><img src=\"" + screenshotSrc + "\" width=\"" + std::to_string(screenshot.width) +
                   "\" height=\"" + std::to_string(screenshot.height) + "\" alt=\"" +
                   renderer.inlineHtml(file, b.line, b.texts[0]) + "\"></figure>\n";
            break;
        }
    }
    return out;
}

// A C++ string literal of UTF-8 bytes, split into lines.
std::string literal(const std::string& bytes) {
    std::string s = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += char(c);
        } else if (c == '\n') {
            // Ends the literal after the newline and opens another on the next line; the compiler
            // joins adjacent literals into one string.
            s += "\\n\"\n    \"";
        } else if (c >= 0x20 && c < 0x7F) {
            s += char(c);
        } else {
            // Always three octal digits, the most such an escape can take, so a digit that follows
            // in the text is not drawn into it. The bytes C3 A9 come out as \303\251.
            s += '\\';
            s += char('0' + ((c >> 6) & 7));
            s += char('0' + ((c >> 3) & 7));
            s += char('0' + (c & 7));
        }
    }
    return s + "\"";
}

bool writeAtomically(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp";
    {
        // The inner block closes the file before it is renamed, and the flush brings write errors
        // to light while the target is still untouched.
        std::ofstream o(temp, std::ios::binary | std::ios::trunc);
        if (!o || !(o << text) || !o.flush())
            return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

// Finds a text by its key's name for the parts of the readme that are not in the help files.
// Unlike gameText it reports nothing: an unknown key gives an empty string. The result is not
// escaped, which is left to the caller.
std::string utf8Text(int language, const char* key) {
    for (int id = 0; id < keyCount; ++id)
        if (std::string(keys[id]) == key)
            return CodePage1252::toUtf8(builtInTexts[language][id]);
    return {};
}

std::string readme(const std::vector<HelpFile>& files, const Renderer& renderer, const std::string& css,
                   const Image& logo, const Image& screenshot, const Image& icon) {
    const std::string shot = "data:image/jpeg;base64," + base64(screenshot.bytes);
    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<title>Tovmira</title>\n";
    out += "<link rel=\"icon\" href=\"data:image/png;base64," + base64(icon.bytes) + "\">\n";
    // The stylesheet is inserted as it stands, so it must not contain a closing style tag.
    out += "<style>\n" + css + "</style>\n</head>\n<body>\n";
    out += "<header class=\"site-head\">\n<h1><img class=\"logo\" src=\"data:image/png;base64," + base64(logo.bytes) +
           "\" width=\"" + std::to_string(logo.width) + "\" height=\"" + std::to_string(logo.height) +
           "\" alt=\"Tovmira\"></h1>\n";
    out += "<nav aria-label=\"Languages\">\n<ul>\n";
    for (const HelpFile& f : files) {
        const std::string code = LANGUAGE_CODES[f.language];
        // The link's target is the id of that language's article below, so both must be made from
        // the same code.
        out += "<li><a href=\"#" + code + "\" hreflang=\"" + code + "\" lang=\"" + code + "\">" +
               escapeHtml(utf8Text(f.language, "LANGUAGENAME")) + "</a></li>\n";
    }
    out += "</ul>\n</nav>\n</header>\n<main>\n";
    // The screenshot is shown once, above every language, so that the file
    // holds its bytes once: with the English description, the page's language.
    for (const Block& b : files[0].blocks)
        if (b.kind == Kind::Screenshot)
            out += "<figure><img src=\"" + shot + "\" width=\"" + std::to_string(screenshot.width) + "\" height=\"" +
                   std::to_string(screenshot.height) + "\" alt=\"" + renderer.inlineHtml(files[0], b.line, b.texts[0]) +
                   "\"></figure>\n";
    for (const HelpFile& f : files) {
        const std::string code = LANGUAGE_CODES[f.language];
        out += "<article id=\"" + code + "\" lang=\"" + code + "\">\n";
        out += "<h2>" + escapeHtml(utf8Text(f.language, "DOCUMENTATION")) + " \xE2\x80\x93 " +
               escapeHtml(utf8Text(f.language, "LANGUAGENAME")) + "</h2>\n";
        // The logo is the <h1> and the language title the <h2>, so the help's own headings start
        // at level 3.
        out += renderBody(f, renderer, 3, code + "-", "", screenshot);
        out += "</article>\n";
    }
    out += "</main>\n</body>\n</html>\n";
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // The program's name and five fixed arguments come first, then one help file for each
    // language, starting at argv[6].
    if (argc != 6 + LANGUAGE_MAX) {
        std::fprintf(stderr, "usage: helpc README.htm PAGES.cpp STYLESHEET IMAGES_DIR IMAGE_URL en fr de it es\n");
        return 2;
    }
    const std::string readmePath = argv[1], pagesPath = argv[2], cssPath = argv[3], imagesDir = argv[4],
                      imageUrl = argv[5];
    Errors errors;
    std::vector<HelpFile> files(LANGUAGE_MAX);
    // Every file is parsed before the comparison, which needs the English blocks and the others
    // complete.
    for (int language = 0; language < LANGUAGE_MAX; ++language)
        parseHelpFile(argv[6 + language], language, files[language], errors);
    checkAgainstEnglish(files, errors);

    std::string css;
    if (!readFile(cssPath, css))
        errors.add(cssPath, 0, "cannot be read");
    Image logo, screenshot, icon;
    // The size is looked for only if the file was read. A failure is recorded like any other
    // fault, so the remaining inputs are still checked.
    if (!readFile(imagesDir + "/logo.png", logo.bytes) || !pngSize(logo.bytes, logo.width, logo.height))
        errors.add(imagesDir + "/logo.png", 0, "is no PNG that can be read");
    if (!readFile(imagesDir + "/icon.png", icon.bytes) || !pngSize(icon.bytes, icon.width, icon.height))
        errors.add(imagesDir + "/icon.png", 0, "is no PNG that can be read");
    if (!readFile(imagesDir + "/screenshot.jpg", screenshot.bytes) ||
        !jpegSize(screenshot.bytes, screenshot.width, screenshot.height))
        errors.add(imagesDir + "/screenshot.jpg", 0, "is no JPEG that can be read");

    Renderer renderer(errors);
    // The readme is skipped once a fault is known, but the pages below are rendered in any case:
    // they go through the texts of every language, so bad keys are reported in the same run as
    // parsing faults.
    const std::string page = errors.lines.empty() ? readme(files, renderer, css, logo, screenshot, icon) : "";
    std::string pages = "// Generated by helpc from assets/help/*.txt: edit those files, not this one.\n";
    pages += "#include \"localisation/LanguageIndex.h\"\n\n";
    // A const object at namespace scope is private to its source file in C++ unless it was
    // declared extern before; this line lets other files link to the array.
    pages += "extern const char* const helpBodies[LANGUAGE_MAX];\n";
    pages += "const char* const helpBodies[LANGUAGE_MAX] = {\n";
    // The files are in the order of their language index, so each body lands at the index its
    // readers will use.
    for (const HelpFile& f : files)
        pages += "    // " + std::string(LANGUAGE_CODES[f.language]) + "\n    " +
                 literal(renderBody(f, renderer, 2, "", imageUrl, screenshot)) + ",\n";
    pages += "};\n";

    // This test must stay after both renderings, because they can add faults themselves.
    if (!errors.lines.empty()) {
        for (const std::string& line : errors.lines)
            std::fprintf(stderr, "%s\n", line.c_str());
        std::fprintf(stderr, "helpc: %zu fault(s); nothing written\n", errors.lines.size());
        return 1;
    }
    // The pages are written only once the readme has been, so a failure on the readme leaves the
    // pages file as it was.
    if (!writeAtomically(readmePath, page) || !writeAtomically(pagesPath, pages)) {
        std::fprintf(stderr, "helpc: cannot write %s or %s\n", readmePath.c_str(), pagesPath.c_str());
        return 1;
    }
    return 0;
}
