/*
 * Encodes values into a bounded byte buffer or decodes them from it, with bWriting choosing the
 * direction inside the routines. Space is claimed through room, which guards the shared cursor and
 * makes a failure stick. Bits keep their own open byte behind the cursor, so other values may land
 * between two bits of one byte. No type tags are stored, so a reader must make the same calls in
 * the same order as the writer. Object, resource and class references travel as ids, names, hashes
 * or indexes and are looked up again on reading.
 */
#include "engine/core/net/Packet.h"

#include "common/LittleEndian.h"
#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/net/NetRole.h"
#include "engine/core/net/QelNetwork.h"
#include "engine/core/objects/ClassRegistry.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"

#include <cstring>

namespace {

constexpr int DEFAULT_CAPACITY = 0x40000;
// Five groups of 7 bits give 35 bits, enough for any 32-bit value; four would stop at 28.
constexpr int MAX_VARINT_BYTES = 5;

}  // namespace

Packet::Packet(int capacity_, int flags_) : flags(flags_) {
    capacity = capacity_ < 0 ? DEFAULT_CAPACITY : capacity_;
    if (capacity > 0)
        buffer.reset(new std::uint8_t[static_cast<std::size_t>(capacity)]);
    // With capacity 0 both pointers are null and equal, so the first request for a byte fails in
    // room instead of touching memory.
    cursor = buffer.get();
    end = cursor + capacity;
}

Packet::~Packet() {}

// Copies the data into the packet's own buffer, so the caller's memory is not needed afterwards.
// bFailed is not cleared here: a packet that failed earlier still fails its reads.
void Packet::beginReading(const void* data, int length) {
    bWriting = false;
    bitByte = nullptr;
    bitMask = 0;
    bitCount = 0;
    cursor = buffer.get();
    // A refused length becomes 0, which leaves end equal to cursor, so later reads find no data.
    // Null data is accepted only with length 0.
    if (length < 0 || length > capacity || (data == nullptr && length > 0)) {
        bFailed = true;
        length = 0;
    }
    if (length > 0)
        std::memcpy(buffer.get(), data, static_cast<std::size_t>(length));
    end = cursor + length;
}

bool Packet::room(int n) {
    // Testing bFailed first means that after one failure even a request that would fit is refused,
    // so nothing is read or written from a wrong position. The remaining size is compared, not
    // cursor + n, which could point past the buffer.
    if (!bFailed && n >= 0 && end - cursor >= n)
        return true;
    bFailed = true;
    return false;
}

void Packet::doBytes(void* data, int n) {
    if (!room(n)) {
        // A failed read hands back zeros, so callers can decode their local bytes without checking
        // first.
        if (!bWriting && n > 0)
            std::memset(data, 0, static_cast<std::size_t>(n));
        return;
    }
    // Returns before memcpy because the cursor can be null in a packet without a buffer.
    if (n == 0)
        return;
    if (bWriting)
        std::memcpy(cursor, data, static_cast<std::size_t>(n));
    else
        std::memcpy(data, cursor, static_cast<std::size_t>(n));
    cursor += n;
}

void Packet::doRaw32(std::uint32_t& value) {
    std::uint8_t bytes[4];
    // When reading, these bytes are only placeholders: doBytes replaces them with data or zeros
    // before they are decoded.
    writeLE32(bytes, value);
    doBytes(bytes, 4);
    if (!bWriting)
        value = readLE32(bytes);
}

void Packet::doUInt32(std::uint32_t& value, int maxBytes) {
    if (bWriting) {
        std::uint32_t v = value;
        // The do loop makes 0 take one byte. 128 gives 80 01: the low 7 bits are 0 with the
        // continuation bit, then 1.
        do {
            std::uint8_t byte = v & 0x7f;
            v >>= 7;
            if (v != 0)
                byte |= 0x80;
            if (!room(1))
                return;
            *cursor++ = byte;
        } while (v != 0);
        return;
    }
    std::uint32_t v = 0;
    for (int i = 0;; ++i) {
        // Reaching maxBytes here means the last permitted byte still announced another one, so the
        // value is rejected as a whole.
        if (i == maxBytes || !room(1)) {
            bFailed = true;
            value = 0;
            return;
        }
        std::uint8_t byte = *cursor++;
        v |= static_cast<std::uint32_t>(byte & 0x7f) << (7 * i);
        if ((byte & 0x80) == 0)
            break;
    }
    value = v;
}

void Packet::doUInt(int& value) {
    std::uint32_t v = static_cast<std::uint32_t>(value);
    doUInt32(v, MAX_VARINT_BYTES);
    if (!bWriting)
        value = static_cast<int>(v);
}

