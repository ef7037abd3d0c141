// Bitmap fonts: white glyphs with alpha, one skin per symbol in symbol
// order, rendered with FreeType from the installed DejaVu Sans Bold. Fonts
// that start at symbol 0 carry the control codes first, with the icons of
// codes 1 to 10 drawn here; the space's skin is skipped by the engine.
// Accent symbols (grave, circumflex, tilde, diaeresis, ring, acute,
// cedilla) are cut to their readable ink so that the engine can stack them
// on base glyphs; a font the engine composes nothing for (the tiny one)
// gets its accented letters with the marks lifted one row clear. Every
// glyph's cell ends at its ink, so that no letter is followed by a gap;
// tight cells start at it too, and a few letters are drawn narrower than
// the typeface so that their overhangs leave no open gap beside them.
#include "Codepage.h"
#include "Jobs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>

namespace assetgen {

namespace {

struct FontLayout {
    const char* name;
    std::vector<std::string> files;  // one or more textures, each at most 256 x 256
    int pixelSize;
    int firstSymbol;   // 33 for the tiny font, 0 for the others
    int spacing;       // the font's glyphSpacing
    int upperDrop;     // accent drops the engine applies (capital, lower case)
    int lowerDrop;
    bool composites;   // the engine composes accented letters for this font
    // The glyph art: the width of the drawn letters against the typeface's
    // (the menu captions and the bonus popups have fixed room, so the small
    // and medium fonts are drawn condensed), and the most pixel rows an
    // accent's ink may take, so that the engine's drops keep it inside the
    // line and one row clear of the letter.
    double condense;
    int accentRows;
    bool tightCells;   // cells hold the ink alone, without the typeface's side bearings
};

const FontLayout FONTS[4] = {
    {"tiny", {"gfx/font/font-tiny.tga"}, 9, 33, 1, 0, 0, false, 1.0, 0, false},
    {"small", {"gfx/font/font-small.tga"}, 12, 0, 1, 3, 5, true, 0.62, 2, true},
    {"medium", {"gfx/font/font-medium.tga"}, 16, 0, 0, 4, 7, true, 0.8, 3, false},
    {"large", {"gfx/font/font-large-1.tga", "gfx/font/font-large-2.tga"}, 23, 0, 1, 8, 12, true, 1.0, 4, false},
};

constexpr int CEDILLA = 184;
constexpr int DIAERESIS = 168;

constexpr int ACCENTS[7] = {96, 136, 152, 168, 176, 180, 184};

// Letters drawn narrower than the typeface draws them, by columns cut off
// the left and right of their ink. The engine has no kerning, so a letter
// whose bar, arm or foot overhangs its stem by more than the font's other
// letters do leaves an open gap beside its neighbours, as wide as a word
// space ("MA YUS" for "MAYUS", "AL T" for "ALT"). Condensed to the small
// font's width, the T's stem falls one column right of its bar's centre,
// and the A's right foot and the Y's right arm end in a column of their own:
// that column goes, so that the letters beside them stand as close as any.
struct Narrowing {
    const char* font;
    int symbol;
    int left;
    int right;
};
constexpr Narrowing NARROWINGS[] = {
    {"small", 'A', 0, 1},
    {"small", 'T', 1, 0},
    {"small", 'Y', 0, 1},
};

Narrowing narrowing(const FontLayout& layout, int symbol) {
    for (const Narrowing& n : NARROWINGS)
        if (n.symbol == symbol && std::string(n.font) == layout.name) return n;
    return {layout.name, symbol, 0, 0};
}

bool isAccent(int symbol) { return std::find(std::begin(ACCENTS), std::end(ACCENTS), symbol) != std::end(ACCENTS); }

// Coverage below this reads as background on screen: a row or column of a
// glyph with no pixel at least this opaque holds no ink a player sees.
constexpr uint8_t READABLE = 0x60;

// The letter under the mark of each code-page letter from 0xC0 on that
// carries a mark above it ('.': none, or a mark below or through it);
// '\x7f' is the dotless i.
constexpr char MARKED_BASES[] = "AAAAAA.CEEEEIIII.NOOOOO..UUUUY.."
                                "aaaaaa.ceeee" "\x7f\x7f\x7f\x7f" ".nooooo..uuuuy.y";
constexpr int Y_DIAERESIS = 159;

// The base letter of a letter with a mark above it, 0 for any other symbol.
uint32_t markedBase(int symbol) {
    if (symbol == Y_DIAERESIS) return 'Y';
    if (symbol < 0xC0 || symbol > 0xFF) return 0;
    char base = MARKED_BASES[symbol - 0xC0];
    if (base == 'C' || base == 'c' || base == '.') return 0;  // the cedilla hangs below
    return base == '\x7f' ? 0x0131 : uint32_t(uint8_t(base));
}

// A glyph's coverage, one byte a pixel, placed as FreeType places it.
struct Bitmap {
    std::vector<uint8_t> alpha;  // w x h, row by row
    int w = 0, h = 0;
    int left = 0;  // pen to the first column
    int top = 0;   // baseline to the top row (rows above it)
    uint8_t at(int x, int y) const { return alpha[size_t(y) * size_t(w) + size_t(x)]; }
    uint8_t& at(int x, int y) { return alpha[size_t(y) * size_t(w) + size_t(x)]; }
    // The first column (row) with readable ink and the one after the last;
    // equal when there is none.
    std::pair<int, int> inkColumns() const { return inkSpan(true); }
    std::pair<int, int> inkRows() const { return inkSpan(false); }
    std::pair<int, int> inkSpan(bool bColumns) const {
        int lo = bColumns ? w : h, hi = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(x, y) >= READABLE) {
                    lo = std::min(lo, bColumns ? x : y);
                    hi = std::max(hi, (bColumns ? x : y) + 1);
                }
        return hi > lo ? std::make_pair(lo, hi) : std::make_pair(0, 0);
    }
    // Columns [x0, x1) and rows [y0, y1), kept in place against the pen.
    Bitmap cut(int x0, int y0, int x1, int y1) const {
        Bitmap b;
        b.w = std::max(0, x1 - x0);
        b.h = std::max(0, y1 - y0);
        b.left = left + x0;
        b.top = top - y0;
        b.alpha.resize(size_t(b.w) * size_t(b.h));
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x) b.at(x, y) = at(x0 + x, y0 + y);
        return b;
    }
};

