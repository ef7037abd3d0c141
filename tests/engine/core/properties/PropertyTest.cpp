// Typed properties: their text forms, descriptions and readers, and how a
// container moves its fields through a packet.
#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/net/Packet.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/properties/Property.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDWORD.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyFloat.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/properties/PropertyPointer.h"
#include "engine/core/properties/PropertyUColor.h"

#include "support/PacketBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::Bytes;
using testsupport::reader;
using testsupport::written;

// Gives the four bytes of a float, lowest first. Shifting the bit pattern makes the order
// independent of the host: 0.1f is 0x3dcccccd and becomes cd, cc, cc, 3d.
Bytes floatBytes(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

// An engine object without services but with a resource registry.
class Properties : public ::testing::Test {
protected:
    // Runs before each test, so names registered in one test are not carried into the next. Tests
    // reach this same engine through the global qel.
    void SetUp() override {
        engine = std::make_unique<Qel>(QelWithoutServices{});
        engine->pResourceManager = new ResourceManager();
    }
    // The global is cleared after the engine is destroyed, so no stale pointer to it is left for a
    // later test.
    void TearDown() override {
        engine.reset();
        qel = nullptr;
    }
    std::unique_ptr<Qel> engine;
};

} // namespace

// Each property holds the address of its variable rather than a copy, so assigning to d or f below
// changes what the existing pd and pf print.
TEST_F(Properties, TextFormsOfEachType) {
    std::int32_t i = -42;
    double d = 0;
    float f = 0;
    std::uint32_t dw = 0xabc;
    UColor c(0x80FF0010u);
    PropertyInt pi("i", 0, &i);
    PropertyDouble pd("d", 0, &d);
    PropertyFloat pf("f", 0, &f);
    PropertyDWORD pdw("dw", 0, &dw);
    PropertyUColor pc("c", 0, &c);
    EXPECT_EQ(pi.toString(), "-42");
    EXPECT_EQ(pdw.toString(), "00000abc");
    EXPECT_EQ(pc.toString(), "80ff0010");

    struct Case {
        double value;
        const char* text;
    } cases[] = {{1.5, "1.5"}, {2, "2.0"}, {-0.25, "-0.25"}, {0.0000000001, "0.0"}, {100, "100.0"}, {0.125, "0.125"}};
    // Trailing zeros are dropped, but one digit always stays after the point, so 2 prints as
    // "2.0". The tiny value prints as "0.0" rather than in exponent form. The other values are
    // exact in single precision, which lets float and double share one expected text.
    for (const Case& k : cases) {
        d = k.value;
        f = static_cast<float>(k.value);
        EXPECT_EQ(pd.toString(), k.text) << k.value;
        EXPECT_EQ(pf.toString(), k.text) << k.value;
    }
}

TEST_F(Properties, ReadersStoreOnlyWhatScans) {
    std::int32_t i = 7;
    PropertyInt pi("i", 0, &i);
    struct IntCase {
        const char* text;
        std::int32_t expected;
    } ints[] = {{"12abc", 12}, {"abc", 12}, {"  -3", -3}, {"", -3}, {"99999999999", 2147483647}};
    // The rows build on each other: i is not reset, so "abc" must leave the 12 from the row
    // before, and the empty text must leave -3. A number too large for the type is held at its
    // maximum.
    for (const IntCase& k : ints) {
        pi.fromString(k.text);
        EXPECT_EQ(i, k.expected) << k.text;
    }

    double d = 1;
    PropertyDouble pd("d", 0, &d);
    pd.fromString("x");
    EXPECT_EQ(d, 1);
    pd.fromString(" 2.5e1 tail");
    EXPECT_EQ(d, 25);

    float f = 1;
    PropertyFloat pf("f", 0, &f);
    pf.fromString("-0.5");
    EXPECT_EQ(f, -0.5f);
    pf.fromString("no");
    EXPECT_EQ(f, -0.5f);

    std::uint32_t dw = 1;
    PropertyDWORD pdw("dw", 0, &dw);
    // Digits are read as hexadecimal with or without the 0x prefix.
    pdw.fromString("ff");
    EXPECT_EQ(dw, 0xffu);
    pdw.fromString("0x10");
    EXPECT_EQ(dw, 0x10u);
    pdw.fromString("zz");
    EXPECT_EQ(dw, 0x10u);

    UColor c(0);
    PropertyUColor pc("c", 0, &c);
    pc.fromString("FF00ff00");
    EXPECT_EQ(c.argb, 0xFF00FF00u);
    pc.fromString("-");
    EXPECT_EQ(c.argb, 0xFF00FF00u);
}

