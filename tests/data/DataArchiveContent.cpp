// The generated data archive, read through the engine's own file manager and
// ini reader: every asset the game loads is there, every side file parses
// and keeps its skins inside the image, the fonts hold a visible glyph for
// every character of every language's texts, and every sound decodes to
// audible samples that do not clip.
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/storage/FileManager.h"

#include "platform/bass/OggDecoder.h"
#include "support/ScratchFolder.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <utility>
#include <unistd.h>

namespace {

const std::string ARCHIVE = std::string(TOV_BIN_DIR) + "/Tovmira.dat";
// Written by the data target; a build configured without the data (the
// sanitizer builds) has neither it nor the archive.
const std::string DATA_STAMP = std::string(TOV_BIN_DIR) + "/../data-root.stamp";

// Every texture of the load list and of the game's later systems, with the
// number of frames the code indexes (at least).
struct TextureCase {
    const char* file;
    int minFrames;
};
const TextureCase TEXTURES[] = {
    {"gfx/gui/game/progressbar.tga", 2}, {"gfx/gui/game/mousepointer.tga", 2}, {"gfx/system/drovane.tga", 1},
    {"gfx/system/languageflags.tga", 5}, {"gfx/font/font-tiny.tga", 1}, {"gfx/font/font-small.tga", 256},
    {"gfx/font/font-medium.tga", 256}, {"gfx/font/font-large-1.tga", 1}, {"gfx/font/font-large-2.tga", 1},
    {"gfx/system/autoconfigure.tga", 4}, {"gfx/logo.tga", 1}, {"gfx/gui/game/editbox.tga", 4},
    {"gfx/gui/game/button.tga", 5}, {"gfx/qzr/fighter-2.tga", 9}, {"gfx/qzr/fighter.tga", 9},
    {"gfx/qzr/engine.tga", 7}, {"gfx/qzr/vorlack-red.tga", 2}, {"gfx/qzr/vorlack-orange.tga", 2},
    {"gfx/qzr/vorlack-yellow.tga", 2}, {"gfx/qzr/vorlack-green.tga", 2}, {"gfx/qzr/vorlack-cyan.tga", 2},
    {"gfx/qzr/vorlack-attack.tga", 256}, {"gfx/qzr/vorlack-sarge.tga", 2}, {"gfx/qzr/flyingsaucer.tga", 1},
    {"gfx/qzr/smoke.tga", 20}, {"gfx/qzr/egg.tga", 2}, {"gfx/qzr/sparc.tga", 128}, {"gfx/qzr/crystal2.tga", 32},
    {"gfx/qzr/crystal-double.tga", 1}, {"gfx/qzr/laser.tga", 3}, {"gfx/qzr/zigzag.tga", 1},
    {"gfx/qzr/zigzag-small.tga", 1}, {"gfx/qzr/zigzag-big.tga", 1}, {"gfx/qzr/zigzag-purple.tga", 1},
    {"gfx/qzr/vorlackLegB.tga", 1}, {"gfx/qzr/roastvorlack.tga", 1}, {"gfx/qzr/asteroid-small-rock.tga", 1},
    {"gfx/qzr/asteroid-big-rock.tga", 1}, {"gfx/qzr/vorlack-boss.tga", 2}, {"gfx/qzr/umbrella.tga", 2},
    {"gfx/qzr/egg96.tga", 1}, {"gfx/qzr/motherEgg.tga", 7}, {"gfx/qzr/hud.tga", 6}, {"gfx/qzr/heart.tga", 1},
    {"gfx/qzr/iconbomb.tga", 1}, {"gfx/qzr/smokeBubble.tga", 2}, {"gfx/qzr/shield2.tga", 11},
    {"gfx/qzr/coin.tga", 2}, {"gfx/qzr/giftbox-red.tga", 2}, {"gfx/qzr/giftbox-green.tga", 2},
    {"gfx/qzr/giftbox-yellow.tga", 2}, {"gfx/qzr/atom.tga", 2}, {"gfx/qzr/missile.tga", 1},
    {"gfx/qzr/burgerjoint.tga", 2}, {"gfx/qzr/fighter360.tga", 32}, {"gfx/qzr/feather.tga", 8},
    {"gfx/qzr/planet.tga", 11}, {"gfx/qzr/fighter-sideview.tga", 2}, {"gfx/qzr/halftone32.tga", 1},
    {"gfx/qzr/vorlack-intro40.tga", 8}, {"gfx/qzr/vorlack-intro40Left.tga", 8}, {"gfx/qzr/vorlack-intro80.tga", 8},
    {"gfx/qzr/vorlack-intro160.tga", 8}, {"gfx/qzr/cutscene_signattention.tga", 1},
    {"gfx/qzr/cutscene_trafficlight.tga", 2}, {"gfx/qzr/pig-falling.tga", 2}, {"gfx/qzr/cutscene_gaspump.tga", 1},
    {"gfx/qzr/endingOverlay.tga", 1}, {"gfx/qzr/endingEarthPan.tga", 1},
    // The later systems: three more vorlack colours, a second rock kind,
    // the scenery of the cutscenes of systems 4 to 8 and their pursuer.
    {"gfx/qzr/vorlack-blue.tga", 2}, {"gfx/qzr/vorlack-purple.tga", 2}, {"gfx/qzr/vorlack-pink.tga", 2},
    {"gfx/qzr/asteroid-small-ice.tga", 1}, {"gfx/qzr/asteroid-big-ice.tga", 1},
    {"gfx/qzr/cutscene_roadblock.tga", 1}, {"gfx/qzr/cutscene_billboard.tga", 1},
    {"gfx/qzr/cutscene_garage.tga", 1}, {"gfx/qzr/cutscene_crossing.tga", 1},
    {"gfx/qzr/cutscene_speedtrap.tga", 1}, {"gfx/qzr/cutscene_police.tga", 2},
};

const char* const JPEGS[] = {"gfx/qzr/salmonsky-tile.jpg", "gfx/qzr/logo2.jpg", "gfx/qzr/ending.jpg"};

const char* const SOUNDS[] = {
    "sfx/clickXP.ogg", "sfx/pop.ogg", "sfx/qzr/tr3_239.ogg", "sfx/qzr/laser.ogg", "sfx/qzr/halflife_0040.ogg",
    "sfx/qzr/gpbleep.ogg", "sfx/qzr/laserLow.ogg", "sfx/qzr/rdfx31.ogg", "sfx/qzr/rdfx31-16k.ogg",
    "sfx/qzr/fx39trimmed.ogg", "sfx/qzr/fx39trimmed-16k.ogg", "sfx/qzr/fx39start-11k.ogg", "sfx/qzr/chomp.ogg",
    "sfx/qzr/toon40.ogg", "sfx/qzr/fx110.ogg", "sfx/qzr/fx11.ogg", "sfx/qzr/gpolice_12.ogg", "sfx/qzr/fx113.ogg",
    "sfx/qzr/gp82.ogg", "sfx/qzr/cannonfire.ogg", "sfx/qzr/mouselb.ogg", "sfx/qzr/gasengstart.ogg",
    "sfx/qzr/gasengstop.ogg", "sfx/qzr/bonewah.ogg", "sfx/qzr/fanfare.ogg", "sfx/qzr/fanfar1.ogg",
    "sfx/qzr/mazemaniaB.ogg", "sfx/qzr/hb12.ogg", "sfx/qzr/dragnet.ogg", "sfx/qzr/coinbnce.ogg",
    "sfx/qzr/clickXP.ogg", "sfx/qzr/skid.ogg", "sfx/qzr/recordscratch.ogg", "sfx/qzr/crack.ogg",
    "sfx/qzr/carhorn.ogg",
    // The police siren of systems 8 and 9, the whistle of system 10 and the
    // fanfare at the end of the last system.
    "sfx/qzr/siren.ogg", "sfx/qzr/whistle.ogg", "sfx/qzr/victory.ogg",
};

const char* const MUSIC[] = {"sfx/music/justtofunk.ogg", "sfx/music/shortage.ogg", "sfx/music/lillychip8.ogg"};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;  // top row first
    const uint8_t* at(int x, int y) const { return &bgra[(size_t(y) * width + x) * 4]; }
};

