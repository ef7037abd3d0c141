// Bitmap fonts: white glyphs with alpha, one skin per symbol in symbol
// order, rendered with FreeType from the installed DejaVu Sans Bold. Fonts
// that start at symbol 0 carry the control codes first, with the icons of
// codes 1 to 10 drawn here; the space's skin is skipped by the engine.
// Accent symbols (grave, circumflex, tilde, diaeresis, ring, acute,
// cedilla) are cut tight so that the engine can stack them on base glyphs.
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
    {"small", {"gfx/font/font-small.tga"}, 12, 0, 1, 0, 3, true, 0.62, 2, true},
    {"medium", {"gfx/font/font-medium.tga"}, 16, 0, 0, 4, 4, true, 0.8, 3, false},
    {"large", {"gfx/font/font-large-1.tga", "gfx/font/font-large-2.tga"}, 23, 0, 1, 8, 8, true, 1.0, 4, false},
};

constexpr int CEDILLA = 184;
constexpr int DIAERESIS = 168;

constexpr int ACCENTS[7] = {96, 136, 152, 168, 176, 180, 184};

bool isAccent(int symbol) { return std::find(std::begin(ACCENTS), std::end(ACCENTS), symbol) != std::end(ACCENTS); }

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
        int accentTop = std::max(inkTop(0xC5), inkTop(0xC9));  // ring and acute over capitals
        int descent = 0;
        for (uint32_t c : {uint32_t('g'), uint32_t('j'), uint32_t('y'), uint32_t('p'), uint32_t(0xE7)}) descent = std::max(descent, inkBottom(c));
        capHeight = capTop;
        if (!layout.composites) {
            // The precomposed accented capitals must fit the cell.
            metrics.top = std::max(0, accentTop - capTop);
        } else {
            // The engine puts an accent's foot drop - 1 rows below the top
            // of the base letter's cell. The accents get padding below their
            // ink so that their top stays in the cell, and the cell keeps
            // rows above the capitals so that a capital and a small letter
            // both stay one row clear of the accent's foot.
            int drop = layout.upperDrop > 0 ? std::min(layout.upperDrop, layout.lowerDrop) : layout.lowerDrop;
            accentPad = std::max(0, drop - 1 - layout.accentRows);
            int smallLetterDrop = capTop - inkTop('x');
            metrics.top = std::max({0, layout.upperDrop - accentPad, layout.lowerDrop - smallLetterDrop - accentPad});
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
        load(cp);
        const bool bAccent = isAccent(symbol) && layout.composites;
        // The accents (and the cedilla, which hangs under the baseline) are
        // drawn lower where their ink would take more rows than they have.
        const int rows = !bAccent ? 0 : symbol == CEDILLA ? metrics.height - metrics.baseline - 1 : layout.accentRows;
        bool scaled = false;
        if (bAccent && int(face->glyph->bitmap.rows) > rows) {
            setScale(double(rows) / face->glyph->bitmap.rows);
            load(cp);
            setScale(1.0);
            scaled = true;
        }
        FT_GlyphSlot g = face->glyph;
        int bw = int(g->bitmap.width), bh = int(g->bitmap.rows);
        const bool bSquashed = bAccent && scaled;
        int left = g->bitmap_left;
        int advance = int(std::lround(g->advance.x / 64.0));
        std::vector<uint8_t> alpha(g->bitmap.buffer, g->bitmap.buffer + size_t(std::abs(g->bitmap.pitch)) * bh);
        // Condensing thins the stems, and a squashed mark spreads its ink
        // over fewer rows: the coverage is strengthened back so that they
        // read as solid as the typeface drawn at its own width.
        const double gain = (bSquashed ? 2.0 : 1.0) / layout.condense;
        if (gain > 1.0)
            for (uint8_t& a : alpha) a = uint8_t(std::min(255.0, std::round(a * gain)));
        int pitch = std::abs(g->bitmap.pitch);
        if (bAccent && symbol == DIAERESIS && layout.condense < 1.0) {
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
        if (bAccent && symbol == CEDILLA) {
            // The engine places the cedilla at the top of its letter's cell:
            // its cell is a letter's, with the ink one row under the baseline.
            int inkRows = std::min(bh, rows);
            int w = std::max(1, bw);
            int y = metrics.baseline + 1;
            return {w, y + inkRows, 0, 0, [=](cairo_t* cr) { paintBitmap(cr, alpha, pitch, bw, inkRows, 0, y); }};
        }
        if (bAccent) {
            // Tight accent: its ink plus the padding that puts its foot one
            // row above the letter once the engine applies the drop.
            int inkRows = std::min(bh, rows);
            int w = std::max(1, bw);
            int h = inkRows + accentPad;
            return {w, h, 0, 0, [=](cairo_t* cr) { paintBitmap(cr, alpha, pitch, bw, inkRows, 0, 0); }};
        }
        int x = layout.tightCells ? 0 : std::max(0, left);
        int w = std::max({1, x + bw, layout.tightCells ? 0 : advance - layout.spacing});
        // Cells share the line's top; they end at the baseline unless the
        // glyph descends, so the height of 'A' is the capitals' height.
        int y = metrics.baseline - g->bitmap_top;
        int h = std::clamp(y + bh, metrics.baseline, metrics.height);
        return {w, h, 0, 0, [=](cairo_t* cr) { paintBitmap(cr, alpha, pitch, bw, bh, x, y); }};
    }

private:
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

    static void paintBitmap(cairo_t* cr, const std::vector<uint8_t>& alpha, int pitch, int bw, int bh, int x, int y) {
        if (bw <= 0 || bh <= 0) return;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bw, bh);
        cairo_surface_flush(s);
        uint8_t* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int r = 0; r < bh; ++r) {
            uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(r) * stride);
            for (int c = 0; c < bw; ++c) {
                uint32_t a = alpha[size_t(r) * pitch + c];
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
