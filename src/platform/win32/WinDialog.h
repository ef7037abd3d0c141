#pragma once
// The message box of the fatal path. The box is shown only while the program
// has a display open (the SDL video subsystem is running on a real driver);
// otherwise, or when showing it fails, the caption and text go to standard
// error, so tools, tests and headless runs still see the message.
#include "platform/win32/WinTypes.h"

constexpr UINT MB_OK = 0x00000000u;
constexpr UINT MB_ICONERROR = 0x00000010u;
constexpr UINT MB_SETFOREGROUND = 0x00010000u;
constexpr int IDOK = 1;

// Opens the display (SDL's video subsystem, kept until the process ends) so
// that a program that has no window yet can still show its box: a start
// that is refused before its window exists. False when there is no display;
// the box's text then goes to standard error.
bool openDisplayForMessages();

// The box alone: shown (blocking until the user closes it) when a display is
// open and boxes are allowed; false otherwise, and nothing is printed.
bool showMessageBoxOnDisplay(const char* text, const char* caption, UINT type);

// Blocks until the user closes the box. The owner window is not used: the
// box is always a top-level window. Returns IDOK, or 0 when no box could be
// shown (the text then went to standard error).
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