class DataArchive : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(ARCHIVE) && !std::filesystem::exists(DATA_STAMP))
            GTEST_SKIP() << "this build tree is configured without the game's data";
        ASSERT_TRUE(std::filesystem::exists(ARCHIVE)) << ARCHIVE << " was not built (target data)";
        files.useWad(ARCHIVE);
        scratch = testsupport::scratchFolder("data-archive").string();
    }
    void TearDown() override {
        if (!scratch.empty()) std::filesystem::remove_all(scratch);
    }

    std::vector<uint8_t> read(const std::string& name) {
        std::int32_t size = 0;
        std::unique_ptr<FileHandle> h = files.open(name, &size);
        std::vector<uint8_t> bytes(size_t(std::max(0, size)));
        std::int32_t got = bytes.empty() ? 0 : h->read(bytes.data(), size);
        EXPECT_EQ(got, size) << name;
        return bytes;
    }

    Image tga(const std::string& name) {
        std::vector<uint8_t> b = read(name);
        Image img;
        if (b.size() < 18) {
            ADD_FAILURE() << name << " is too short for a TGA header";
            return img;
        }
        EXPECT_EQ(b[2], 2) << name << " must be uncompressed true colour";
        EXPECT_EQ(b[16], 32) << name << " must have 32 bits per pixel";
        EXPECT_EQ(b[17] & 0x20, 0) << name << " must have its origin at the bottom left";
        img.width = b[12] | b[13] << 8;
        img.height = b[14] | b[15] << 8;
        size_t bytes = size_t(img.width) * img.height * 4;
        if (b.size() < 18 + bytes) {
            ADD_FAILURE() << name << " holds fewer pixels than its header says";
            img.width = img.height = 0;
            return img;
        }
        img.bgra.resize(bytes);
        for (int row = 0; row < img.height; ++row)
            std::memcpy(&img.bgra[size_t(row) * img.width * 4], &b[18 + size_t(img.height - 1 - row) * img.width * 4],
                        size_t(img.width) * 4);
        return img;
    }

    struct Skin {
        int left, top, width, height;
    };

    // The skins of a texture as the engine reads them: its side file through
    // the engine's ini reader, or the whole image without one.
    std::vector<Skin> skins(const std::string& name, const Image& img) {
        std::vector<Skin> result;
        if (!files.exists(name + ".ini")) {
            result.push_back({0, 0, img.width, img.height});
            return result;
        }
        std::vector<uint8_t> text = read(name + ".ini");
        std::string copy = scratch + "/side.ini";
        std::ofstream(copy, std::ios::binary).write(reinterpret_cast<const char*>(text.data()), std::streamsize(text.size()));
        MemoryIniFile ini(copy);
        for (size_t i = 0; i < ini.sections.size(); ++i) {
            std::string section = "Skin " + std::to_string(i);
            for (const char* key : {"left", "top", "width", "height"})
                if (!ini.hasKey(section, key)) {
                    ADD_FAILURE() << name << ".ini: [" << section << "] lacks " << key;
                    return result;
                }
            result.push_back({ini.getInt(section, "left"), ini.getInt(section, "top"), ini.getInt(section, "width"),
                              ini.getInt(section, "height")});
        }
        return result;
    }

    FileManager files;
    std::string scratch;
};

