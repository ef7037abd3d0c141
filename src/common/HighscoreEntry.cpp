/*
 * Copies a high-score row between its fields and its 56-byte form. write and read take each
 * position from the same spans, so the two stay mirror images.
 */
#include "common/HighscoreEntry.h"

#include "common/FieldSpan.h"
#include "common/LittleEndian.h"

#include <cstring>

namespace {

constexpr FieldSpan TAG{0, HighscoreEntry::TAG_SIZE};
constexpr FieldSpan NAME{HighscoreEntry::NAME_OFFSET, HighscoreEntry::NAME_SIZE};
constexpr FieldSpan SCORE{32, 4};
constexpr FieldSpan WAVE{36, 4};
constexpr FieldSpan DIFFICULTY{40, 4};
constexpr FieldSpan RESERVED{44, 4};
constexpr FieldSpan TIME{48, 8};

constexpr FieldSpan LAYOUT[] = {TAG, NAME, SCORE, WAVE, DIFFICULTY, RESERVED, TIME};
// Only the spans are checked against the row size; a field added to them must also be added to
// both write and read.
static_assert(FieldSpan::tiles(LAYOUT, HighscoreEntry::SIZE));
static_assert(sizeof(HighscoreEntry::reserved) == RESERVED.size);

} // namespace

void HighscoreEntry::write(std::uint8_t* out) const {
    std::memcpy(out + TAG.offset, tag, TAG.size);
    std::memcpy(out + NAME.offset, name, NAME.size);
    // The casts keep the bit pattern, so a negative value survives the round trip: -1 is stored as
    // four 0xFF bytes and read back as -1.
    writeLE32(out + SCORE.offset, static_cast<std::uint32_t>(score));
    writeLE32(out + WAVE.offset, static_cast<std::uint32_t>(wave));
    writeLE32(out + DIFFICULTY.offset, static_cast<std::uint32_t>(difficulty));
    std::memcpy(out + RESERVED.offset, reserved, RESERVED.size);
    writeLE64(out + TIME.offset, static_cast<std::uint64_t>(time));
}

void HighscoreEntry::read(const std::uint8_t* in) {
    std::memcpy(tag, in + TAG.offset, TAG.size);
    std::memcpy(name, in + NAME.offset, NAME.size);
    score = static_cast<std::int32_t>(readLE32(in + SCORE.offset));
    wave = static_cast<std::int32_t>(readLE32(in + WAVE.offset));
    difficulty = static_cast<std::int32_t>(readLE32(in + DIFFICULTY.offset));
    std::memcpy(reserved, in + RESERVED.offset, RESERVED.size);
    time = static_cast<std::int64_t>(readLE64(in + TIME.offset));
}
