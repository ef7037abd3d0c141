#pragma once
// The front end's paths that the engine's log and fatal-error path use, and
// the description of the game that the engine is started with.
#include "engine/core/engine/QelApplication.h"

#include <string>

// The game's name and version, the two crash files below and the front end's
// sections of the configuration, for the engine's start-up.
QelApplication frontEndApplication();

// The data folder, ending in a separator, created when missing.
std::string getUserDataFolder();
// The crash files lie in the data folder, and are empty paths (nothing
// saved, nothing found) where it cannot be used: the fatal path reports its
// own error, not the folder's.
// <data folder>crash.Tovmira.jpg: where the fatal path saves its screenshot.
std::string getCrashScreenshotPath();
// <data folder>crash.Tovmira.log: where the fatal path copies the log.
std::string getCrashLogPath();
// <data folder>crash.Tovmira.net. Nothing writes it; the crash report sends
// and deletes it when it is there.
std::string getCrashNetTrafficPath();
