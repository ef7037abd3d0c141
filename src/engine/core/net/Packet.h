#pragma once
// The engine's serialisation stream: a byte buffer with a cursor and one
// routine per kind of value. Each routine writes its value at the cursor
// while the packet is writing and reads it from there while it is reading,
// so everything that serialises is written once and runs both ways. The
// stream has no header or framing: its content is exactly the encodings the
// routines produced, and its length is cursor - buffer.
//
// Wire format:
// - doUInt: unsigned varint, 7 bits per byte, least significant first, bit 7
//   set when another byte follows; at most 5 bytes (0 is 00, 300 is AC 02).
// - doInt: first byte bit 7 = more, bit 6 = negative, bits 0-5 = the low 6
//   bits of the magnitude; the rest of the magnitude follows as an unsigned
//   varint (-1 is 41, 100 is A4 01).
// - doHalfFloat: a 16-bit word, little-endian: sign, exponent re-biased to 15
//   (every code normalised, no infinities or NaN; 0 is the only zero),
//   10 fraction bits truncated. Values are clamped to 3.1e-5..130000 in
//   magnitude first.
// - doRaw32: the 4 bytes of a 32-bit value, little-endian.
// - doBit: up to 8 bits share one byte, filled from bit 0 up; the byte stands
//   where its first bit was needed. The bit state carries over between
//   objects and messages of one packet.
// - doUString: unsigned varint byte length (below BUFFERSIZE), then the bytes
//   each combined with a fixed mask by exclusive or.
// - doPointer2: unsigned varint network id, 0 for null.
// - doResourcePointer2: the resource's registered name as a string.
// - doClassID: 4 bytes little-endian name hash in PACKET_CHECKED packets,
//   otherwise an unsigned varint index in the sorted class registry.
//
// Bounds: every routine checks the cursor against the end before it moves.
// A write that would pass the capacity writes nothing more; a read that
// would pass the end of the data, or finds a varint longer than 5 bytes,
// yields zero. Either way bFailed is set and stays set, so a reader checks it
// once after reading a message. Main thread only; no routine allocates
// except doUString when reading into a string.
#include "engine/core/objects/QelBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

constexpr int PACKET_REGISTERED_ONLY = 1;
constexpr int PACKET_LOCAL = 2;
constexpr int PACKET_CHECKED = 4;

// Strings in a packet are shorter than this.
constexpr int BUFFERSIZE = 1024;

class Packet : public QelBase {
public:
    // A negative capacity means 0x40000 bytes; 0 allocates nothing. The
    // packet starts writing, with its cursor at the start.
    Packet(int capacity, int flags);
    ~Packet() override;

    // Turns the packet to reading length bytes of data (at most the
    // capacity; more is refused with bFailed), cursor at the start, no bit
    // byte open. The way received data enters a packet.
    void beginReading(const void* data, int length);
    int getLength() const { return static_cast<int>(cursor - buffer.get()); }

    void doBytes(void* data, int n);
    // A 32-bit value as its four bytes, least significant first, through
    // doBytes (0 after a failed read).
    void doRaw32(std::uint32_t& value);
    // Values 0 to 2147483647 (any value is encoded through its unsigned
    // 32-bit form).
    void doUInt(int& value);
    // Values -2147483648 to 2147483647.
    void doInt(int& value);
    void doHalfFloat(float& value);
    // Bit bitIndex (0 to 7) of value.
    template <typename T>
    void doBit(int bitIndex, T& value) {
        static_assert(std::is_integral_v<T>);
        bool bit = (static_cast<unsigned long long>(value) >> bitIndex) & 1u;
        doOneBit(bit);
        if (!bWriting) {
            auto mask = static_cast<unsigned long long>(1) << bitIndex;
            auto v = static_cast<unsigned long long>(value) & ~mask;
            value = static_cast<T>(bit ? (v | mask) : v);
        }
    }
    // A length of BUFFERSIZE or more is fatal both ways; so is one above
    // maxLength when maxLength is 0 or more. Reading keeps the text up to its
    // first NUL byte.
    void doUString(int maxLength, std::string& text);
    // An object's network id (it must be registered: objectUID >= 0), 0 for
    // null; true when the id is not 0. Reading looks the id up in the current
    // network role, which must exist.
    virtual bool doPointer2(QelBase*& object);
    // A resource's registered name (it must have one), "" for null. Reading
    // finds the resource by name; a missing one is fatal.
    void doResourcePointer2(QelBase*& resource);
    // A class record; a hash or index that names no record is fatal.
    void doClassID(const ClassInfo*& classInfo);
    // Raw addresses never travel, not even within one process: refused
    // (fatal). Pointer properties travel by network id instead.
    void doRawPointer(QelBase*& object);

    std::int32_t flags = 0;
    bool bWriting = true;
    std::uint8_t* bitByte = nullptr;
    std::uint8_t bitMask = 0;
    std::int32_t bitCount = 0;
    std::int32_t capacity = 0;
    std::unique_ptr<std::uint8_t[]> buffer;
    std::uint8_t* cursor = nullptr;
    // The end of the data being read; buffer + capacity while writing.
    std::uint8_t* end = nullptr;
    bool bFailed = false;

    // The one-byte mask of string bytes.
    static constexpr std::uint8_t STRING_MASK = 0xa5;

private:
    void doOneBit(bool& bit);
    // True when n more bytes fit before the end; otherwise marks the packet failed.
    bool room(int n);
    void doUInt32(std::uint32_t& value, int maxBytes);
};
