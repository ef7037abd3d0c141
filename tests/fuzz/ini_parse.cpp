// The configuration parser over arbitrary bytes: every section and key it
// finds reads back through the typed getters.
#include "engine/core/config/MemoryIniFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20))
        return 0;
    MemoryIniFile ini("");
    ini.parse(reinterpret_cast<const char*>(data), static_cast<int>(size));
    std::size_t total = 0;
    for (auto& [section, keys] : ini.sections)
        for (auto& [key, value] : keys) {
            total += static_cast<std::size_t>(ini.getInt(section, key));
            total += static_cast<std::size_t>(ini.getDouble(section, key) != 0.0);
            total += ini.getBool(section, key);
            if (key.find('=') != std::string::npos || key.find('\n') != std::string::npos)
                __builtin_trap(); // the parser cut the line at the wrong place
        }
    return total == 0x7fffffff;
}
