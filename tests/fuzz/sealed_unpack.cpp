// The sealed-file reader over arbitrary bytes. The first byte picks whether
// the rest is taken as a whole file (its digest is almost never right) or as
// a payload that is sealed here first, so the size field and the zlib
// stream behind a valid digest are reached as well.
#include "common/MD5.h"
#include "engine/core/config/SecureBlob.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    const std::uint32_t key = secureBlobKey("fuzz.hst", "2.90");
    const bool bSealHere = data[0] & 1;
    const int expected = (data[0] & 2) ? 208 : -1;
    std::vector<std::uint8_t> file;
    if (bSealHere) {
        file.assign(64, 0);
        file.insert(file.end(), data + 1, data + size);
        keyedMD5(key, static_cast<int>(size - 1), data + 1, file.data() + 48);
    } else {
        file.assign(data + 1, data + size);
    }
    SecureBlob blob;
    if (blob.unpack(file.data(), static_cast<int>(file.size()), key, expected)) {
        if (blob.size <= 0 || blob.data == nullptr || (expected >= 0 && blob.size != expected))
            __builtin_trap();
        // A record that unpacked seals again and unpacks to the same bytes.
        std::vector<std::uint8_t> record(blob.data, blob.data + blob.size);
        SecureBlob again;
        if (!again.pack(record.data(), static_cast<int>(record.size()), key))
            __builtin_trap();
        std::vector<std::uint8_t> sealed(again.data, again.data + again.size);
        if (!again.unpack(sealed.data(), static_cast<int>(sealed.size()), key) || again.size != blob.size ||
            std::memcmp(again.data, record.data(), record.size()) != 0)
            __builtin_trap();
    }
    return 0;
}
