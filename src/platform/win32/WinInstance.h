#pragma once
// One running copy of the program per user, and the request that asks that
// copy to close. The lock is an abstract-namespace Unix socket named after
// the program and the user's id: the kernel releases it when the process
// dies in any way, and it creates no file. The socket also carries the close
// request: a connection whose peer runs under the same user id makes the
// running copy close its window through its normal shutdown. Nothing here
// ever reaches another user's copy or another program. Main thread only.

// Takes the lock for the program name. False when another copy of the same
// user holds it (or the socket cannot be made at all, in which case the
// program runs unguarded rather than not at all: true is returned then).
bool acquireSingleInstance(const char* programName);
// Asks the running copy of the same user to close. True when a copy took the
// request, false when none runs.
bool postCloseToRunningInstance(const char* programName);
// Answers pending connections on the lock: a close request from the same
// user posts the window's quit event (as closing the window does). Called
// once per idle pass; does nothing without the lock.
void pollCloseRequests();
// Gives the lock up (at exit; the kernel does it too).
void releaseSingleInstance();