std::string fontFile() {
    static std::mutex mutex;
    static std::string path;
    std::lock_guard<std::mutex> lock(mutex);
    if (!path.empty()) return path;
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:bold"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(family)) == "DejaVu Sans")
        path = reinterpret_cast<char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    if (path.empty()) throw std::runtime_error("DejaVu Sans Bold is not installed (package fonts-dejavu-core)");
    return path;
}

// The language files escape a backslash as \\ and a character below 0x80
// as \xHH (the icons, a trailing space).
std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out += char(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The characters the texts need, gathered from every language file.
std::set<int> neededSymbols(const Output& out) {
    std::set<int> needed;
    std::filesystem::path dir = out.source("lang");
    if (!std::filesystem::is_directory(dir)) return needed;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            for (char c : utf8ToCp1252(unescape(line.substr(eq + 1)))) needed.insert(uint8_t(c));
        }
    }
    return needed;
}

struct Metrics {
    int top;       // rows above the capital height kept in every cell
    int baseline;  // row of the baseline
    int height;    // cell height
};

class GlyphRenderer {
public:
    GlyphRenderer(const FontLayout& layout) : layout(layout) {
        if (FT_Init_FreeType(&library)) throw std::runtime_error("FreeType did not start");
        if (FT_New_Face(library, fontFile().c_str(), 0, &face)) throw std::runtime_error("cannot open " + fontFile());
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(layout.pixelSize));
        setScale(1.0);
        int capTop = inkTop('H');
        int descent = 0;
        for (uint32_t c : {uint32_t('g'), uint32_t('j'), uint32_t('y'), uint32_t('p'), uint32_t(0xE7)}) descent = std::max(descent, inkBottom(c));
        capHeight = capTop;
        if (!layout.composites) {
            // The accented letters, their marks lifted clear of the
            // letters, must fit the cell.
            int markTop = capTop;
            for (int symbol = Y_DIAERESIS; symbol < 256; ++symbol)
                if (markedBase(symbol)) markTop = std::max(markTop, withMarkLifted(symbol).top);
            metrics.top = markTop - capTop;
        } else {
            // The engine puts an accent's foot drop - 1 rows below the top
            // of the base letter's cell. The accents get padding below their
            // ink so that their top stays in the cell, and the cell keeps
            // rows above the capitals so that a capital and a small letter
            // both stay one row clear of the accent's foot.
            int drop = layout.upperDrop > 0 ? std::min(layout.upperDrop, layout.lowerDrop) : layout.lowerDrop;
            accentPad = std::max(0, drop - 1 - layout.accentRows);
            // The small letters stand lower than the capitals by this many
            // rows of ink, so their drop must be larger by as much.
            int smallLetterDrop = inkTopRow('x') - inkTopRow('H');
            metrics.top = std::max({0, layout.upperDrop - accentPad, layout.lowerDrop - smallLetterDrop - accentPad});
            const int capitalGap = metrics.top - (layout.upperDrop - 1 - accentPad);
            const int smallGap = metrics.top + smallLetterDrop - (layout.lowerDrop - 1 - accentPad);
            const int markTop = layout.upperDrop - 1 - accentPad - layout.accentRows;
            if (capitalGap != 1 || smallGap != 1 || markTop < 0)
                throw std::runtime_error(std::string("font ") + layout.name + ": accent drops " +
                                         std::to_string(layout.upperDrop) + "/" + std::to_string(layout.lowerDrop) +
                                         " leave " + std::to_string(capitalGap) + " and " + std::to_string(smallGap) +
                                         " rows between marks and capitals and small letters (mark top " +
                                         std::to_string(markTop) + "); the small letters need a drop " +
                                         std::to_string(smallLetterDrop) + " larger than the capitals'");
        }
        metrics.baseline = metrics.top + capTop;
        metrics.height = metrics.baseline + descent;
    }
    ~GlyphRenderer() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    const Metrics& cell() const { return metrics; }

    // The frame of one symbol.
    Frame glyph(int symbol) {
        if (symbol < 32) return controlCode(symbol);
        uint32_t cp = symbol == 127 ? 0x0131 : cp1252ToUnicode(uint8_t(symbol));  // 127: the dotless i
        if (symbol == 32 || cp == 0) return blank(std::max(2, layout.pixelSize / 4));
        if (!FT_Get_Char_Index(face, cp)) throw std::runtime_error("the font lacks " + codePointName(cp));
        if (isAccent(symbol) && layout.composites) return accent(symbol, cp);
        load(cp);
        const int advance = int(std::lround(face->glyph->advance.x / 64.0));
        Bitmap b = !layout.composites && markedBase(symbol) ? withMarkLifted(symbol) : rendered();
        strengthen(b, 1.0);
        // A tight cell starts at the glyph's first readable column as well:
        // faint edge columns before the ink would stand as a gap before the
        // letter. Narrowed letters lose their outer columns here too.
        if (layout.tightCells) {
            auto [left, right] = b.inkColumns();
            if (right > left) {
                const Narrowing n = narrowing(layout, symbol);
                left += n.left;
                right -= n.right;
                b = b.cut(left, 0, right, b.h);
            }
        }
        // The cell ends at the glyph's last readable column: the columns a
        // typeface's advance or its faint edge pixels leave after the ink
        // would follow the letter with a gap. A font whose spacing is 0
        // keeps one column of its own there instead.
        const auto [inkLeft, inkRight] = b.inkColumns();
        const int room = std::max(1, layout.spacing) - layout.spacing;
        int x = layout.tightCells ? 0 : std::max(0, b.left);
        int w = std::max({1, x + b.w, layout.tightCells ? 0 : advance - layout.spacing});
        if (inkRight > inkLeft) {
            w = std::max(1, std::min(w, x + inkRight + room));
            b = b.cut(0, 0, std::min(b.w, w - x), b.h);
        }
        // Cells share the line's top; they end at the baseline unless the
        // glyph descends, so the height of 'A' is the capitals' height.
        int y = metrics.baseline - b.top;
        int h = std::clamp(y + b.h, metrics.baseline, metrics.height);
        return {w, h, 0, 0, [=](cairo_t* cr) { paintBitmap(cr, b, x, y); }};
    }

