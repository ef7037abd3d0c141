#pragma once
// The hooks between the window and the engine: one engine frame per idle
// pass, the focus, typed characters and left clicks passed on, and the
// shutdown that deletes the global object and then the engine and opens the
// stored exit link afterwards. The engine and the global object are made on
// the first pass in which the main window is the foreground window. Main
// thread only.
#include "platform/win32/WinTypes.h"

namespace WMhooks {

// The window the engine is started on; set by the shell before the first pass.
void setMainWindow(HWND hWnd);
// One frame; false asks the shell to close the program.
bool doFrame();
void windowFocusLost();
void windowFocusGained();
void charInput(int character);
// Client coordinates of a left click.
void mouseDown(int x, int y);
// Nothing at all before the first frame made the global object.
void shutdown();

} // namespace WMhooks