// describe() recurses into child containers, while toString() only tells whether there are
// children. The variable n is declared before the container that points to it and so outlives it.
TEST_F(Properties, DescriptionsOfPlainPropertiesAndNestedContainers) {
    std::int32_t n = 3;
    PropertyContainer a("A", 0);
    a.append(new PropertyInt("n", 0, &n));
    auto* b = new PropertyContainer("B", 0);
    a.append(b);
    EXPECT_EQ(a.describe(), "A(n:3,B())");
    EXPECT_EQ(a.toString(), "...");
    EXPECT_EQ(b->toString(), "(empty)");
    EXPECT_EQ(b->describe(), "B()");
    EXPECT_EQ(static_cast<Property*>(a.first)->describe(), "n:3");
}

TEST_F(Properties, AnEngineObjectDescribesItsRegisteredFields) {
    QelBase object;
    object.state = 3;
    std::unique_ptr<PropertyContainer> container(QelBase::createPropertyContainer(&object));
    std::string text = container->describe();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The text between the first parentheses is left unchecked; the search below resumes at
    // the closing one and expects the base class fields as a nested container.
    EXPECT_EQ(text.rfind("QelBase (", 0), 0u) << text;
    EXPECT_NE(text.find(")(objectUID:-1,StateBase(state:3,timeInState:0.0,stateLeft:0.0,stateGoto:0))"),
              std::string::npos)
        << text;
}

TEST_F(Properties, PointerTextNamesTheResourceOrItsAddress) {
    QelBase skin;
    QelBase unnamed;
    qel->pResourceManager->addResource("skinA", &skin);
    QelBase* target = &skin;
    PropertyPointer p("pSkin", PROPERTY_RESOURCE, &target, &QEL_CLASS_INFO(QelBase));
    EXPECT_EQ(p.toString(), "skinA");
    EXPECT_EQ(p.describe(), "QelBase-1");
    target = &unnamed;
    unnamed.objectUID = 12;
    // An object that is not registered prints as its address. The expected text goes through the
    // same cast to unsigned long, so both sides agree where that type is narrower than a pointer.
    EXPECT_EQ(p.toString(), format("%08lx", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&unnamed))));
    EXPECT_EQ(p.describe(), "QelBase12");
    target = nullptr;
    EXPECT_EQ(p.toString(), "NULL");
    EXPECT_EQ(p.describe(), "NULL");
}

// Text never turns into an address: only a registered name, "NULL" or 0.
TEST_F(Properties, PointerReaderTakesResourceNamesAndNullOnly) {
    QelBase skin;
    qel->pResourceManager->addResource("skinA", &skin);
    QelBase other;
    struct Case {
        const char* text;
        QelBase* expected;
    } cases[] = {
        {"skinA", &skin},   {"1234", &other}, {"12345678", &other}, {"deadbeef", &other},
        {"unknown", &other}, {"NULL", nullptr}, {"0", nullptr},     {"0x0", nullptr},
    };
    for (const Case& k : cases) {
        // Every row starts from a non-null object, so a refused text shows up as an unchanged
        // pointer and cannot be mistaken for one that set null.
        QelBase* target = &other;
        PropertyPointer p("p", 0, &target, &QEL_CLASS_INFO(QelBase));
        p.fromString(k.text);
        EXPECT_EQ(target, k.expected) << k.text;
    }
}

// 0.1 differs between float and double, so narrowing the field in place while writing would show
// up in d. Only the reading side ends up with the rounded value. With the half-float flag the
// value takes two bytes.
TEST_F(Properties, DoubleTravelsAsFloatWithoutChangingTheWrittenField) {
    double d = 0.1;
    PropertyDouble p("d", 0, &d);
    Packet out(16, 0);
    p.serialize(out);
    EXPECT_EQ(written(out), floatBytes(0.1f));
    EXPECT_EQ(d, 0.1);

    double back = 0;
    PropertyDouble q("d", 0, &back);
    auto in = reader(floatBytes(0.1f));
    q.serialize(*in);
    EXPECT_EQ(back, static_cast<double>(0.1f));

    double half = 1.5;
    PropertyDouble h("h", PROPERTY_HALF_FLOAT, &half);
    Packet halfOut(16, 0);
    h.serialize(halfOut);
    EXPECT_EQ(halfOut.getLength(), 2);
    EXPECT_EQ(half, 1.5);
}

