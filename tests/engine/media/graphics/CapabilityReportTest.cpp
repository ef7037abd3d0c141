// The capability report: which flag names land on a field's line and which
// on its "(unsupported)" line, read back from the log.
#include "FakeAdapter.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/graphics/QelGraphics.h"
#include "frontend/global/FrontEndPaths.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Drives the service's capability dump into a real log file and checks the text it leaves there.
// Reporter gives the service an adapter but no device, so the test can fill caps by hand and call
// the two dump methods directly. The dump runs in an inner block, so the service, the adapter and
// the engine are gone before the log is opened. The working directory, the environment variable
// and the global engine pointer are restored or cleared before the first check, so a failing check
// leaves none of them behind.
class Reporter : public QelGraphics {
public:
    explicit Reporter(IDirect3D8* adapter) : QelGraphics(NoDevice{}) { dxD3D = adapter; }
    // Runs before the base destructor, which therefore finds a null dxD3D and not the adapter, an
    // object on the test's stack.
    ~Reporter() override { dxD3D = nullptr; }
};

TEST(CapabilityReport, ListsSetFlagsAndThenTheUnsupportedOnes) {
    // The log lies in the data folder, <U3_APP_DATA_PATH>/2.90.
    fs::path dir = testsupport::scratchFolder("report");
    fs::path previous = fs::current_path();
    fs::current_path(dir);
    setenv("U3_APP_DATA_PATH", dir.c_str(), 1);
    {
        Qel engine{QelWithoutServices{}, frontEndApplication()};
        engine.pLogger = new Logger();
        // One mode and no identifier.
        FakeAdapter adapter({D3DDISPLAYMODE{800, 600, 75, D3DFMT_R5G6B5}});
        Reporter g(&adapter);
        g.caps.DeviceType = D3DDEVTYPE_REF;
        g.caps.DevCaps = D3DDEVCAPS_HWRASTERIZATION;
        g.caps.Caps2 = D3DCAPS2_CANCALIBRATEGAMMA | D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_FULLSCREENGAMMA |
                       D3DCAPS2_NO2DDURING3DSCENE;
        // Two kinds of value share this word: flag bits, and a texture coordinate count in the low
        // 16 bits. The 2 must therefore show up on the mask's own line and not among the flag
        // names.
        g.caps.FVFCaps = D3DFVFCAPS_PSIZE | 2;
        g.caps.MaxPointSize = 1.5f;
        g.caps.PixelShaderVersion = 0x101;
        g.dumpAdapterInfo();
        g.dumpCaps();
        // The logger goes before the file is read back. Its pointer is then nulled because g and
        // engine are destroyed later, at the end of the block.
        delete engine.pLogger;
        engine.pLogger = nullptr;
    }
    qel = nullptr;
    unsetenv("U3_APP_DATA_PATH");
    fs::current_path(previous);

    std::ifstream in(dir / "2.90" / "Tovmira.log");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto has = [&](const std::string& s) { return text.find(s) != std::string::npos; };
    EXPECT_TRUE(has("QelGraphics::dumpAdapterInfo(): Adapter information:"));
    EXPECT_TRUE(has("QelGraphics::dumpAdapterInfo(): DriverVersion (hex): Product(0x0000), Version(0x0000), "
                    "SubVersion(0x0000), Build(0x0000)"));
    EXPECT_TRUE(has("QelGraphics::dumpAdapterInfo(): DeviceIdentifier: 00000000-0000-0000-0000000000000000"));
    EXPECT_TRUE(has("QelGraphics::dumpCaps(): Supported adapter modes:"));
    EXPECT_TRUE(has("QelGraphics::dumpCaps():  800x600 D3DFMT_R5G6B5 @ 75 Hz."));
    EXPECT_TRUE(has("QelGraphics::dumpCaps(): \tDeviceType: D3DDEVTYPE_REF\r\n"));
    EXPECT_TRUE(has("QelGraphics::dumpCaps(): \tDevCaps: D3DDEVCAPS_HWRASTERIZATION\r\n"));
    EXPECT_TRUE(has("D3DDEVCAPS_DRAWPRIMTLVERTEX D3DDEVCAPS_EXECUTESYSTEMMEMORY D3DDEVCAPS_EXECUTEVIDEOMEMORY "
                    "D3DDEVCAPS_HWTRANSFORMANDLIGHT D3DDEVCAPS_NPATCHES"))
        << "the clear flags follow in table order, without the set one";
    std::size_t caps2 = text.find("\tCaps2: D3DCAPS2_CANCALIBRATEGAMMA D3DCAPS2_CANRENDERWINDOWED "
                                  "D3DCAPS2_FULLSCREENGAMMA D3DCAPS2_NO2DDURING3DSCENE\r\n");
    // Has to stop the test: with npos here the next search would also give npos, and adding 2
    // wraps round to 1, so the check after it would look at an unrelated line.
    ASSERT_NE(caps2, std::string::npos);
    std::size_t next = text.find("\r\n", caps2) + 2;
    EXPECT_NE(text.substr(next, text.find("\r\n", next) - next).find("PresentationIntervals:"), std::string::npos)
        << "every flag set: no unsupported line";
    EXPECT_TRUE(has("QelGraphics::dumpCaps(): \tCaps:\r\n"));
    EXPECT_TRUE(has("QelGraphics::dumpCaps(): \t(unsupported)  D3DCAPS_READ_SCANLINE\r\n"));
    EXPECT_TRUE(has("QelGraphics::dumpCaps(): \tFVFCaps: D3DFVFCAPS_PSIZE\r\n"));
    EXPECT_TRUE(has("QelGraphics::dumpCaps(): \tFVFCaps&D3DFVFCAPS_TEXCOORDCOUNTMASK: 2\r\n"));
    EXPECT_TRUE(has("QelGraphics::dumpCaps(): \tMaxPointSize: 1.500000\r\n"));
    EXPECT_TRUE(has("QelGraphics::dumpCaps(): \tPixelShaderVersion: 0x101\r\n"));
    // The name may not occur anywhere in the log, neither as a field nor on an unsupported line.
    EXPECT_FALSE(has("Caps3"));
}

} // namespace