TEST_F(DataArchive, HoldsEveryTextureWithSkinsInsideTheImage) {
    for (const TextureCase& t : TEXTURES) {
        SCOPED_TRACE(t.file);
        ASSERT_TRUE(files.exists(t.file));
        Image img = tga(t.file);
        std::vector<Skin> list = skins(t.file, img);
        EXPECT_GE(int(list.size()), t.minFrames);
        for (size_t i = 0; i < list.size(); ++i) {
            const Skin& s = list[i];
            EXPECT_TRUE(s.left >= 0 && s.top >= 0 && s.width > 0 && s.height > 0 && s.left + s.width <= img.width &&
                        s.top + s.height <= img.height)
                << "skin " << i << " (" << s.left << ", " << s.top << ", " << s.width << " x " << s.height
                << ") outside the " << img.width << " x " << img.height << " image";
        }
    }
    for (const char* j : JPEGS) {
        SCOPED_TRACE(j);
        std::vector<uint8_t> b = read(j);
        ASSERT_GE(b.size(), 4u);
        EXPECT_TRUE(b[0] == 0xFF && b[1] == 0xD8) << "not a JPEG";
    }
}

// The graphics auto-configuration reads exact texels of these frames.
TEST_F(DataArchive, AutoConfigurationImageHasTheTestTexels) {
    Image img = tga("gfx/system/autoconfigure.tga");
    std::vector<Skin> list = skins("gfx/system/autoconfigure.tga", img);
    ASSERT_GE(list.size(), 4u);
    auto texel = [&](int frame, int x, int y) { return img.at(list[frame].left + x, list[frame].top + y); };
    const Skin& probe = list[0];
    for (int y = 0; y < probe.height; ++y)
        for (int x = 0; x < probe.width; ++x) {
            const uint8_t* p = texel(0, x, y);
            bool bright = x == 3 && y == 3;
            EXPECT_EQ(p[3], 255) << "frame 0 must be opaque at " << x << "," << y;
            EXPECT_EQ(p[2], bright ? 255 : 0) << "frame 0 at " << x << "," << y;
        }
    struct Solid {
        int frame;
        uint8_t b, g, r;
    };
    for (Solid s : {Solid{1, 0, 0, 255}, Solid{3, 255, 0, 0}}) {
        for (int y = 0; y < list[s.frame].height; ++y)
            for (int x = 0; x < list[s.frame].width; ++x) {
                const uint8_t* p = texel(s.frame, x, y);
                ASSERT_TRUE(p[0] == s.b && p[1] == s.g && p[2] == s.r && p[3] == 255)
                    << "frame " << s.frame << " at " << x << "," << y;
            }
    }
}

// Straight-alpha BGRA turned into premultiplied values, so that the colour
// of nearly transparent texels does not count.
int premultiplied(const uint8_t* p, int channel) { return channel == 3 ? p[3] : p[channel] * p[3] / 255; }

