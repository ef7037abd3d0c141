#pragma once
// Where the program's folders and files lie: the data folder (configuration,
// log, crash files, screenshots, sealed records), created on demand; the
// folder of the executable; and small file queries. No state. A folder that
// cannot be made is not reported: it shows up later, when its files cannot
// be opened. A level of the data folder that exists but cannot be trusted
// (another user's, a link, open to others for writing, or below a folder
// others can write to that has no sticky bit) is fatal, naming the folder
// and what is wrong with it. Paths use '/'.
//
// The data folder is <application data>/Drovane/Tovmira/2.90/, or, when
// U3_APP_DATA_PATH is set, <that folder>/2.90/ (and "./" for callers that do
// not ask for it to be created).
#include <string>

// The data folder, ending in "/". Without U3_APP_DATA_PATH every call creates
// the missing levels, whatever create says.
std::string getUserDataPath(bool create);
// The data folder as getUserDataPath gives it, ending in "/", without
// creating anything: empty when it does not exist. Its existing levels are
// checked as getUserDataPath checks them.
std::string findUserDataPath();
// The application-data folder, created when missing; "." when it is unknown.
std::string getCommonAppDataPath();
// Creates the folder, private to the user; an existing one stays as it is,
// and is fatal when it cannot be trusted (see above).
void createSharedDirectory(const std::string& path);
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
