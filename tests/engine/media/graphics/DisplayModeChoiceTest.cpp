// The display-mode choice of the graphics service, against an adapter whose
// modes the test gives, and the pixel-format tables.
#include "FakeAdapter.h"

#include "engine/media/graphics/QelGraphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The service without a device, on a given desktop and work area.
class ModeChooser : public QelGraphics {
public:
    // Writes the inherited members directly, so the desktop size and the work area can be set
    // independently of the machine running the test. The adapter pointer is kept as given, so the
    // adapter must outlive the chooser.
    ModeChooser(FakeAdapter* adapter, int deskW, int deskH, RECT area) : QelGraphics(NoDevice{}) {
        dxD3D = adapter;
        desktopWidth = deskW;
        desktopHeight = deskH;
        desktopFormat = D3DFMT_X8R8G8B8;
        workArea = area;
    }
    // Clears the pointer before the base destructor runs, since the adapter belongs to the test
    // and can serve several choosers in turn.
    ~ModeChooser() override { dxD3D = nullptr; }
};

// The refresh rate is fixed at 60, so modes differ only in size and format.
D3DDISPLAYMODE mode(UINT w, UINT h, D3DFORMAT f = D3DFMT_X8R8G8B8) { return D3DDISPLAYMODE{w, h, 60, f}; }

// One row of a table: w and h are the size asked for, expectW and expectH the size that must come
// back. The area is given as left, top, right, bottom, so {0, 0, 1280, 994} is 1280 wide and 994
// high.
struct Choice {
    const char* name;
    int deskW, deskH;
    RECT area;
    bool bFullScreen;
    int w, h;
    int expectW, expectH;
};

// The requested width picks the starting entry and the requested height does not: 700 x 100 gives
// 640 x 480, although 480 is more than 100. From there smaller entries are tried until one fits
// the work area. With a height of 490, 480 plus the ten free pixels leaves nothing over, so 640 x
// 480 is refused and 512 x 384 is taken.
TEST(DisplayModeChoice, WindowedSizeComesFromTheTableWithinTheWorkArea) {
    const Choice cases[] = {
        {"700 wide starts at 640 x 480 and fits", 1280, 1024, {0, 0, 1280, 994}, false, 700, 100, 640, 480},
        {"narrower than every entry takes the first", 1280, 1024, {0, 0, 1280, 994}, false, 200, 900, 320, 240},
        {"desktop-wide entries must be strictly smaller than the work area", 1024, 768, {0, 0, 1024, 738}, false,
         1024, 768, 800, 600},
        {"the height keeps ten pixels free", 1280, 1024, {0, 0, 1280, 490}, false, 640, 480, 512, 384},
        {"wider than the desktop starts at the desktop entry", 1600, 1200, {0, 0, 1600, 1170}, false, 5000, 5000,
         1024, 768},
        {"a large desktop can give its own size", 1280, 1024, {0, 0, 1920, 1200}, false, 1280, 1024, 1280, 1024},
        {"the first entry is taken even when it does not fit", 1280, 1024, {0, 0, 300, 200}, false, 1024, 768, 320,
         240},
    };
    // Results such as 800 x 600 and 320 x 240 are not in this list, which shows that windowed
    // sizes do not depend on the adapter's modes.
    FakeAdapter adapter({mode(640, 480), mode(1280, 1024)});
    for (const Choice& c : cases) {
        SCOPED_TRACE(c.name);
        ModeChooser g(&adapter, c.deskW, c.deskH, c.area);
        D3DFORMAT format = D3DFMT_X8R8G8B8;
        // The call changes its arguments in place, so the row's values are copied first.
        bool bFull = c.bFullScreen;
        int w = c.w, h = c.h;
        g.calcClosestMatchParameters(format, bFull, w, h);
        EXPECT_FALSE(bFull);
        EXPECT_EQ(format, D3DFMT_X8R8G8B8) << "windowed takes the desktop format";
        EXPECT_EQ(w, c.expectW);
        EXPECT_EQ(h, c.expectH);
    }
}

