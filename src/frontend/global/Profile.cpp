/*
 * Copies a profile to and from its fixed record, with write and read going through the same two
 * spans so that they agree on every offset.
 */
#include "frontend/global/Profile.h"

#include "common/FieldSpan.h"
#include "common/LittleEndian.h"
#include "frontend/global/GlobalData.h"

#include <cstring>

namespace {

constexpr FieldSpan NAME{0, Profile::NAME_SIZE};
constexpr FieldSpan ID{16, 4};

constexpr FieldSpan LAYOUT[] = {NAME, ID};
static_assert(FieldSpan::tiles(LAYOUT, Profile::SIZE));

} // namespace

std::uint32_t randomProfileId() {
    return randomUint32();
}

Profile::Profile() : id(randomProfileId()) {}

void Profile::write(std::uint8_t* out) const {
    // All 16 bytes go out, including whatever follows the NUL.
    std::memcpy(out + NAME.offset, name, NAME.size);
    writeLE32(out + ID.offset, id);
}

void Profile::read(const std::uint8_t* in) {
    std::memcpy(name, in + NAME.offset, NAME.size);
    id = readLE32(in + ID.offset);
}
