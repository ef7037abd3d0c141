#pragma once
// One running copy of the program per user, and the requests a later start
// sends that copy. The lock is flock(2) on "<program>.lock" in the user's own
// data folder (private to the user), so nobody else can take or squat it and
// the kernel releases it when the process dies in any way; its holder writes
// its process id into it. The requests travel over a Unix socket beside it,
// "<program>.sock", which only the lock's holder unlinks and binds again: a
// copy killed with -9 leaves a dead socket file that the next holder
// replaces, and a clean exit removes it. A connection is answered only when
// its peer runs under the same user id, and never makes the frame wait.
// Nothing here ever reaches another user's copy or another program.
//
// Both files are reached through a descriptor of their folder (the held data
// folder's when that is the folder), never through the folders above it: the
// socket is bound and connected by its short name with that folder made the
// current one for the call, and the current folder is given back at once.
// Main thread only.
#include <cstddef>
#include <string>

// Takes the lock in folder (which exists) for the program name. False when
// another copy of the same user holds it, or when what lies at the lock's
// name is not this user's lock file (a link, not a regular file, another
// user's): that is no sign of a running copy, and *pRefusal (when given)
// then names the file and what is wrong with it; it is empty otherwise.
// When the lock file cannot be made at all the program runs unguarded
// rather than not at all: true then.
bool acquireSingleInstance(const std::string& folder, const char* programName, std::string* pRefusal = nullptr);

// What a later start asks of the running copy.
enum class InstanceRequest { Close, Raise };
// Sends the request to the running copy of the same user whose lock lies in
// folder. True when a copy took it, with that copy's process id in *pProcess
// (when given); false when none listens, or when the socket file there is
// not this user's socket: *pRefusal (when given) then names it and what is
// wrong with it; it is empty otherwise.
bool postToRunningInstance(const std::string& folder, const char* programName, InstanceRequest request,
                           long* pProcess = nullptr, std::string* pRefusal = nullptr);
// postToRunningInstance with the close request ("-U3stop").
bool postCloseToRunningInstance(const std::string& folder, const char* programName,
                                std::string* pRefusal = nullptr);
// The process id the holder of the lock in folder wrote into it; 0 when
// there is none to read.
long lockHolderProcess(const std::string& folder, const char* programName);

// Answers pending connections on the socket without waiting on any of them:
// a close request from the same user posts the window's quit event (as
// closing the window does), a raise request calls onRaise (when given); a
// peer of another user is closed at once, and one that has not sent its
// request yet is kept for a moment and costs nothing. Called once per idle
// pass; does nothing without the lock.
void pollCloseRequests(void (*onRaise)() = nullptr);
// What the bytes a peer has sent on the socket so far ask for. Only the
// first five count (the socket is never read further): "close" and "raise"
// are the requests, a true beginning of one may still become it, anything
// else (nothing at all included) is refused.
enum class StopRequest { Close, Raise, NotYet, Refused };
StopRequest classifyStopRequest(const char* received, std::size_t count);
// Gives the lock up and removes the socket file (at exit; the kernel
// releases the lock itself when the process dies).
void releaseSingleInstance();
