#pragma once
// The front end's paths that the engine's log and fatal-error path use.
#include <string>

// The data folder, ending in a separator, created when missing.
std::string getUserDataFolder();
// <data folder>crash.Tovmira.jpg: where the fatal path saves its screenshot.
std::string getCrashScreenshotPath();
// <data folder>crash.Tovmira.log: where the fatal path copies the log.
std::string getCrashLogPath();
