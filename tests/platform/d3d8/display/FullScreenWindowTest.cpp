// Full screen on a desktop without a window manager (the test display has
// none): the window must really cover the display, as the X server reports
// it, not only in the window layer's own bookkeeping, or the picture is drawn
// for a size the window does not have.
#include "platform/d3d8/D3D8.h"
#include "platform/win32/WinWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// The window's geometry as the X server has it (xwininfo, from x11-utils).
std::map<std::string, int> serverGeometry(const char* title) {
    std::map<std::string, int> values;
    std::string command = std::string("xwininfo -name '") + title + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return values;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        for (const char* key : {"Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"}) {
            const char* at = std::strstr(line, key);
            if (at && at[std::strlen(key)] == ':')
                values[key] = std::atoi(at + std::strlen(key) + 1);
        }
    }
    pclose(pipe);
    return values;
}

TEST(FullScreenWindow, CoversTheDisplayAndReturnsToItsWindowedSize) {
    const char* title = "full screen test";
    HWND window = createMainWindow(title, 640, 480);
    ASSERT_NE(window, nullptr) << getWindowError();
    ShowWindow(window, SW_SHOWNORMAL);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DDISPLAYMODE desktop{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop), D3D_OK);

    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = desktop.Width;
    pp.BackBufferHeight = desktop.Height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = FALSE;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                &device),
              D3D_OK);
    for (int i = 0; i < 10; ++i) {
        pumpWindowEvents();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    auto full = serverGeometry(title);
    ASSERT_FALSE(full.empty()) << "xwininfo found no window";
    EXPECT_EQ(full["Absolute upper-left X"], 0);
    EXPECT_EQ(full["Absolute upper-left Y"], 0);
    EXPECT_EQ(full["Width"], static_cast<int>(desktop.Width));
    EXPECT_EQ(full["Height"], static_cast<int>(desktop.Height));

    pp.Windowed = TRUE;
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
    SetWindowPos(window, nullptr, 100, 100, 640, 480, 0);
    for (int i = 0; i < 10; ++i) {
        pumpWindowEvents();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    auto windowed = serverGeometry(title);
    EXPECT_EQ(windowed["Width"], 640);
    EXPECT_EQ(windowed["Height"], 480);

    device->Release();
    d3d->Release();
    destroyMainWindow(window);
}

} // namespace
