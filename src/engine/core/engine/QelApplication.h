#pragma once
// What the engine takes from the program that runs it: the name its files
// are called after, the version the log's header gives, and where the fatal
// path leaves its screenshot and its copy of the log. The program hands it
// to the engine object's start-up; the engine keeps it for the rest of the
// process (Qel::application), because the log and the fatal path also run
// without an engine object (tools, unit tests) and after it is gone.
#include <string>
#include <vector>

struct QelApplication {
    // Names the log, the configuration files and the screenshots.
    std::string gameName;
    std::string gameVersion;
    // Asked each time the fatal path runs, since the data folder they lie in
    // is found then; null: nothing is saved there.
    std::string (*crashScreenshotPath)() = nullptr;
    std::string (*crashLogPath)() = nullptr;
    // The sections of the user's configuration that the program reads
    // besides the engine's own: the configuration keeps the lines of these
    // and of the engine's sections, and drops the rest when it is saved.
    std::vector<std::string> configSections = {};
};
