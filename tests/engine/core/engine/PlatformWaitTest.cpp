/*
 * Checks the platform layer's events and one-shot timers against real time, so the upper limits
 * are wide enough for a loaded machine. A timer signals an event, and the tests observe it by
 * waiting on that event.
 */
#include "platform/win32/WinSync.h"
#include "platform/win32/WinTime.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformWait, OneShotTimerSetsTheAutoResetEventOnce) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    DWORD start = timeGetTime();
    MMRESULT id = timeSetEvent(30, 1, event, 0, TIME_ONESHOT | TIME_CALLBACK_EVENT_SET);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(event, 1000), WAIT_OBJECT_0);
    DWORD waited = timeGetTime() - start;
    // One less than the 30 ms asked for, because both readings are whole milliseconds.
    EXPECT_GE(waited, 29u);
    EXPECT_LT(waited, 500u);
    EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT) << "auto-reset, and one shot only";
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM) << "a fired one-shot timer is gone";
    EXPECT_TRUE(CloseHandle(event));
}

TEST(PlatformWait, KilledTimerNeverFires) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    MMRESULT id = timeSetEvent(40, 1, event, 0, TIME_ONESHOT | TIME_CALLBACK_EVENT_SET);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    // Waits well past the 40 ms at which the timer was due, so silence shows that it was
    // cancelled.
    EXPECT_EQ(WaitForSingleObject(event, 120), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(PlatformWait, BadArgumentsAreRefused) {
    HANDLE event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(timeSetEvent(0, 1, event, 0, TIME_CALLBACK_EVENT_SET), 0u) << "a zero delay";
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "initially signalled";
    EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, "named"), nullptr);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    CloseHandle(event);
}

} // namespace