// Here the size must come from the adapter's list, and equality counts as fitting. For 1024 x 599,
// the 800 x 600 mode is narrow enough but one line too high, so 640 x 480 is the answer. When
// nothing fits, as for 300 x 200, the result is larger than the request.
TEST(DisplayModeChoice, FullScreenTakesTheBestFitOrElseTheNarrowestMode) {
    const Choice cases[] = {
        {"1000 x 700 fits 800 x 600", 1024, 768, {0, 0, 1024, 738}, true, 1000, 700, 800, 600},
        {"an exact mode is taken", 1024, 768, {0, 0, 1024, 738}, true, 1024, 768, 1024, 768},
        {"nothing fits 300 x 200: the narrowest mode", 1024, 768, {0, 0, 1024, 738}, true, 300, 200, 640, 480},
        {"a mode must fit both ways", 1024, 768, {0, 0, 1024, 738}, true, 1024, 599, 640, 480},
    };
    // Listed out of order, with a mode of another format that fits too.
    FakeAdapter adapter({mode(800, 600), mode(1024, 768), mode(640, 480), mode(640, 400, D3DFMT_R5G6B5)});
    for (const Choice& c : cases) {
        SCOPED_TRACE(c.name);
        ModeChooser g(&adapter, c.deskW, c.deskH, c.area);
        D3DFORMAT format = D3DFMT_X8R8G8B8;
        bool bFull = c.bFullScreen;
        int w = c.w, h = c.h;
        g.calcClosestMatchParameters(format, bFull, w, h);
        EXPECT_TRUE(bFull);
        EXPECT_EQ(format, D3DFMT_X8R8G8B8);
        EXPECT_EQ(w, c.expectW);
        EXPECT_EQ(h, c.expectH);
    }
}

