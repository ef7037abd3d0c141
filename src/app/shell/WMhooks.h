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
// The connection to the display is gone, and with it the window and the
// drawing: the profiles, the record and the configuration are saved by
// their own saves, as the shutdown would, and the log says why the run
// ends. Nothing is deleted: no window, SDL or GL call can be made now.
void displayLost();

} // namespace WMhooks
