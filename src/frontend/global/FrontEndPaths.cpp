#include "frontend/global/FrontEndPaths.h"

#include "engine/core/storage/Folders.h"
#include "frontend/global/Global.h"
#include "frontend/global/WebLinks.h"

namespace {

// The sections of the user's configuration that the front end reads, besides
// the engine's: the web links, and the graphics auto-configuration's switches.
constexpr const char* CONFIG_SECTIONS[] = {
    WebLinks::SECTION,
    "ContextAutoConfigure",
};

// A crash file in the data folder; empty (nothing is saved or found) where
// the data folder cannot be used.
std::string crashFile(const char* extension) {
    const std::string folder = getUsableUserDataPath();
    return folder.empty() ? std::string() : folder + "crash." + Global::getGameName() + extension;
}

} // namespace

std::string getUserDataFolder() { return getUserDataPath(); }

std::string getCrashScreenshotPath() { return crashFile(".jpg"); }

std::string getCrashLogPath() { return crashFile(".log"); }

std::string getCrashNetTrafficPath() { return crashFile(".net"); }

QelApplication frontEndApplication() {
    QelApplication application{Global::getGameName(), Global::GAME_VERSION, getCrashScreenshotPath, getCrashLogPath};
    application.configSections.assign(std::begin(CONFIG_SECTIONS), std::end(CONFIG_SECTIONS));
    return application;
}