TEST(DisplayModeChoice, FullScreenFallsBackThroughTheFormatsThenToWindowed) {
    // Only 16-bit modes: the first candidate present is chosen.
    FakeAdapter sixteen({mode(640, 480, D3DFMT_X1R5G5B5), mode(800, 600, D3DFMT_R5G6B5)});
    // X1R5G5B5 comes first in the adapter's list, yet R5G6B5 is expected: the service's own order
    // of candidates decides, not the order of the modes.
    ModeChooser g(&sixteen, 1024, 768, RECT{0, 0, 1024, 738});
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    bool bFull = true;
    int w = 800, h = 600;
    g.calcClosestMatchParameters(format, bFull, w, h);
    EXPECT_TRUE(bFull);
    EXPECT_EQ(format, D3DFMT_R5G6B5);
    EXPECT_EQ(w, 800);

    // No mode in any candidate format: windowed in the desktop format.
    FakeAdapter palette({mode(640, 480, D3DFMT_P8)});
    ModeChooser h2(&palette, 1024, 768, RECT{0, 0, 1024, 738});
    // The first call overwrote all four values, so the request is set up afresh. Once full screen
    // is given up, the windowed rule applies: 1024 x 768 does not fit the 1024 x 738 work area,
    // which leaves 800 x 600.
    format = D3DFMT_X8R8G8B8;
    bFull = true;
    w = 1024, h = 768;
    h2.calcClosestMatchParameters(format, bFull, w, h);
    EXPECT_FALSE(bFull);
    EXPECT_EQ(format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

// The request is read from the service's members and the outcome is written back to them. For 700
// x 700 the 800 x 600 mode is too wide, so 640 x 480 is chosen.
TEST(DisplayModeChoice, PresentationParametersFollowTheChosenMode) {
    FakeAdapter adapter({mode(640, 480), mode(800, 600)});
    ModeChooser g(&adapter, 800, 600, RECT{0, 0, 800, 570});
    g.bFullScreen = true;
    g.bUseVSync = true;
    g.screenWidth = 700;
    g.screenHeight = 700;
    D3DPRESENT_PARAMETERS pp;
    g.getPresentParameters(&pp);
    EXPECT_EQ(g.screenWidth, 640) << "the members take the chosen values";
    EXPECT_EQ(pp.BackBufferWidth, 640u);
    EXPECT_EQ(pp.BackBufferHeight, 480u);
    EXPECT_EQ(pp.Windowed, FALSE);
    EXPECT_EQ(pp.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(pp.BackBufferCount, 1u);
    EXPECT_EQ(pp.EnableAutoDepthStencil, FALSE);
    EXPECT_EQ(g.backBufferBits, 32);

    g.bUseVSync = false;
    // The members now hold 640 x 480 from the first call, which is an exact mode, so only the
    // interval is expected to differ.
    g.getPresentParameters(&pp);
    EXPECT_EQ(pp.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);

    g.bFullScreen = false;
    g.bUseVSync = true;
    g.getPresentParameters(&pp);
    EXPECT_EQ(pp.Windowed, TRUE);
    EXPECT_EQ(pp.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT) << "vertical sync is full screen only";
}

// The mask covers the colour bits without alpha or unused bits: X1R5G5B5 has 15 of them, hence
// 0x7FFF, and A8R3G3B2 has 8, hence 0xFF. Zero means that the table gives no value: R8G8B8 has
// neither bits nor mask, while A2B10G10R10 has 32 bits but no mask.
TEST(FormatTables, NamesBitsAndColourMasks) {
    struct Row {
        D3DFORMAT format;
        const char* name;
        int bits;
        std::uint32_t mask;
    } rows[] = {
        {D3DFMT_A8R8G8B8, "D3DFMT_A8R8G8B8", 32, 0xFFFFFF}, {D3DFMT_X8R8G8B8, "D3DFMT_X8R8G8B8", 32, 0xFFFFFF},
        {D3DFMT_R5G6B5, "D3DFMT_R5G6B5", 16, 0xFFFF},       {D3DFMT_X1R5G5B5, "D3DFMT_X1R5G5B5", 16, 0x7FFF},
        {D3DFMT_A1R5G5B5, "D3DFMT_A1R5G5B5", 16, 0x7FFF},   {D3DFMT_A4R4G4B4, "D3DFMT_A4R4G4B4", 16, 0xFFF},
        {D3DFMT_A8R3G3B2, "D3DFMT_A8R3G3B2", 16, 0xFF},     {D3DFMT_X4R4G4B4, "D3DFMT_X4R4G4B4", 16, 0xFFF},
        {D3DFMT_A2B10G10R10, "D3DFMT_A2B10G10R10", 32, 0},  {D3DFMT_R8G8B8, "D3DFMT_R8G8B8", 0, 0},
        {D3DFMT_DXT5, "D3DFMT_DXT5", 0, 0},                  {D3DFMT_UNKNOWN, "D3DFMT_UNKNOWN", 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(QelGraphics::D3DFORMAT2string(r.format), r.name);
        EXPECT_EQ(QelGraphics::D3DFORMAT2bits(r.format), r.bits);
        EXPECT_EQ(QelGraphics::D3DFORMAT2colormask(r.format), r.mask);
    }
    EXPECT_EQ(QelGraphics::D3DFORMAT2string(static_cast<D3DFORMAT>(100)), "D3DFMT_VERTEXDATA");
    // A value without a name is printed as a signed decimal number, so -5 stays -5 and does not
    // turn into a large unsigned one.
    EXPECT_EQ(QelGraphics::D3DFORMAT2string(static_cast<D3DFORMAT>(99)), "unknown(99)");
    EXPECT_EQ(QelGraphics::D3DFORMAT2string(static_cast<D3DFORMAT>(-5)), "unknown(-5)");
}

} // namespace
