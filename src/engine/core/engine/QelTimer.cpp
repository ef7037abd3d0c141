/*
 * Paces the frames on game time: wait() sleeps away what is left of the period, then shifts the
 * two marks whose difference is the next time step. The wait uses a one-shot timer and an event,
 * with a plain sleep as the fallback.
 */
#include "engine/core/engine/QelTimer.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/engine/TimeKeeper.h"
#include "engine/core/engine/TimeSource.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/Logger.h"

#include <cmath>

namespace {
double gameTime() { return qel && qel->pTimeKeeper ? qel->pTimeKeeper->getGameTime() : 0.0; }
} // namespace

QelTimer::~QelTimer() {
    if (event)
        CloseHandle(event);
    event = nullptr;
}

void QelTimer::wait() {
    const TimeSource& clock = TimeSource::get();
    double remaining = (lastTime + period) - gameTime();
    if (remaining > 0) {
        if (remaining > MAX_WAIT)
            remaining = MAX_WAIT;
        // The fraction is cut off: 6.7 ms left becomes a 6 ms wait, so a wait can end early.
        DWORD ms = static_cast<DWORD>(remaining * 1000.0);
        bool bSlept = false;
        if (qel && qel->osName == "Windows95") {
            clock.sleep(ms);
            bSlept = true;
        }
        if (!bSlept) {
            // A delay of 0 ms starts no timer; it takes the same path as a timer that could not be
            // created.
            MMRESULT id = ms > 0 ? clock.timeSetEvent(ms, 1, event, 0, TIME_ONESHOT | TIME_CALLBACK_EVENT_SET) : 0;
            if (id == 0) {
                clock.sleep(ms);
            } else {
                // The limit keeps a timer that never fires from hanging the frame loop.
                DWORD result = clock.waitForSingleObject(event, 1000);
                if (result == WAIT_TIMEOUT) {
                    // The timer may still fire later; it must not end the next wait early.
                    clock.timeKillEvent(id);
                    logEvent("QelTimer::wait", "Warning: WaitForSingleObject timed out!");
                } else if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) {
                    QEL_ERROR(format("Unknown result %08x", static_cast<unsigned>(result)), "QelTimer::wait");
                }
            }
        }
    }
    double now = gameTime();
    // Needs the old mark, so it comes before the shift. With lastTime 10.00, period 0.02 and now
    // 10.05 the overrun is 0.03, and the next target is 10.07, not 10.04.
    overrun = now - (lastTime + period);
    previousTime = lastTime;
    lastTime = now;
}

bool QelTimer::setPeriod(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) {
        logEvent("QelTimer::setPeriod", format("Refusing frame period %g.", seconds));
        return false;
    }
    // Equal marks make the measured step zero until the next wait ends.
    previousTime = lastTime = gameTime();
    period = seconds;
    return true;
}
