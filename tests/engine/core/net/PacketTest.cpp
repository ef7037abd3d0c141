/*
 * Pins down the byte format of packets: variable-length integers, half floats, shared bit bytes,
 * masked strings, object ids and class ids. The same do-method writes or reads its argument,
 * depending on whether beginReading was called on the packet, so most cases write a value, compare
 * the bytes and read them back. Two kinds of failure are kept apart. Streams that run short or do
 * not fit set bFailed and leave a zero or empty value, while broken rules such as overlong strings
 * or unknown classes end the process with code 255.
 */
#include "engine/core/net/Packet.h"
#include "engine/core/net/RPCChangeState.h"
#include "engine/core/net/RPCDeleteChildren.h"
#include "engine/core/objects/ClassRegistry.h"

#include "support/PacketBytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testsupport::Bytes;
using testsupport::reader;
using testsupport::written;

// Joins the two bytes low byte first, so 0x00, 0x3c becomes 0x3c00.
std::uint16_t wordOf(const Bytes& b) { return static_cast<std::uint16_t>(b[0] | (b[1] << 8)); }

// Class indexes can be used only once the registry is sorted. The registry is shared by the whole
// process, so a filled record list means that an earlier test has done it.
void sortRegistryOnce() {
    ClassRegistry* r = ClassRegistry::instance();
    if (r->records.empty())
        r->sortByName();
}

}  // namespace

// Each byte carries seven bits, lowest group first, and 0x80 says that another byte follows. 300
// is 2 * 128 + 44, so it becomes 0x2c with the flag, 0xac, and then 0x02.
TEST(PacketVarint, UnsignedExamplesBothWays) {
    struct Case {
        int value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {127, {0x7f}},
        {128, {0x80, 0x01}},
        {300, {0xac, 0x02}},
        {8192, {0x80, 0x40}},
        {2147483647, {0xff, 0xff, 0xff, 0xff, 0x07}},
    };
    for (const Case& c : cases) {
        Packet out(16, 0);
        int v = c.value;
        out.doUInt(v);
        EXPECT_EQ(written(out), c.bytes) << c.value;
        auto in = reader(c.bytes);
        // Starts from a value that no case uses, so a read that stores nothing is noticed.
        int back = -5;
        in->doUInt(back);
        EXPECT_EQ(back, c.value);
        EXPECT_EQ(in->getLength(), static_cast<int>(c.bytes.size()));
        EXPECT_FALSE(in->bFailed);
    }
}

// The first byte gives up one more bit, 0x40, for the sign and so holds six bits of the magnitude;
// later bytes hold seven. -100 has the magnitude 1 * 64 + 36, so the first byte is 0x24 + 0x40 +
// 0x80 = 0xe4 and the second 0x01. From 64 on a second byte is needed.
TEST(PacketVarint, SignedExamplesBothWays) {
    struct Case {
        int value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {-1, {0x41}},
        {63, {0x3f}},
        {-63, {0x7f}},
        {64, {0x80, 0x01}},
        {-64, {0xc0, 0x01}},
        {100, {0xa4, 0x01}},
        {-100, {0xe4, 0x01}},
        {8192, {0x80, 0x80, 0x01}},
        {2147483647, {0xbf, 0xff, 0xff, 0xff, 0x0f}},
        // The lowest int has a magnitude too, formed in unsigned arithmetic.
        {INT_MIN, {0xc0, 0x80, 0x80, 0x80, 0x10}},
    };
    for (const Case& c : cases) {
        Packet out(16, 0);
        int v = c.value;
        out.doInt(v);
        EXPECT_EQ(written(out), c.bytes) << c.value;
        auto in = reader(c.bytes);
        int back = -5;
        in->doInt(back);
        EXPECT_EQ(back, c.value);
        EXPECT_FALSE(in->bFailed);
    }
    // A sign bit with no magnitude is accepted and reads as plain zero.
    int zero = 7;
    reader({0x40})->doInt(zero);
    EXPECT_EQ(zero, 0);
}

