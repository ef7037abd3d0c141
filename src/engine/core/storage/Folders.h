#pragma once
// Where the program's folders and files lie: the data folder (configuration,
// log, crash files, screenshots, sealed records, the one-copy lock and its
// socket), the folder of the executable, and small file queries. Paths use
// '/'.
//
// The data folder is <application data>/Drovane/Tovmira/2.90/, or, when
// U3_APP_DATA_PATH is set, <that folder>/2.90/. The application-data folder
// follows the XDG base directory rules: $XDG_DATA_HOME when it is an
// absolute path, else <home>/.local/share, the home being $HOME (when it is
// an absolute path) or the password database's.
//
// The data folder is opened once, walking down from the root, and held open
// for the rest of the run (WinDataFolder.h): every file of it is reached
// through that descriptor, so a folder above it renamed or replaced while
// the game runs cannot take a save elsewhere. It is trusted only when every
// folder from it up to the root belongs to the user or to root and nobody
// else may write to it (unless it is root's and has the sticky bit; the
// user's private group counts as the user), a link on the way counting by
// its target (and, in a folder with the sticky bit that others may write
// to, followed only when it is the user's or the folder owner's); the three
// levels of the program's own are the user's alone and never links. A data folder that cannot be
// trusted, made, opened or written to refuses the start (exit 255, one line
// on standard error naming the folder and why, a box where a display is
// open), before anything is made: the game is never played without it.
#include <string>
#include <vector>

// The data folder, ending in "/": opened, and made where it is missing, on
// the first call, and on a call after the environment named another one
// (tests do; a running game names one) or the held folder was removed.
std::string getUserDataPath();
// The data folder as getUserDataPath finds it, without making anything:
// empty when it does not exist. A folder that is there but cannot be trusted
// refuses the start in the same way. Held when found.
std::string findUserDataPath();
// The data folder as getUserDataPath gives it, or empty where that would
// refuse the start: for the crash files of the fatal path, which reports its
// own error and writes nothing where the data folder cannot be used.
std::string getUsableUserDataPath();
// Log lines about the data folder (a relative XDG_DATA_HOME ignored, a
// folder of ours made private), waiting for the log; taken once.
std::vector<std::string> takeUserDataFolderNotes();
// The application-data folder as the environment names it, without looking
// at the disk; empty when no home is known.
std::string getCommonAppDataPath();
// The folder of the running executable, without a trailing separator.
std::string getProgramDirectory();
// The full path of the running executable.
std::string getProgramPath();
// Makes path the current folder; a failure is ignored.
void changeDirectory(const std::string& path);
// The current folder, or "Unknown" when it cannot be read; never empty.
std::string getCurrentDirectory();
// True when a file or folder is at path, or, when the last part of path holds
// the wildcards '*' or '?', when anything in its folder matches.
bool fileExists(const std::string& path);
// Copies a file over the target; a failure is ignored.
void copyFile(const std::string& from, const std::string& to);
// Removes the file at path; a folder is never removed. False when nothing was
// removed (a missing file included), which callers cleaning up may ignore.
bool deleteFile(const std::string& path);