private:
    // An accent the engine stacks on base glyphs, cut to its readable ink
    // so that the engine's drops and centring place what a player sees.
    Frame accent(int symbol, uint32_t cp) {
        load(cp);
        // The accents (and the cedilla, which hangs under the baseline) are
        // drawn lower where their ink would take more rows than they have.
        const int rows = symbol == CEDILLA ? metrics.height - metrics.baseline - 1 : layout.accentRows;
        bool scaled = false;
        if (int(face->glyph->bitmap.rows) > rows) {
            setScale(double(rows) / face->glyph->bitmap.rows);
            load(cp);
            setScale(1.0);
            scaled = true;
        }
        Bitmap b = rendered();
        // A squashed mark spreads its ink over fewer rows: its coverage is
        // strengthened back so that it reads as solid as the typeface.
        strengthen(b, scaled ? 2.0 : 1.0);
        if (symbol == DIAERESIS && layout.condense < 1.0) {
            // Condensed and squashed, the typeface's two dots run together
            // into a bar: they are drawn as two square dots one dot apart.
            int d = std::clamp(capHeight / 6, 1, layout.accentRows);
            return {3 * d, d + accentPad, 0, 0, [=](cairo_t* cr) {
                        cairo_set_source_rgba(cr, 1, 1, 1, 1);
                        cairo_rectangle(cr, 0, 0, d, d);
                        cairo_rectangle(cr, 2 * d, 0, d, d);
                        cairo_fill(cr);
                    }};
        }
        const auto [left, right] = b.inkColumns();
        const auto [top, bottom] = b.inkRows();
        if (right <= left) throw std::runtime_error(std::string("font ") + layout.name + ": accent " +
                                                    std::to_string(symbol) + " has no readable ink");
        Bitmap ink = b.cut(left, top, right, std::min(bottom, top + rows));
        if (symbol == CEDILLA) {
            // The engine places the cedilla at the top of its letter's cell:
            // its cell is a letter's, with the ink one row under the baseline.
            int y = metrics.baseline + 1;
            return {ink.w, y + ink.h, 0, 0, [=](cairo_t* cr) { paintBitmap(cr, ink, 0, y); }};
        }
        // Tight accent: its ink plus the padding that puts its foot one
        // row above the letter once the engine applies the drop.
        return {ink.w, ink.h + accentPad, 0, 0, [=](cairo_t* cr) { paintBitmap(cr, ink, 0, 0); }};
    }

    // The typeface's own accented letter with its mark lifted to stand one
    // empty row above the letter and centred over the letter's ink: at the
    // tiny font's size the typeface sets the marks on the letters' tops.
    Bitmap withMarkLifted(int symbol) {
        load(markedBase(symbol));
        const Bitmap letter = rendered();
        load(cp1252ToUnicode(uint8_t(symbol)));
        const Bitmap whole = rendered();
        const int letterTop = letter.inkRows().first;
        const auto [letterLeft, letterRight] = letter.inkColumns();
        // Heights above the baseline, of a row's top edge.
        const int letterInkTop = letter.top - letterTop;
        // The mark: what the whole glyph has above the letter's ink and the
        // letter alone lacks.
        Bitmap mark = whole.cut(0, 0, whole.w, std::clamp(whole.top - letterInkTop, 0, whole.h));
        for (int y = 0; y < mark.h; ++y)
            for (int x = 0; x < mark.w; ++x) {
                const int lx = x + mark.left - letter.left, ly = y + letter.top - mark.top;
                if (lx >= 0 && ly >= 0 && lx < letter.w && ly < letter.h)
                    mark.at(x, y) = uint8_t(std::max(0, mark.at(x, y) - letter.at(lx, ly)));
            }
        // Without its empty columns, so that only its ink counts below.
        int used = mark.w, usedEnd = 0;
        for (int y = 0; y < mark.h; ++y)
            for (int x = 0; x < mark.w; ++x)
                if (mark.at(x, y)) { used = std::min(used, x); usedEnd = std::max(usedEnd, x + 1); }
        if (usedEnd <= used) return whole;
        mark = mark.cut(used, 0, usedEnd, mark.h);
        const auto [markTop, markBottom] = mark.inkRows();
        const auto [markLeft, markRight] = mark.inkColumns();
        if (markBottom <= markTop) return whole;
        // The foot of the mark's ink one empty row above the letter's ink.
        const int markFoot = mark.top - markBottom;
        mark.top += letterInkTop + 1 - markFoot;
        mark.left += ((letter.left * 2 + letterLeft + letterRight) - (mark.left * 2 + markLeft + markRight)) / 2;
        // Never left of the letter, which keeps its place in the cell.
        mark.left = std::max(mark.left, letter.left);
        // The letter and the mark painted into one bitmap.
        Bitmap out;
        out.left = std::min(letter.left, mark.left);
        out.top = std::max(letter.top, mark.top);
        out.w = std::max(letter.left + letter.w, mark.left + mark.w) - out.left;
        out.h = out.top - std::min(letter.top - letter.h, mark.top - mark.h);
        out.alpha.assign(size_t(out.w) * size_t(out.h), 0);
        for (const Bitmap* part : std::initializer_list<const Bitmap*>{&letter, &mark})
            for (int y = 0; y < part->h; ++y)
                for (int x = 0; x < part->w; ++x) {
                    uint8_t& a = out.at(x + part->left - out.left, y + out.top - part->top);
                    a = std::max(a, part->at(x, y));
                }
        return out;
    }

    // The loaded glyph's coverage.
    Bitmap rendered() const {
        FT_GlyphSlot g = face->glyph;
        Bitmap b;
        b.w = int(g->bitmap.width);
        b.h = int(g->bitmap.rows);
        b.left = g->bitmap_left;
        b.top = g->bitmap_top;
        const int pitch = std::abs(g->bitmap.pitch);
        b.alpha.resize(size_t(b.w) * size_t(b.h));
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x) b.at(x, y) = g->bitmap.buffer[size_t(y) * size_t(pitch) + size_t(x)];
        return b;
    }

    // Condensing thins the stems: the coverage is strengthened back (by
    // more for squashed marks) so that the glyphs read as solid as the
    // typeface drawn at its own width.
    void strengthen(Bitmap& b, double squash) const {
        const double gain = squash / layout.condense;
        if (gain > 1.0)
            for (uint8_t& a : b.alpha) a = uint8_t(std::min(255.0, std::round(a * gain)));
    }

    // The height above the baseline of the top edge of the glyph's first
    // readable row.
    int inkTopRow(uint32_t cp) {
        load(cp);
        const Bitmap b = rendered();
        return b.inkRows().first - b.top;
    }

    // The transform of the drawn glyphs: the font's condensing across and
    // the given scale down.
    void setScale(double down) {
        FT_Matrix m{FT_Fixed(std::lround(layout.condense * 0x10000)), 0, 0, FT_Fixed(std::lround(down * 0x10000))};
        FT_Set_Transform(face, &m, nullptr);
    }
    void load(uint32_t cp) {
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT))
            throw std::runtime_error("cannot render " + codePointName(cp));
    }
    int inkTop(uint32_t cp) {
        load(cp);
        return face->glyph->bitmap_top;
    }
    int inkBottom(uint32_t cp) {
        load(cp);
        return int(face->glyph->bitmap.rows) - face->glyph->bitmap_top;
    }

    static void paintBitmap(cairo_t* cr, const Bitmap& b, int x, int y) {
        if (b.w <= 0 || b.h <= 0) return;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.w, b.h);
        cairo_surface_flush(s);
        uint8_t* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int r = 0; r < b.h; ++r) {
            uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(r) * stride);
            for (int c = 0; c < b.w; ++c) {
                uint32_t a = b.at(c, r);
                row[c] = (a << 24) | (a << 16) | (a << 8) | a;  // premultiplied white
            }
        }
        cairo_surface_mark_dirty(s);
        cairo_set_source_surface(cr, s, x, y);
        cairo_paint(cr);
        cairo_surface_destroy(s);
    }

    Frame blank(int w) { return {w, metrics.height, 0, 0, nullptr}; }

    // Icons of control codes 1 to 10, white on transparent, one cap high.
    Frame controlCode(int code) {
        if (code < 1 || code > 10) return blank(1);
        double h = capHeight + 2.0;
        int w = int(std::ceil(h)) + (code >= 7 && code <= 8 ? -int(h / 3) : 1);
        double top = metrics.baseline - capHeight - 1.0;
        return {w, metrics.height, 0, 0, [=](cairo_t* cr) {
                    cairo_set_source_rgba(cr, 1, 1, 1, 1);
                    double lw = std::max(1.2, h / 7.0);
                    cairo_set_line_width(cr, lw);
                    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                    double cx = w / 2.0, cy = top + h / 2.0, r = h / 2.0 - lw / 2;
                    auto arrowKey = [&](double angle) {
                        roundRectPath(cr, cx - r, cy - r, 2 * r, 2 * r, r * 0.35);
                        cairo_stroke(cr);
                        cairo_save(cr);
                        cairo_translate(cr, cx, cy);
                        cairo_rotate(cr, angle);
                        cairo_move_to(cr, 0, -r * 0.55);
                        cairo_line_to(cr, r * 0.5, r * 0.35);
                        cairo_line_to(cr, -r * 0.5, r * 0.35);
                        cairo_close_path(cr);
                        cairo_fill(cr);
                        cairo_restore(cr);
                    };
                    switch (code) {
                    case 1:  // check mark
                        cairo_move_to(cr, cx - r * 0.8, cy);
                        cairo_line_to(cr, cx - r * 0.2, cy + r * 0.7);
                        cairo_line_to(cr, cx + r * 0.9, cy - r * 0.8);
                        cairo_set_line_width(cr, lw * 1.4);
                        cairo_stroke(cr);
                        break;
                    case 2:  // quit: a cross in a ring
                        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
                        cairo_stroke(cr);
                        cairo_move_to(cr, cx - r * 0.45, cy - r * 0.45);
                        cairo_line_to(cr, cx + r * 0.45, cy + r * 0.45);
                        cairo_move_to(cr, cx + r * 0.45, cy - r * 0.45);
                        cairo_line_to(cr, cx - r * 0.45, cy + r * 0.45);
                        cairo_stroke(cr);
                        break;
                    case 3: arrowKey(-M_PI / 2); break;  // left
                    case 4: arrowKey(M_PI / 2); break;   // right
                    case 5: arrowKey(0); break;          // up
                    case 6: arrowKey(M_PI); break;       // down
                    case 7:                              // selector arrows
                    case 8: {
                        double dir = code == 7 ? -1 : 1;
                        cairo_move_to(cr, cx + dir * w * 0.4, cy);
                        cairo_line_to(cr, cx - dir * w * 0.4, cy - r);
                        cairo_line_to(cr, cx - dir * w * 0.4, cy + r);
                        cairo_close_path(cr);
                        cairo_fill(cr);
                        break;
                    }
                    case 9:  // back: a hooked arrow to the left
                        cairo_arc(cr, cx + r * 0.1, cy + r * 0.1, r * 0.7, -M_PI / 2, M_PI / 2);
                        cairo_move_to(cr, cx + r * 0.1, cy - r * 0.6);
                        cairo_line_to(cr, cx - r * 0.6, cy - r * 0.6);
                        cairo_stroke(cr);
                        cairo_move_to(cr, cx - r * 1.0, cy - r * 0.6);
                        cairo_line_to(cr, cx - r * 0.4, cy - r * 1.05);
                        cairo_line_to(cr, cx - r * 0.4, cy - r * 0.15);
                        cairo_close_path(cr);
                        cairo_fill(cr);
                        break;
                    case 10:  // next: a double chevron
                        for (int k = 0; k < 2; ++k) {
                            double x0 = cx - r * 0.7 + k * r * 0.8;
                            cairo_move_to(cr, x0, cy - r * 0.7);
                            cairo_line_to(cr, x0 + r * 0.6, cy);
                            cairo_line_to(cr, x0, cy + r * 0.7);
                        }
                        cairo_set_line_width(cr, lw * 1.3);
                        cairo_stroke(cr);
                        break;
                    }
                }};
    }

    const FontLayout& layout;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Metrics metrics{};
    int capHeight = 0;
    int accentPad = 0;  // transparent rows under an accent's ink
};