// The value is taken as 32 unsigned bits: four bytes carry 28 of them and the fifth the last four,
// hence 0x0f.
TEST(PacketVarint, NegativeUnsignedValueStaysWithinFiveBytes) {
    Packet out(16, 0);
    int v = -1;
    out.doUInt(v);
    EXPECT_EQ(written(out), (Bytes{0xff, 0xff, 0xff, 0xff, 0x0f}));
}

// One sign bit, five exponent bits with a bias of 15 and ten fraction bits, with the excess cut
// off and not rounded. 0.1 is 1.6 * 2^-4, so the exponent field is 11 and the fraction 0.6 * 1024
// = 614, giving 0x2e66. Unlike the IEEE format, exponent 31 is an ordinary one, which lets 100000
// through as 99968. Larger values stop at 0x7fef, and tiny ones rise to 0x0010, keeping their
// sign. The word 0 is reserved for zero, so negative zero loses its sign.
TEST(PacketHalfFloat, ExamplesBothWays) {
    struct Case {
        float value;
        std::uint16_t word;
        double readBack;
    } cases[] = {
        {1.0f, 0x3c00, 1.0},
        {0.5f, 0x3800, 0.5},
        {-2.0f, 0xc000, -2.0},
        {-0.25f, 0xb400, -0.25},
        {0.1f, 0x2e66, 0.0999755859375},
        {1e-6f, 0x0010, 3.0994415283203125e-5},
        {-1e-7f, 0x8010, -3.0994415283203125e-5},
        {100000.0f, 0x7e1a, 99968.0},
        {130000.0f, 0x7fef, 129984.0},
        {1e30f, 0x7fef, 129984.0},
        {-1e30f, 0xffef, -129984.0},
        {0.0f, 0x0000, 0.0},
        {-0.0f, 0x0000, 0.0},
    };
    for (const Case& c : cases) {
        Packet out(4, 0);
        float v = c.value;
        out.doHalfFloat(v);
        Bytes b = written(out);
        ASSERT_EQ(b.size(), 2u);
        EXPECT_EQ(wordOf(b), c.word) << c.value;
        float back = 42.0f;
        reader(b)->doHalfFloat(back);
        EXPECT_EQ(static_cast<double>(back), c.readBack) << c.value;
    }
}

// The first argument of doBit picks a bit of the value, not a place in the packet. Packet places
// are handed out from the lowest bit up, so 1, 0, 1 gives 0x05.
TEST(PacketBits, BitsShareAByteThatStandsWhereItsFirstBitWasNeeded) {
    Packet out(16, 0);
    for (std::uint8_t bit : {1, 0, 1})
        out.doBit(0, bit);
    int five = 5;
    out.doUInt(five);
    EXPECT_EQ(written(out), (Bytes{0x05, 0x05}));

    // Eight bits fill the first byte; the ninth opens a second one after the
    // bytes written in between.
    Packet nine(16, 0);
    for (int i = 0; i < 8; ++i) {
        // Ones at steps 0, 3 and 6 give 1 + 8 + 64 = 0x49.
        int v = (i % 3 == 0) ? 1 : 0;
        nine.doBit(0, v);
    }
    int seven = 7;
    nine.doUInt(seven);
    // Bit 7 of the value lands in the lowest free place of the new byte, so it is stored as 0x01
    // and comes back as 0x80.
    int last = 0x80;
    nine.doBit(7, last);
    EXPECT_EQ(written(nine), (Bytes{0x49, 0x07, 0x01}));

    auto in = reader({0x49, 0x07, 0x01});
    for (int i = 0; i < 8; ++i) {
        int v = 0xf0;
        in->doBit(0, v);
        EXPECT_EQ(v, 0xf0 | ((i % 3 == 0) ? 1 : 0)) << i;  // other bits kept
    }
    int number = 0;
    in->doUInt(number);
    EXPECT_EQ(number, 7);
    int high = 0;
    in->doBit(7, high);
    EXPECT_EQ(high, 0x80);
}

