// The reader of the user's configuration over an arbitrary file at its name:
// only the key=value lines of the known sections are kept, every number
// setting reads back inside its range, and what the save writes reads back
// as the same store with nothing more dropped and nothing set aside. A file
// that is not text, or holds nothing the reader understands, is set aside
// whole and the store starts empty.
#include "ScratchFolder.h"
#include "engine/core/config/ConfigRange.h"
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <unistd.h>
#include <iterator>
#include <map>
#include <string>

namespace {

// The front end's sections besides the engine's.
const char* const PROGRAM_SECTIONS[] = {"Global", "ContextAutoConfigure"};

bool known(const std::string& name) {
    for (const char* engine : MemoryIniFile::ENGINE_SECTIONS)
        if (name == engine)
            return true;
    for (const char* program : PROGRAM_SECTIONS)
        if (name == program)
            return true;
    return false;
}

void checkStore(const MemoryIniFile& ini) {
    for (const auto& [name, keys] : ini.sections) {
        if (!known(name))
            __builtin_trap(); // a section nobody reads was kept
        for (const auto& [key, value] : keys)
            if (key.find('=') != std::string::npos || key.find('\n') != std::string::npos ||
                value.find('\n') != std::string::npos)
                __builtin_trap(); // a line cut at the wrong place
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        Qel::application.gameName = "Tovmira";
        Qel::application.configSections.assign(std::begin(PROGRAM_SECTIONS), std::end(PROGRAM_SECTIONS));
        return scratchFolder() + "/Tovmira.cfg";
    }();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        __builtin_trap();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        __builtin_trap();
    std::fclose(f);

    // What earlier inputs left aside: keeping aside tries a hundred names a
    // second and then gives up.
    const std::string folder = path.substr(0, path.rfind('/'));
    auto removeAside = [&folder] {
        if (DIR* d = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(d))
                if (std::strncmp(entry->d_name, "Tovmira.cfg.unreadable-", 23) == 0)
                    ::unlink((folder + "/" + entry->d_name).c_str());
            ::closedir(d);
        }
    };
    removeAside();
    MemoryIniFile ini(path, MemoryIniFile::USER_CONFIGURATION);
    if (ini.bKeepFile)
        __builtin_trap(); // a regular file of the user's is always readable here
    std::FILE* left = std::fopen(path.c_str(), "rb");
    if (left)
        std::fclose(left);
    else if (!ini.sections.empty())
        __builtin_trap(); // set aside, yet something of it was kept
    checkStore(ini);
    for (const ConfigRange& row : CONFIG_RANGES) {
        const double value = row.kind == ConfigRange::INT ? ini.getRangedInt(row.section, row.key)
                                                          : ini.getRangedDouble(row.section, row.key);
        if (!std::isfinite(value) || !row.holds(value))
            __builtin_trap();
    }
    for (const char* key : {"bFullScreen", "bUseVSync"})
        ini.getBool("QelGraphics", key, false);
    if (!ini.save())
        __builtin_trap();

    removeAside();
    MemoryIniFile again(path, MemoryIniFile::USER_CONFIGURATION);
    if (std::FILE* back = std::fopen(path.c_str(), "rb"))
        std::fclose(back);
    else
        __builtin_trap(); // the start after the save set aside what the save wrote
    checkStore(again);
    // A section without keys is written as a bare header, which reads back as
    // nothing.
    auto withKeys = [](const MemoryIniFile& store) {
        std::map<std::string, MemoryIniFile::Section> kept;
        for (const auto& [name, keys] : store.sections)
            if (!keys.empty())
                kept.emplace(name, keys);
        return kept;
    };
    if (withKeys(again) != withKeys(ini))
        __builtin_trap(); // the save wrote something that reads back otherwise
    return 0;
}