TEST_F(Properties, EachTypeRoundTripsThroughAPacket) {
    std::int32_t i = -1, u = 300;
    double d = 2.5;
    float f = -0.75f, hf = 3.0f;
    std::uint32_t dw = 0x01020304u;
    UColor c(0xA0B0C0D0u);
    PropertyContainer box("box", 0);
    box.append(new PropertyInt("i", 0, &i));
    box.append(new PropertyInt("u", PROPERTY_UNSIGNED, &u));
    box.append(new PropertyDouble("d", 0, &d));
    box.append(new PropertyFloat("f", 0, &f));
    box.append(new PropertyFloat("hf", PROPERTY_HALF_FLOAT, &hf));
    box.append(new PropertyDWORD("dw", 0, &dw));
    box.append(new PropertyUColor("c", 0, &c));
    Packet out(64, 0);
    box.serialize(out);
    Bytes bytes = written(out);
    // -1 as a signed varint, 300 unsigned, then raw little-endian words.
    ASSERT_GE(bytes.size(), 3u);
    // The sign sits in bit 0x40, so -1 is 0x40 + 1 = 0x41. 300 needs two bytes: its low seven bits
    // are 0x2c, plus 0x80 to announce another byte, giving 0xac; then 300 >> 7 = 2.
    EXPECT_EQ(bytes[0], 0x41);
    EXPECT_EQ(bytes[1], 0xac);
    EXPECT_EQ(bytes[2], 0x02);
    EXPECT_EQ(Bytes(bytes.end() - 8, bytes.end()), (Bytes{0x04, 0x03, 0x02, 0x01, 0xD0, 0xC0, 0xB0, 0xA0}));

    // Clearing the fields first proves that the values checked below came from the packet. The
    // same container then reads what it wrote, and no names or types are checked here, so the
    // order of the children is what matches bytes to fields.
    i = u = 0;
    d = f = hf = 0;
    dw = 0;
    c = 0;
    auto in = reader(bytes);
    box.serialize(*in);
    EXPECT_FALSE(in->bFailed);
    EXPECT_EQ(in->getLength(), static_cast<int>(bytes.size()));
    EXPECT_EQ(i, -1);
    EXPECT_EQ(u, 300);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(f, -0.75f);
    EXPECT_EQ(hf, 3.0f);
    EXPECT_EQ(dw, 0x01020304u);
    EXPECT_EQ(c.argb, 0xA0B0C0D0u);
}

TEST_F(Properties, ContainerLeavesOutChildrenByFlagAndDirection) {
    std::int32_t notNetwork = 1, notLocal = 2, onlyWriting = 3, onlyReading = 4, plain = 5;
    PropertyContainer box("box", 0);
    box.append(new PropertyInt("a", PROPERTY_NOT_NETWORK, &notNetwork));
    box.append(new PropertyInt("b", PROPERTY_NOT_LOCAL, &notLocal));
    box.append(new PropertyInt("w", PROPERTY_ONLY_WRITING, &onlyWriting));
    box.append(new PropertyInt("r", PROPERTY_ONLY_READING, &onlyReading));
    box.append(new PropertyInt("p", 0, &plain));
    // Only w and p are written, in the order they were appended. The flags on a and b keep them
    // out under all three packet settings, so neither turns up when the packet is marked local or
    // when it is not.
    for (int flags : {0, PACKET_LOCAL, PACKET_REGISTERED_ONLY}) {
        Packet out(16, flags);
        box.serialize(out);
        EXPECT_EQ(written(out), (Bytes{0x03, 0x05})) << flags;
    }
    // Reading takes the only-reading child and skips the only-writing one.
    auto in = reader({0x09, 0x0a});
    // The first byte goes to r and the second to p. A skipped child consumes nothing, so w and r
    // can occupy the same place in the packet, one for each direction.
    box.serialize(*in);
    EXPECT_EQ(onlyWriting, 3);
    EXPECT_EQ(onlyReading, 9);
    EXPECT_EQ(plain, 10);
    EXPECT_EQ(notNetwork, 1);
    EXPECT_EQ(notLocal, 2);
}

TEST_F(Properties, ResourcePointerTravelsByName) {
    QelBase skin;
    qel->pResourceManager->addResource("skinA", &skin);
    QelBase* target = &skin;
    PropertyPointer p("pSkin", PROPERTY_RESOURCE, &target, &QEL_CLASS_INFO(QelBase));
    Packet out(32, 0);
    p.serialize(out);
    // Starting from null, q can only reach the object by looking up the name it reads in the
    // shared resource registry.
    QelBase* back = nullptr;
    PropertyPointer q("pSkin", PROPERTY_RESOURCE, &back, &QEL_CLASS_INFO(QelBase));
    auto in = reader(written(out));
    q.serialize(*in);
    EXPECT_EQ(back, &skin);
}

TEST_F(Properties, RawPointerIsRefusedInLocalPackets) {
    QelBase object;
    QelBase* target = &object;
    PropertyPointer p("p", PROPERTY_RAW_POINTER, &target, &QEL_CLASS_INFO(QelBase));
    Packet out(32, PACKET_LOCAL);
    // The statement runs in a child process, which must exit with code 255 and print the message
    // to its error output. The test process itself carries on.
    EXPECT_EXIT(p.serialize(out), testing::ExitedWithCode(255), "Raw pointers cannot be serialised");
}