// The first argument is the greatest length allowed, and -1 sets no limit beyond the general one
// of 1023 bytes.
TEST(PacketStrings, LengthThenMaskedBytes) {
    Packet out(2048, 0);
    std::string empty;
    out.doUString(-1, empty);
    EXPECT_EQ(written(out), (Bytes{0x00}));

    std::string ab = "ab";
    out.doUString(5, ab);
    Bytes b = written(out);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[1], 2);
    EXPECT_EQ(b[2], 'a' ^ Packet::STRING_MASK);
    EXPECT_EQ(b[3], 'b' ^ Packet::STRING_MASK);

    std::string longest(1023, 'q');
    out.doUString(-1, longest);
    EXPECT_FALSE(out.bFailed);

    auto in = std::make_unique<Packet>(2048, 0);
    Bytes all = written(out);
    in->beginReading(all.data(), static_cast<int>(all.size()));
    // The first string starts filled to show that reading an empty string overwrites what was
    // there.
    std::string s1 = "x", s2, s3;
    in->doUString(-1, s1);
    in->doUString(2, s2);
    in->doUString(-1, s3);
    EXPECT_EQ(s1, "");
    EXPECT_EQ(s2, "ab");
    EXPECT_EQ(s3, longest);
    EXPECT_EQ(in->getLength(), static_cast<int>(all.size()));
}

TEST(PacketStrings, ReadingStopsAtAnUnmaskedNul) {
    const std::uint8_t m = Packet::STRING_MASK;
    // Declares three bytes, of which the second is zero once the mask is removed. The text ends
    // there, but the read position must still move past all three or the next value would be read
    // from the wrong place.
    auto in = reader({0x03, static_cast<std::uint8_t>('a' ^ m), static_cast<std::uint8_t>(0 ^ m),
                      static_cast<std::uint8_t>('b' ^ m), 0x01});
    std::string s;
    in->doUString(-1, s);
    EXPECT_EQ(s, "a");
    int after = 0;
    in->doUInt(after);
    EXPECT_EQ(after, 1);  // the whole declared length was consumed
}

TEST(PacketStringsDeath, OverlongStringsAreFatalBothWays) {
    std::string tooLong(1024, 'q');
    EXPECT_EXIT(
        {
            Packet p(4096, 0);
            p.doUString(-1, tooLong);
        },
        testing::ExitedWithCode(255), "length<BUFFERSIZE");
    EXPECT_EXIT(
        {
            Packet p(64, 0);
            std::string s = "abcdef";
            p.doUString(5, s);
        },
        testing::ExitedWithCode(255), "length<=maxLength");
    EXPECT_EXIT(
        {
            std::string s;
            reader({0x80, 0x08})->doUString(-1, s);
        },
        testing::ExitedWithCode(255), "length<BUFFERSIZE");
    EXPECT_EXIT(
        {
            std::string s;
            reader({0x03, 1, 2, 3})->doUString(2, s);
        },
        testing::ExitedWithCode(255), "length<=maxLength");
}

TEST(PacketBounds, ShortOrOverlongStreamsFailInsteadOfOverrunning) {
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"varint cut off", {0x80}},
        {"varint of six bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        auto in = reader(c.bytes);
        int v = 9;
        in->doUInt(v);
        EXPECT_TRUE(in->bFailed) << c.what;
        EXPECT_EQ(v, 0) << c.what;
    }
    {
        // Five bytes are declared and two are present. No partial text is handed out, and the old
        // content is cleared.
        auto in = reader({0x05, 'a', 'b'});
        std::string s = "old";
        in->doUString(-1, s);
        EXPECT_TRUE(in->bFailed);
        EXPECT_EQ(s, "");
    }
    {
        // The last byte contributes 0x20 * 2^27 = 2^32. The greatest magnitude accepted is 2^31,
        // which ends in 0x10 and stands for INT_MIN.
        auto in = reader({0x80, 0x80, 0x80, 0x80, 0x20});  // magnitude above 2^31
        int v = 9;
        in->doInt(v);
        EXPECT_TRUE(in->bFailed);
        EXPECT_EQ(v, 0);
    }
    {
        // 300 takes two bytes, so the second write finds only one left. Later writes to the failed
        // packet must not pass its capacity either.
        Packet small(3, 0);
        int v = 300;
        small.doUInt(v);
        small.doUInt(v);
        EXPECT_TRUE(small.bFailed);
        EXPECT_LE(small.getLength(), 3);
        std::uint8_t bytes[8] = {};
        small.doBytes(bytes, 8);
        EXPECT_LE(small.getLength(), 3);
    }
    {
        Packet none(0, 0);
        int bit = 1;
        none.doBit(0, bit);
        EXPECT_TRUE(none.bFailed);
        EXPECT_EQ(none.getLength(), 0);
    }
}

