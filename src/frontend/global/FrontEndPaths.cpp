#include "frontend/global/FrontEndPaths.h"

#include "engine/core/storage/Folders.h"
#include "frontend/global/Global.h"

std::string getUserDataFolder() { return getUserDataPath(true); }

std::string getCrashScreenshotPath() { return getUserDataFolder() + "crash." + Global::getGameName() + ".jpg"; }

std::string getCrashLogPath() { return getUserDataFolder() + "crash." + Global::getGameName() + ".log"; }

std::string getCrashNetTrafficPath() { return getUserDataPath(false) + "crash." + Global::getGameName() + ".net"; }

QelApplication frontEndApplication() {
    return {Global::getGameName(), Global::GAME_VERSION, getCrashScreenshotPath, getCrashLogPath};
}
