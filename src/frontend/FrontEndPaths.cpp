/*
 * Builds crash file paths by plain joining, so the folder from getUserDataPath must already end in
 * a separator.
 */
#include "frontend/FrontEndPaths.h"

#include "engine/core/Folders.h"
#include "frontend/Global.h"

std::string getUserDataFolder() { return getUserDataPath(true); }

std::string getCrashScreenshotPath() { return getUserDataFolder() + "crash." + Global::getGameName() + ".jpg"; }

std::string getCrashLogPath() { return getUserDataFolder() + "crash." + Global::getGameName() + ".log"; }
