#pragma once
// Waiting in the shape of the Windows calls the frame pacer makes: auto-reset
// and manual-reset events with timed waits, the multimedia timer (one-shot
// and periodic events that set an event or call back on a timer thread), the
// timer resolution requests, and Sleep. Events may be set from any thread;
// the timer's callbacks and event sets run on the layer's one timer thread.
#include "platform/win32/WinTypes.h"

using MMRESULT = UINT;
using DWORD_PTR = std::uintptr_t;
using LPTIMECALLBACK = void (*)(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);

// What handle-returning calls give on failure.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000u;
constexpr DWORD WAIT_ABANDONED = 0x00000080u;
constexpr DWORD WAIT_TIMEOUT = 0x00000102u;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;
constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;
constexpr UINT TIME_CALLBACK_EVENT_SET = 0x0010;

// The resolutions this layer accepts, in milliseconds.
struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};

// An unnamed event: manualReset FALSE makes a successful wait clear it again.
// Names are not supported (null is the only accepted name). Null on failure.
HANDLE CreateEventA(void* securityAttributes, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);
// Closes any handle of the win32 layer (events, process snapshots).
BOOL CloseHandle(HANDLE handle);
// WAIT_OBJECT_0 when the event was (or became) signalled within the time-out,
// WAIT_TIMEOUT otherwise, WAIT_FAILED for a handle that is not an event.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Schedules a timer event after delay milliseconds (periodic: every delay
// milliseconds). With TIME_CALLBACK_EVENT_SET, callback is the event handle
// to set; otherwise it is an LPTIMECALLBACK called with user. Returns the
// timer's id (never 0), or 0 when the delay is 0 or the arguments are bad.
MMRESULT timeSetEvent(UINT delay, UINT resolution, const void* callback, DWORD_PTR user, UINT flags);
// Cancels a pending timer event; MMSYSERR_INVALPARAM for an unknown id
// (a one-shot timer that has fired is unknown).
MMRESULT timeKillEvent(UINT timerId);

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);
// Linux sleeps are already accurate to well under a millisecond; these only
// check their argument and keep the requests balanced for the caller.
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);

void Sleep(DWORD milliseconds);