// Menu screens stack their items 40 units apart, and a menu frame keeps its
// pixel height on screen: a taller frame reaches into its neighbour, where a
// click lands on both. Items draw frames 0 (normal) and 1 (highlight, laid
// over the normal one) or 3 (disabled, in place of the normal one), stretched between 25-pixel end caps down to the
// toggles' 50 units; a caption panel draws frame 0 of the button texture
// with 16-pixel borders all round; a theme needs three frames.
TEST_F(DataArchive, MenuFramesFitTheMenuSpacingAndStretchCleanly) {
    constexpr int MENU_SPACING = 40;
    constexpr int END_CAP = 25;
    constexpr int PANEL_BORDER = 16;
    struct WidgetCase {
        const char* file;
        bool panelSource;
    };
    for (WidgetCase w : {WidgetCase{"gfx/gui/game/editbox.tga", false}, WidgetCase{"gfx/gui/game/button.tga", true}}) {
        SCOPED_TRACE(w.file);
        Image img = tga(w.file);
        std::vector<Skin> list = skins(w.file, img);
        ASSERT_GE(list.size(), 3u);
        EXPECT_EQ(list[1].width, list[0].width) << "the highlight frame must cover the normal frame exactly";
        EXPECT_EQ(list[1].height, list[0].height) << "the highlight frame must cover the normal frame exactly";
        for (size_t i = 0; i < list.size(); ++i) {
            const Skin& s = list[i];
            SCOPED_TRACE("frame " + std::to_string(i));
            EXPECT_LE(s.height, MENU_SPACING);
            EXPECT_GE(s.width, 2 * END_CAP);
            if (w.panelSource && i == 0) {
                EXPECT_GT(s.height, 2 * PANEL_BORDER);
            }
            // The stretched middle repeats one column: the rounded ends must
            // lie wholly inside the end caps.
            int worst = 0;
            for (int x = END_CAP; x < s.width - END_CAP; ++x)
                for (int y = 0; y < s.height; ++y)
                    for (int c = 0; c < 4; ++c)
                        worst = std::max(worst, std::abs(premultiplied(img.at(s.left + x, s.top + y), c) -
                                                         premultiplied(img.at(s.left + END_CAP, s.top + y), c)));
            EXPECT_LE(worst, 2) << "the middle between the end caps is not the same in every column";
        }
    }
}

// Chains whose frame the game picks from a heading: frame k of n headings
// points k/n of a turn clockwise from up, so a quarter turn of frame 0 must
// give frame n/4 (the intro shows frame 24 of the 32 crystals as a shot
// flying left). Chains of several frames per heading keep them together.
TEST_F(DataArchive, HeadingChainsTurnClockwiseFromUp) {
    struct HeadingCase {
        const char* file;
        int headings;
        int framesPerHeading;
        int sets;  // fade stages of whole turns
    };
    const HeadingCase chains[] = {
        {"gfx/qzr/crystal2.tga", 32, 1, 1},     {"gfx/qzr/crystal-double.tga", 16, 1, 1},
        {"gfx/qzr/fighter360.tga", 32, 1, 1},   {"gfx/qzr/vorlack-attack.tga", 32, 8, 1},
        {"gfx/qzr/missile.tga", 32, 1, 1},      {"gfx/qzr/zigzag-purple.tga", 16, 1, 1},
        {"gfx/qzr/vorlackLegB.tga", 16, 1, 1},  {"gfx/qzr/sparc.tga", 32, 1, 4},
    };
    for (const HeadingCase& h : chains) {
        SCOPED_TRACE(h.file);
        Image img = tga(h.file);
        std::vector<Skin> list = skins(h.file, img);
        ASSERT_EQ(int(list.size()), h.headings * h.framesPerHeading * h.sets);
        const Skin& up = list[0];
        ASSERT_EQ(up.width, up.height) << "a turned frame must be square";
        const int n = up.width;
        // Where texel (i, j) of frame 0 lands after q quarter turns clockwise.
        auto source = [n](int q, int i, int j) {
            switch (q) {
            case 1: return std::pair{j, n - 1 - i};
            case 2: return std::pair{n - 1 - i, n - 1 - j};
            default: return std::pair{n - 1 - j, i};
            }
        };
        for (int q = 1; q <= 3; ++q) {
            const Skin& turned = list[size_t(q * h.headings / 4 * h.framesPerHeading)];
            ASSERT_EQ(turned.width, n);
            ASSERT_EQ(turned.height, n);
            long difference = 0, ink = 0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    auto [si, sj] = source(q, i, j);
                    const uint8_t* a = img.at(turned.left + i, turned.top + j);
                    const uint8_t* b = img.at(up.left + si, up.top + sj);
                    ink += b[3];
                    for (int c = 0; c < 4; ++c) difference += std::abs(premultiplied(a, c) - premultiplied(b, c));
                }
            ASSERT_GT(ink, 0) << "frame 0 is blank";
            EXPECT_LT(double(difference) / (n * n * 4), 2.0) << q << " quarter turn(s) clockwise of frame 0 is not frame "
                                                             << q * h.headings / 4 * h.framesPerHeading;
        }
    }
}