void Packet::doInt(int& value) {
    if (bWriting) {
        // Negating in unsigned arithmetic also works for -2147483648, whose magnitude 2147483648
        // does not fit an int. For -100 the magnitude is 100: the low 6 bits are 24 hex, the rest
        // is 1, and both flags make the first byte E4, followed by 01.
        std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
        std::uint32_t rest = magnitude >> 6;
        std::uint8_t first = magnitude & 0x3f;
        if (value < 0)
            first |= 0x40;
        if (rest != 0)
            first |= 0x80;
        if (!room(1))
            return;
        *cursor++ = first;
        if (rest != 0)
            doUInt32(rest, MAX_VARINT_BYTES - 1);
        return;
    }
    if (!room(1)) {
        value = 0;
        return;
    }
    std::uint8_t first = *cursor++;
    std::uint32_t rest = 0;
    if (first & 0x80)
        doUInt32(rest, MAX_VARINT_BYTES - 1);
    // Six bits plus four 7-bit groups can reach 34 bits, so the magnitude is built in 64 bits and
    // checked against the int range before it is narrowed.
    std::int64_t magnitude = (static_cast<std::int64_t>(rest) << 6) | (first & 0x3f);
    std::int64_t v = (first & 0x40) ? -magnitude : magnitude;
    if (bFailed || v > INT32_MAX || v < INT32_MIN) {
        bFailed = true;
        value = 0;
        return;
    }
    value = static_cast<int>(v);
}

void Packet::doHalfFloat(float& value) {
    if (bWriting) {
        float f = value;
        double d = f;
        // The limits keep the 5-bit exponent within 0 to 31. Exactly 2^-15 would encode as word 0
        // and read back as zero, so the lower limit lies just above it; from 131072 up the
        // exponent would wrap round to 0.
        if (d > 0) {
            if (d < 3.1e-5)
                f = 3.1e-5f;
            else if (d > 130000)
                f = 130000.0f;
        } else if (d < 0) {
            if (d < -130000)
                f = -130000.0f;
            else if (d > -3.1e-5)
                f = -3.1e-5f;
        }
        std::uint16_t word = 0;
        if (f != 0.0f || d != d) {
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            std::uint32_t sign = bits >> 31;
            // Changes the exponent bias from 127 to 15. For 1.0 the stored exponent 127 becomes 15
            // and the fraction is 0, giving word 3C00, sent as 00 3C.
            std::uint32_t exponent = ((bits >> 23) & 0xff) - 112u;
            std::uint32_t fraction = (bits >> 13) & 0x3ff;
            word = static_cast<std::uint16_t>((sign << 15) | ((exponent & 31u) << 10) | fraction);
        }
        std::uint8_t bytes[2] = {static_cast<std::uint8_t>(word & 0xff), static_cast<std::uint8_t>(word >> 8)};
        doBytes(bytes, 2);
        return;
    }
    std::uint8_t bytes[2];
    doBytes(bytes, 2);
    std::uint16_t word = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    // Zero needs its own case, since the general formula would turn word 0 into 2^-15. A failed
    // read also ends here, because doBytes supplies zero bytes.
    if (word == 0) {
        value = 0.0f;
        return;
    }
    std::uint32_t bits = (static_cast<std::uint32_t>(word >> 15) << 31) |
                         ((static_cast<std::uint32_t>((word >> 10) & 31) + 112u) << 23) |
                         (static_cast<std::uint32_t>(word & 0x3ff) << 13);
    std::memcpy(&value, &bits, 4);
}

void Packet::doOneBit(bool& bit) {
    // The mask becomes 0 after bit 7 is shifted out, and it is also 0 before the first bit; both
    // cases open a new byte at the cursor. The ninth bit of a run therefore starts a second byte.
    bitMask = static_cast<std::uint8_t>(bitMask << 1);
    ++bitCount;
    if (bitMask == 0) {
        if (!room(1)) {
            if (!bWriting)
                bit = false;
            bitByte = nullptr;
            return;
        }
        bitByte = cursor++;
        // Cleared on opening because the bits are then combined in with or, and the buffer is not
        // initialised.
        if (bWriting)
            *bitByte = 0;
        bitMask = 1;
        bitCount = 0;
    }
    if (bitByte == nullptr) {
        // The packet ran out of room when this bit byte was due.
        if (!bWriting)
            bit = false;
        return;
    }
    if (bWriting) {
        if (bit)
            *bitByte = static_cast<std::uint8_t>(*bitByte | bitMask);
    } else {
        bit = (*bitByte & bitMask) != 0;
    }
}

