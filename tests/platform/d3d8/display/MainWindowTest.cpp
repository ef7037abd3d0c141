// The main window that the drawing layer draws into: style, placement,
// client size, work area and foreground state as the graphics service and
// the shell use them.
#include "platform/win32/WinWindow.h"

#include <gtest/gtest.h>

namespace {

// Takes one window from hidden through minimized, restyled, placed and hidden again to destroyed,
// checking after each step what the Win32 calls report. Each step builds on the last: the style
// read here is the base for the popup style, and the placement read back is edited and set again.
TEST(MainWindow, TakesStyleAndPlacementAndIsForegroundOnceShown) {
    HWND w = createMainWindow("window test", 320, 240);
    ASSERT_NE(w, nullptr) << getWindowError();
    EXPECT_EQ(GetForegroundWindow(), nullptr) << "hidden until shown";
    ShowWindow(w, SW_SHOWMINIMIZED);
    EXPECT_EQ(GetForegroundWindow(), w);

    RECT area;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_GT(area.right - area.left, 0);
    EXPECT_GT(area.bottom - area.top, 0);
    EXPECT_FALSE(SystemParametersInfoA(0x1234, 0, &area, 0));

    DWORD style = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
    // WS_CAPTION is two bits, so the result is compared with the whole mask; a border alone would
    // already make it nonzero.
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    SetWindowLongA(w, GWL_STYLE, static_cast<LONG>((style & ~WS_CAPTION) | WS_POPUP));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)) & (WS_POPUP | WS_CAPTION), WS_POPUP);

    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    ASSERT_TRUE(GetWindowPlacement(w, &p));
    p.rcNormalPosition = RECT{40, 30, 40 + 400, 30 + 300};
    RECT adjusted = p.rcNormalPosition;
    AdjustWindowRect(&adjusted, WS_CAPTION | WS_SYSMENU, FALSE);
    EXPECT_EQ(adjusted.right - adjusted.left, 400) << "the frame lies outside the client area";
    p.showCmd = SW_SHOWNORMAL;
    ASSERT_TRUE(SetWindowPlacement(w, &p));
    // With both flags set the four zeros are ignored, so the 400 by 300 client size from the
    // placement must survive this call.
    SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    RECT client;
    ASSERT_TRUE(GetClientRect(w, &client));
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    EXPECT_TRUE(pumpWindowEvents());
    EXPECT_FALSE(isWindowKeyDown(0x43)) << "F9 is up";
    EXPECT_FALSE(isWindowKeyDown(0x99)) << "a key the window does not read";

    ShowWindow(w, SW_HIDE);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    destroyMainWindow(w);
    // Calls on a window that is gone fail quietly.
    EXPECT_FALSE(GetClientRect(w, &client));
    EXPECT_EQ(GetWindowLongA(w, GWL_STYLE), 0);
}

} // namespace