// A score popup is drawn centred on its place; its name starts 38 pixels to
// one side and its points end 66 pixels to the other, on the row just below
// the centre. The plates (HUD frames 1 to 5) must hold that whole span and
// fit the popup column, which steps 20 pixels.
TEST_F(DataArchive, ScorePopupPlatesHoldTheirTexts) {
    constexpr int TEXT_REACH = 66;
    constexpr int COLUMN_STEP = 20;
    Image img = tga("gfx/qzr/hud.tga");
    std::vector<Skin> list = skins("gfx/qzr/hud.tga", img);
    ASSERT_GE(list.size(), 6u);
    for (size_t i = 1; i <= 5; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Skin& s = list[i];
        EXPECT_LE(s.height, COLUMN_STEP);
        ASSERT_GT(s.width / 2, TEXT_REACH);
        const int centre = s.left + s.width / 2, row = s.top + s.height / 2;
        for (int x = centre - TEXT_REACH; x <= centre + TEXT_REACH; ++x)
            EXPECT_EQ(img.at(x, row)[3] > 128, true) << "no plate behind the text at " << x - centre;
    }
}

// The eight vorlack colours share one wing-beat oscillator range, set from
// the first colour's chain, so every colour needs the same frames in the
// same places; every flapping chain needs two frames or more.
TEST_F(DataArchive, VorlackColoursShareOneLayoutAndFlappingChainsHaveFrames) {
    const char* const colours[] = {"red", "orange", "yellow", "green", "cyan", "blue", "purple", "pink"};
    const std::string first = std::string("gfx/qzr/vorlack-") + colours[0] + ".tga";
    Image reference = tga(first);
    std::vector<Skin> layout = skins(first, reference);
    ASSERT_GE(layout.size(), 2u);
    for (const char* colour : colours) {
        std::string file = std::string("gfx/qzr/vorlack-") + colour + ".tga";
        SCOPED_TRACE(file);
        Image img = tga(file);
        std::vector<Skin> list = skins(file, img);
        ASSERT_EQ(list.size(), layout.size());
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_TRUE(list[i].left == layout[i].left && list[i].top == layout[i].top &&
                        list[i].width == layout[i].width && list[i].height == layout[i].height)
                << "frame " << i;
    }
    for (const char* file : {"gfx/qzr/vorlack-sarge.tga", "gfx/qzr/vorlack-boss.tga", "gfx/qzr/umbrella.tga",
                             "gfx/qzr/cutscene_police.tga"}) {
        SCOPED_TRACE(file);
        Image img = tga(file);
        EXPECT_GE(skins(file, img).size(), 2u);
    }
}

// The colour a frame mostly shows, by hue, over its opaque pixels that are
// neither the dark outline nor shadow; pale and grey pixels count as grey.
enum class Hue { Grey, Red, Orange, Yellow, Green, Cyan, Blue, Purple };

const char* hueName(Hue h) {
    static const char* const names[] = {"grey", "red", "orange", "yellow", "green", "cyan", "blue", "purple"};
    return names[int(h)];
}

Hue hueOf(const uint8_t* bgra) {
    double b = bgra[0] / 255.0, g = bgra[1] / 255.0, r = bgra[2] / 255.0;
    double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    if (hi - lo < 0.2 * hi) return Hue::Grey;
    double h = hi == r ? 60 * std::fmod((g - b) / (hi - lo) + 6, 6.0) : hi == g ? 60 * ((b - r) / (hi - lo) + 2)
                                                                              : 60 * ((r - g) / (hi - lo) + 4);
    constexpr struct {
        double below;
        Hue hue;
    } RANGES[] = {{20, Hue::Red}, {40, Hue::Orange}, {70, Hue::Yellow}, {165, Hue::Green},
                  {200, Hue::Cyan}, {260, Hue::Blue}, {330, Hue::Purple}, {361, Hue::Red}};
    for (const auto& range : RANGES)
        if (h < range.below) return range.hue;
    return Hue::Red;
}

struct HueShares {
    std::map<Hue, int> counts;
    int total = 0;
    Hue dominant() const {
        return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    }
    double share(Hue h) const { return counts.count(h) ? double(counts.at(h)) / total : 0.0; }
};

HueShares huesOf(const Image& img, int left, int top, int width, int height) {
    HueShares shares;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            const uint8_t* p = img.at(x, y);
            if (p[3] < 200 || std::max({p[0], p[1], p[2]}) < 77) continue;
            ++shares.counts[hueOf(p)];
            ++shares.total;
        }
    return shares;
}