// The result tells whether the pointer was non-null. Null is sent as id 0, and other objects send
// their id as a variable-length integer, here 300 as 0xac, 0x02.
TEST(PacketPointers, NullIsZeroAndObjectsGoByNetworkId) {
    Packet out(16, 0);
    QelBase* none = nullptr;
    EXPECT_FALSE(out.doPointer2(none));
    QelBase registered;
    registered.objectUID = 300;
    QelBase* p = &registered;
    EXPECT_TRUE(out.doPointer2(p));
    EXPECT_EQ(written(out), (Bytes{0x00, 0xac, 0x02}));

    QelBase* back = &registered;
    EXPECT_FALSE(reader({0x00})->doPointer2(back));
    EXPECT_EQ(back, nullptr);
}

// A new object has a negative id until it is registered, and an address means nothing to another
// process, so both end the program at the sender. The local flag does not make raw addresses
// acceptable.
TEST(PacketPointersDeath, UnregisteredObjectsAndRawAddressesAreRefused) {
    EXPECT_EXIT(
        {
            Packet out(16, 0);
            QelBase object;
            QelBase* p = &object;
            out.doPointer2(p);
        },
        testing::ExitedWithCode(255), "objectUID>=0");
    EXPECT_EXIT(
        {
            Packet out(16, PACKET_LOCAL);
            QelBase object;
            QelBase* p = &object;
            out.doRawPointer(p);
        },
        testing::ExitedWithCode(255), "Raw pointers cannot be serialised.");
}

// The hash takes four fixed bytes, low byte first, so 0x7b13321b starts with 0x1b. The index is a
// variable-length integer; the assertions on its range guarantee that it fits the single byte
// compared below.
TEST(PacketClassIds, CheckedPacketsCarryTheHashOthersTheIndex) {
    sortRegistryOnce();
    RPCChangeState changeState;
    const ClassInfo* info = changeState.getClassInfo();
    Packet checked(16, PACKET_CHECKED);
    checked.doClassID(info);
    EXPECT_EQ(written(checked), (Bytes{0x1b, 0x32, 0x13, 0x7b}));
    const ClassInfo* back = nullptr;
    reader(written(checked), PACKET_CHECKED)->doClassID(back);
    EXPECT_EQ(back, info);

    RPCDeleteChildren deleteChildren;
    const ClassInfo* indexed = deleteChildren.getClassInfo();
    ASSERT_GE(indexed->index, 0);
    ASSERT_LT(indexed->index, 128);
    Packet plain(16, 0);
    plain.doClassID(indexed);
    EXPECT_EQ(written(plain), (Bytes{static_cast<std::uint8_t>(indexed->index)}));
    back = nullptr;
    reader(written(plain))->doClassID(back);
    EXPECT_EQ(back, indexed);
}

TEST(PacketClassIdsDeath, UnknownClassesAreFatal) {
    EXPECT_EXIT(
        {
            const ClassInfo* c = nullptr;
            reader({0x01, 0x02, 0x03, 0x04}, PACKET_CHECKED)->doClassID(c);
        },
        testing::ExitedWithCode(255), "\\*_class!=NULL");
    EXPECT_EXIT(
        {
            sortRegistryOnce();
            const ClassInfo* c = nullptr;
            reader({0xff, 0x7f})->doClassID(c);
        },
        testing::ExitedWithCode(255), "\\*_class!=NULL");
}
