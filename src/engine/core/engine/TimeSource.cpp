/*
 * Holds the pointer to the clock table in use. It starts at the platform's table and a null falls
 * back to it, so get() can dereference it unchecked.
 */
#include "engine/core/engine/TimeSource.h"

namespace {
const TimeSource platformSource = {
    QueryPerformanceFrequency, QueryPerformanceCounter, timeGetTime, timeGetDevCaps, timeBeginPeriod,
    timeEndPeriod,             timeSetEvent,            timeKillEvent, WaitForSingleObject, Sleep,
};
const TimeSource* current = &platformSource;
} // namespace

const TimeSource& TimeSource::get() { return *current; }
void TimeSource::set(const TimeSource* source) { current = source ? source : &platformSource; }
const TimeSource& TimeSource::platform() { return platformSource; }