// Frame i of the planets is the body of system i, outermost first, as the
// map and the intro place them: the intro's pan stops at frame 7, the home
// planet, and frame 10 is the sun. The map aims below each frame's height,
// so a swapped frame would show one system's name over another's picture.
TEST_F(DataArchive, PlanetFramesShowEachSystemsBodyOutermostFirst) {
    struct PlanetCase {
        const char* name;
        Hue hue;
        bool ringed;
    };
    const PlanetCase planets[11] = {
        {"pluto", Hue::Grey, false},   {"neptune", Hue::Blue, false},   {"uranus", Hue::Cyan, false},
        {"saturn", Hue::Yellow, true}, {"jupiter", Hue::Orange, false}, {"the asteroid belt", Hue::Grey, false},
        {"mars", Hue::Red, false},     {"earth", Hue::Blue, false},     {"venus", Hue::Yellow, false},
        {"mercury", Hue::Grey, false}, {"the sun", Hue::Yellow, false},
    };
    const std::string file = "gfx/qzr/planet.tga";
    Image img = tga(file);
    std::vector<Skin> list = skins(file, img);
    ASSERT_EQ(list.size(), 11u);
    for (size_t i = 0; i < list.size(); ++i) {
        const Skin& s = list[i];
        SCOPED_TRACE("frame " + std::to_string(i) + ", " + planets[i].name);
        HueShares hues = huesOf(img, s.left, s.top, s.width, s.height);
        ASSERT_GT(hues.total, 0);
        EXPECT_STREQ(hueName(hues.dominant()), hueName(planets[i].hue));
        EXPECT_EQ(s.width > s.height, planets[i].ringed) << s.width << " x " << s.height;
    }
    EXPECT_GE(huesOf(img, list[7].left, list[7].top, list[7].width, list[7].height).share(Hue::Green), 0.1)
        << "the home planet shows no land";
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_GT(list[10].height, list[i].height) << "the sun is the largest body; frame " << i;
        if (i != 4) {
            EXPECT_GT(list[4].height, list[i].height) << "jupiter is the largest planet; frame " << i;
        }
        for (size_t small : {size_t(0), size_t(9)})
            EXPECT_LE(list[small].height, list[i].height) << "pluto and mercury are the smallest; frame " << i;
    }
}

// The first player's fighter has one hull colour in play (the load list
// binds "fighter-2.tga" to the first player), turning in the scenes and seen
// from the side on the map and in the intro; the second player's differs.
TEST_F(DataArchive, TheFirstPlayersFighterHasOneColourInPlayAndInTheScenes) {
    auto hueOfFrame = [this](const std::string& file, size_t frame) {
        Image img = tga(file);
        std::vector<Skin> list = skins(file, img);
        EXPECT_GT(list.size(), frame) << file;
        if (list.size() <= frame) return Hue::Grey;
        const Skin& s = list[frame];
        return huesOf(img, s.left, s.top, s.width, s.height).dominant();
    };
    const Hue firstPlayer = hueOfFrame("gfx/qzr/fighter-2.tga", 4);
    EXPECT_STRNE(hueName(firstPlayer), hueName(Hue::Grey));
    const struct {
        const char* file;
        size_t frame;
    } scenes[] = {{"gfx/qzr/fighter360.tga", 0}, {"gfx/qzr/fighter-sideview.tga", 0}, {"gfx/qzr/fighter-sideview.tga", 1}};
    for (const auto& scene : scenes)
        EXPECT_STREQ(hueName(hueOfFrame(scene.file, scene.frame)), hueName(firstPlayer))
            << scene.file << " frame " << scene.frame;
    EXPECT_STRNE(hueName(hueOfFrame("gfx/qzr/fighter.tga", 4)), hueName(firstPlayer)) << "the second player's fighter";
}

// The window loads its icon from beside the program before the archive is
// mounted: a 32-bit BMP whose fourth byte is alpha, named in the masks of a
// version 4 header, square, with a shaped (partly transparent) outline.
TEST_F(DataArchive, WindowIconIsAnAlphaBmpBesideTheProgram) {
    const std::string file = std::string(TOV_BIN_DIR) + "/Tovmira-icon.bmp";
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in.good()) << file;
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(b.size(), 122u);
    auto u16 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    EXPECT_TRUE(b[0] == 'B' && b[1] == 'M');
    EXPECT_EQ(u32(2), b.size());
    EXPECT_EQ(u32(14), 108u) << "version 4 info header";
    const int32_t width = int32_t(u32(18)), height = int32_t(u32(22));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64) << "square, bottom row first";
    EXPECT_EQ(u16(26), 1u);
    EXPECT_EQ(u16(28), 32u);
    EXPECT_EQ(u32(30), 3u) << "channel masks given";
    EXPECT_EQ(u32(54), 0x00ff0000u);
    EXPECT_EQ(u32(58), 0x0000ff00u);
    EXPECT_EQ(u32(62), 0x000000ffu);
    EXPECT_EQ(u32(66), 0xff000000u);
    const size_t offset = u32(10);
    ASSERT_EQ(offset + size_t(width) * size_t(height) * 4, b.size());
    auto alpha = [&](int x, int y) { return b[offset + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4 + 3]; };
    for (auto [x, y] : {std::pair{0, 0}, std::pair{width - 1, 0}, std::pair{0, height - 1}, std::pair{width - 1, height - 1}})
        EXPECT_EQ(alpha(x, y), 0) << "corner " << x << "," << y;
    EXPECT_EQ(alpha(width / 2, height / 2), 255);
    EXPECT_FALSE(files.exists("Tovmira-icon.bmp")) << "the icon is not part of the archive";
}