// Splits the glyphs over the font's textures in order, each texture taking
// as many as fit in 256 x 256 with shelf packing.
void makeFont(Output& out, const FontLayout& layout, const std::set<int>& needed) {
    GlyphRenderer renderer(layout);
    std::vector<Frame> glyphs;
    for (int s = layout.firstSymbol; s < 256; ++s) glyphs.push_back(renderer.glyph(s));
    // Every needed character must be one the font draws: the code page
    // check happened when the texts were read, the glyph check here.
    for (int s : needed)
        if (s >= layout.firstSymbol && s != 32 && s != 30 && glyphs[size_t(s - layout.firstSymbol)].paint == nullptr)
            throw std::runtime_error(std::string("font ") + layout.name + " has no glyph for symbol " + std::to_string(s));

    size_t at = 0;
    for (size_t t = 0; t < layout.files.size(); ++t) {
        // The page takes the glyphs that the texture's own shelf packing at
        // width 256 places wholly above row 256.
        std::vector<SkinRect> places = shelfPack(std::span<const Frame>(glyphs).subspan(at), 256, 1);
        size_t fit = 0;
        while (fit < places.size() && places[fit].top + places[fit].height <= 256) ++fit;
        if (fit == 0) throw std::runtime_error(std::string("font ") + layout.name + ": glyph too big");
        std::vector<Frame> page(glyphs.begin() + std::ptrdiff_t(at), glyphs.begin() + std::ptrdiff_t(at + fit));
        at += fit;
        out.texture(layout.files[t], page, -256);
    }
    if (at < glyphs.size())
        throw std::runtime_error(std::string("font ") + layout.name + " does not fit its textures");
}

}  // namespace

void addFontJobs(std::vector<Job>& jobs) {
    for (const FontLayout& layout : FONTS)
        jobs.push_back({std::string("font ") + layout.name, [&layout](Output& out) {
                            // Read once for all fonts; the first job to get here reads it.
                            static const std::set<int> needed = neededSymbols(out);
                            makeFont(out, layout, needed);
                        }});
}

}  // namespace assetgen
