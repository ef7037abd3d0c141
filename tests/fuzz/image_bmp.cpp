// The BMP reader over arbitrary bytes, through the checking entry that
// reports bad data instead of ending the program.
#include "engine/media/images/MemoryImageFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (4u << 20))
        return 0;
    std::string error;
    const bool bOk = MemoryImageFile::check("fuzz.bmp", data, static_cast<std::int32_t>(size), false, &error);
    if (!bOk && error.empty())
        __builtin_trap(); // every refusal says why
    return 0;
}