// Texts are UTF-8 in the language files with \\ and \xHH escapes; the
// game's strings are their cp1252 bytes.
std::set<int> textSymbols(const std::string& file) {
    std::set<int> symbols;
    std::ifstream in(file, std::ios::binary);
    EXPECT_TRUE(in.good()) << file;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        std::string text = line.substr(eq + 1);
        for (size_t i = 0; i < text.size();) {
            uint8_t c = uint8_t(text[i]);
            if (c == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
                symbols.insert('\\');
                i += 2;
            } else if (c == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
                symbols.insert(std::stoi(text.substr(i + 2, 2), nullptr, 16));
                i += 4;
            } else if (c < 0x80) {
                symbols.insert(c);
                ++i;
            } else {
                int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
                uint32_t cp = c & (0x3F >> extra);
                for (int k = 1; k <= extra && i + k < text.size(); ++k) cp = (cp << 6) | (uint8_t(text[i + k]) & 0x3F);
                i += size_t(extra) + 1;
                static const uint16_t high[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
                                                  0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
                int byte = cp >= 0xA0 && cp < 0x100 ? int(cp) : -1;
                for (int k = 0; k < 32 && byte < 0; ++k)
                    if (high[k] && high[k] == cp) byte = 0x80 + k;
                EXPECT_GE(byte, 0) << file << ": U+" << std::hex << cp << " is not in code page 1252";
                if (byte >= 0) symbols.insert(byte);
            }
        }
    }
    return symbols;
}

TEST_F(DataArchive, FontsHoldAVisibleGlyphForEveryCharacterOfTheTexts) {
    std::set<int> needed;
    std::string langDir = std::string(TOV_TESTS_DIR) + "/../assets/lang";
    if (std::filesystem::is_directory(langDir)) {
        for (const auto& entry : std::filesystem::directory_iterator(langDir))
            if (entry.path().extension() == ".txt") {
                std::set<int> s = textSymbols(entry.path().string());
                needed.insert(s.begin(), s.end());
            }
    } else {
        for (int c = 33; c < 256; ++c)
            if (std::isalpha(c) || c >= 0xC0) needed.insert(c);
    }
    // What the engine composes accented letters from.
    for (int c : {96, 136, 152, 168, 176, 180, 184, 127}) needed.insert(c);
    for (int c = 'A'; c <= 'Z'; ++c) needed.insert(c);
    for (int c = 'a'; c <= 'z'; ++c) needed.insert(c);
    needed.erase(32);  // the space never has a glyph
    needed.erase(30);  // the colour marker is not drawn

    struct FontCase {
        std::vector<const char*> textures;
    };
    const FontCase fonts[] = {{{"gfx/font/font-small.tga"}}, {{"gfx/font/font-medium.tga"}},
                              {{"gfx/font/font-large-1.tga", "gfx/font/font-large-2.tga"}}};
    for (const FontCase& font : fonts) {
        SCOPED_TRACE(font.textures[0]);
        // Symbol n is skin n counted across the font's textures in order.
        std::vector<std::pair<Image, Skin>> glyphs;
        for (const char* t : font.textures) {
            Image img = tga(t);
            EXPECT_LE(img.width, 256);
            EXPECT_LE(img.height, 256);
            for (const Skin& s : skins(t, img)) glyphs.push_back({img, s});
        }
        for (int c : needed) {
            if (c >= int(glyphs.size())) {
                ADD_FAILURE() << "no glyph for symbol " << c;
                continue;
            }
            const auto& [img, s] = glyphs[size_t(c)];
            bool inked = false;
            for (int y = 0; y < s.height && !inked; ++y)
                for (int x = 0; x < s.width && !inked; ++x) inked = img.at(s.left + x, s.top + y)[3] > 64;
            EXPECT_TRUE(inked) << "the glyph of symbol " << c << " is blank";
        }
    }
    // The tiny font starts at '!' and holds every printable cp1252 byte.
    Image tiny = tga("gfx/font/font-tiny.tga");
    EXPECT_LE(tiny.width, 256);
    EXPECT_LE(tiny.height, 256);
    EXPECT_EQ(skins("gfx/font/font-tiny.tga", tiny).size(), size_t(256 - 33));
}

// The mono samples as the mixer gets them; empty when the file does not decode.
std::vector<float> decodeMono(const std::vector<uint8_t>& bytes) {
    OggDecoder decoder;
    std::vector<float> pcm;
    if (!decoder.open(bytes.data(), bytes.size()) || decoder.channels() != 1 || !decoder.decodeAll(pcm)) return {};
    return pcm;
}

struct Decoded {
    int channels = 0;
    long rate = 0;
    double seconds = 0;
    float peak = 0;
};