void Packet::doUString(int maxLength, std::string& text) {
    int length = 0;
    if (bWriting) {
        // Longer texts are capped at BUFFERSIZE before the conversion to int, so a huge size
        // cannot wrap to a small number and pass the assertion below.
        length = text.size() < static_cast<std::size_t>(BUFFERSIZE) ? static_cast<int>(text.size()) : BUFFERSIZE;
        QEL_ASSERT(length<BUFFERSIZE, "Packet::doUString");
        if (maxLength >= 0)
            QEL_ASSERT(length<=maxLength, "Packet::doUString");
        doUInt(length);
    } else {
        doUInt(length);
        if (length < 0)
            length = BUFFERSIZE;  // above 2^31 on the wire
        QEL_ASSERT(length<BUFFERSIZE, "Packet::doUString");
        if (maxLength >= 0)
            QEL_ASSERT(length<=maxLength, "Packet::doUString");
    }
    // After a failed length read, length is 0 but room still refuses because bFailed is set, so
    // the text comes back empty.
    if (!room(length)) {
        if (!bWriting)
            text.clear();
        return;
    }
    if (bWriting) {
        // Exclusive or with the same mask undoes itself: 'A' is 41 hex, travels as E4 and reads
        // back as 41.
        for (int i = 0; i < length; ++i)
            cursor[i] = static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]) ^ STRING_MASK;
    } else {
        text.clear();
        for (int i = 0; i < length; ++i) {
            char c = static_cast<char>(cursor[i] ^ STRING_MASK);
            if (c == 0)
                break;
            text += c;
        }
    }
    // Skips the full stored length even when a NUL ended the text early, so the next value is read
    // from its proper place.
    cursor += length;
}

bool Packet::doPointer2(QelBase*& object) {
    if (bWriting) {
        int id = 0;
        if (object != nullptr) {
            int objectUID = object->objectUID;
            // An objectUID of 0 passes, but it is written like null and reads back as null.
            QEL_ASSERT(objectUID>=0, "Packet::doPointer2");
            id = objectUID;
        }
        doUInt(id);
        return id != 0;
    }
    int id = 0;
    doUInt(id);
    if (id == 0 || bFailed) {
        object = nullptr;
        return false;
    }
    NetRole* THEROLE = currentNetRole();
    QEL_ASSERT(THEROLE!=NULL, "Packet::doPointer2");
    object = THEROLE->findObject(id);
    return true;
}

void Packet::doResourcePointer2(QelBase*& resource) {
    std::string s;
    if (bWriting) {
        if (resource != nullptr) {
            QEL_ASSERT(qel!=NULL && qel->pResourceManager!=NULL, "Packet::doResourcePointer2");
            s = qel->pResourceManager->getName(resource);
            QEL_ASSERT(s!="", "Packet::doResourcePointer2");
        }
        doUString(-1, s);
        return;
    }
    doUString(-1, s);
    // The empty string stands for null, which is why writing insists that a non-null resource has
    // a non-empty name.
    if (s.empty() || bFailed) {
        resource = nullptr;
        return;
    }
    QEL_ASSERT(qel!=NULL && qel->pResourceManager!=NULL, "Packet::doResourcePointer2");
    resource = qel->pResourceManager->find(s, true);
}

void Packet::doClassID(const ClassInfo*& classInfo) {
    ClassRegistry* registry = ClassRegistry::instance();
    if (flags & PACKET_CHECKED) {
        std::uint32_t hash = bWriting && classInfo != nullptr ? classInfo->hash : 0;
        doRaw32(hash);
        if (bWriting)
            return;
        const ClassInfo** _class = &classInfo;
        *_class = registry->findByHash(hash);
        QEL_ASSERT(*_class!=NULL, "Packet::doClassID");
        return;
    }
    // An index identifies the same class on both sides only if their sorted registries match; the
    // hash form does not depend on registry order.
    int index = bWriting && classInfo != nullptr ? classInfo->index : 0;
    if (bWriting) {
        const ClassInfo** _class = &classInfo;
        QEL_ASSERT(*_class!=NULL, "Packet::doClassID");
        QEL_ASSERT((*_class)->index>=0, "Packet::doClassID");  // the registry is sorted at start-up
        doUInt(index);
        return;
    }
    doUInt(index);
    const ClassInfo** _class = &classInfo;
    *_class = registry->getByIndex(index);
    QEL_ASSERT(*_class!=NULL, "Packet::doClassID");
}

void Packet::doRawPointer(QelBase*&) {
    QEL_ERROR("Raw pointers cannot be serialised.", "Packet::doRawPointer");
}
