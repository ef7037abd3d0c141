#pragma once
// The front end's paths that the engine's log and fatal-error path use, and
// the description of the game that the engine is started with.
#include "engine/core/engine/QelApplication.h"

#include <string>

// The game's name and version and the two crash files below, for the
// engine's start-up.
QelApplication frontEndApplication();

// The data folder, ending in a separator, created when missing.
std::string getUserDataFolder();
// <data folder>crash.Tovmira.jpg: where the fatal path saves its screenshot.
std::string getCrashScreenshotPath();
// <data folder>crash.Tovmira.log: where the fatal path copies the log.
std::string getCrashLogPath();
// crash.Tovmira.net in the data path as the log finds it (not created; "./"
// under U3_APP_DATA_PATH). Nothing writes it; the crash report sends and
// deletes it when it is there.
std::string getCrashNetTrafficPath();