// Decoded with the program's own decoder, the one the mixer plays through.
Decoded decode(const std::vector<uint8_t>& bytes) {
    Decoded d;
    OggDecoder decoder;
    if (!decoder.open(bytes.data(), bytes.size()))
        return d;
    d.channels = decoder.channels();
    d.rate = decoder.rate();
    std::vector<float> pcm;
    if (!decoder.decodeAll(pcm))
        return Decoded{};
    for (float v : pcm)
        d.peak = std::max(d.peak, std::fabs(v));
    d.seconds = double(pcm.size() / size_t(d.channels)) / double(d.rate);
    return d;
}

TEST_F(DataArchive, EverySoundDecodesAudibleWithoutClipping) {
    std::vector<const char*> all(std::begin(SOUNDS), std::end(SOUNDS));
    all.insert(all.end(), std::begin(MUSIC), std::end(MUSIC));
    for (const char* name : all) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(files.exists(name));
        Decoded d = decode(read(name));
        ASSERT_GT(d.channels, 0) << "does not decode";
        EXPECT_GT(d.peak, 0.1f) << "nearly silent";
        EXPECT_LT(d.peak, 0.99f) << "clips";
        EXPECT_GT(d.seconds, 0.02);
    }
}

TEST_F(DataArchive, MusicTracksLastAtLeastFortySeconds) {
    for (const char* name : MUSIC) {
        SCOPED_TRACE(name);
        Decoded d = decode(read(name));
        EXPECT_GE(d.seconds, 40.0);
    }
}

// Sounds that play in a loop (the saucer's engine hum and the police siren)
// must join their end to their start without a click. A click is a kink in
// the wave: across the seam the change of slope (the second difference of
// the samples) must stay within what the sound has inside.
TEST_F(DataArchive, LoopingSoundsJoinWithoutAClick) {
    for (const char* name : {"sfx/qzr/hb12.ogg", "sfx/qzr/siren.ogg"}) {
        SCOPED_TRACE(name);
        std::vector<float> pcm = decodeMono(read(name));
        ASSERT_GT(pcm.size(), 1000u) << "does not decode as mono";
        const size_t n = pcm.size();
        auto kink = [&](size_t i) { return std::fabs(pcm[(i + 1) % n] - 2 * pcm[i % n] + pcm[(i + n - 1) % n]); };
        float inside = 0;
        for (size_t i = 1; i + 1 < n; ++i) inside = std::max(inside, kink(i));
        float seam = std::max(kink(n - 1), kink(0));
        EXPECT_LE(seam, inside) << "the seam bends the wave by " << seam << ", the sound itself by at most " << inside;
    }
}

std::map<std::string, std::vector<char>> filesBelow(const std::filesystem::path& root) {
    std::map<std::string, std::vector<char>> result;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            result[std::filesystem::relative(entry.path(), root).generic_string()] =
                std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    return result;
}

// The generator runs its jobs on many threads; a second run from the same
// sources must still give the same bytes, file for file.
TEST_F(DataArchive, GeneratorRepeatsItsOutputByteForByte) {
    std::filesystem::path built = std::filesystem::path(TOV_BIN_DIR) / ".." / "data-root";
    std::filesystem::path tool = std::filesystem::path(TOV_BIN_DIR) / ".." / "tools" / "assetgen" / "assetgen";
    ASSERT_TRUE(std::filesystem::exists(tool));
    std::string again = scratch + "/again";
    // The theme icons at the sizes the build drew them.
    std::filesystem::path builtIcons = std::filesystem::path(TOV_BIN_DIR) / ".." / "icons";
    std::string sizes;
    for (const auto& entry : std::filesystem::directory_iterator(builtIcons / "hicolor")) {
        const std::string folder = entry.path().filename().string();
        if (folder != "scalable")
            sizes += " " + folder.substr(0, folder.find('x'));
    }
    ASSERT_FALSE(sizes.empty()) << "no theme icons in " << builtIcons;
    std::string command = "'" + tool.string() + "' '" + std::string(TOV_TESTS_DIR) + "/../assets' '" + again + "' '" +
                          scratch + "/sheet.png' '" + scratch + "/icon.bmp' '" + scratch + "/icons' tovmira" + sizes +
                          " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto readAll = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE(readAll(std::string(TOV_BIN_DIR) + "/Tovmira-icon.bmp") == readAll(scratch + "/icon.bmp"))
        << "the icon differs between runs";
    for (const auto& [from, to] : {std::pair{built, std::filesystem::path(again)},
                                   std::pair{builtIcons, std::filesystem::path(scratch) / "icons"}}) {
        auto first = filesBelow(from), second = filesBelow(to);
        ASSERT_EQ(first.size(), second.size()) << from;
        for (const auto& [name, bytes] : first) {
            auto other = second.find(name);
            ASSERT_NE(other, second.end()) << name << " missing from the second run";
            EXPECT_TRUE(bytes == other->second) << name << " differs between runs";
        }
    }
}

}  // namespace
