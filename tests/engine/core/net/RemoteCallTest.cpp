/*
 * Follows remote calls from their class records through serialization and sending to their effect
 * on objects. The fixture makes a role current in the network service; that role maps ids to
 * objects, collects messages in its outgoing packet and holds the flags saying which kind of call
 * is running. Sending writes the message type, the class id, the target's id and the payload, and
 * the receiver builds the call from the class record's factory and reads the rest. The later tests
 * cover which side may send or run a call, and the functions that delete objects, change state and
 * serialize whole objects.
 */
#include "engine/core/engine/Qel.h"
#include "engine/core/net/NetConnection.h"
#include "engine/core/net/NetRole.h"
#include "engine/core/net/Packet.h"
#include "engine/core/net/QelNetwork.h"
#include "engine/core/net/RPC.h"
#include "engine/core/net/RPCAddChild.h"
#include "engine/core/net/RPCChangeState.h"
#include "engine/core/net/RPCDeleteChildren.h"
#include "engine/core/net/RPCDestroyObject.h"
#include "engine/core/net/RPCRemoveChild.h"
#include "engine/core/net/RPCSeedRandom.h"
#include "engine/core/net/RPCSetState.h"
#include "engine/core/net/UIDCounterSync.h"
#include "engine/core/objects/ClassRegistry.h"
#include "engine/core/properties/Property.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDWORD.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyPointer.h"

#include "support/PacketBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::Bytes;
using testsupport::written;

// An engine with the network service and a current role whose messages are
// counted on an emulated connection.
class RoleFixture : public ::testing::Test {
protected:
    // Class indexes are needed for sending and counting calls, so the registry is sorted first.
    // The connection is built after the service is attached to the engine, and the role only
    // borrows the connection.
    void SetUp() override {
        ClassRegistry* registry = ClassRegistry::instance();
        if (registry->records.empty())
            registry->sortByName();
        engine = std::make_unique<Qel>(QelWithoutServices{});
        network = std::make_unique<QelNetwork>();
        engine->pQelNetwork = network.get();
        connection = std::make_unique<NetConnection>(NetAddress("127.0.0.1:0"));
        role = std::make_unique<NetRole>();
        role->pConnection = connection.get();
        role->bServer = true;
        network->THEROLE = role.get();
    }
    // The role stops being current before it is destroyed, and it goes before the connection it
    // points to. The service outlives both, because connections depend on it.
    void TearDown() override {
        network->THEROLE = nullptr;
        role.reset();
        connection.reset();
        engine->pQelNetwork = nullptr;
        network.reset();
        engine.reset();
        qel = nullptr;
    }
    // Sets both halves of a registration, since writing looks at the object's id and reading looks
    // in the role's map. The map does not own the object.
    void registerObject(QelBase& o, int id) {
        o.objectUID = id;
        role->objectsByUID[id] = &o;
    }

    std::unique_ptr<Qel> engine;
    std::unique_ptr<QelNetwork> network;
    std::unique_ptr<NetConnection> connection;
    std::unique_ptr<NetRole> role;
};

// Declared after a test's registered objects, so the role has ended when
// they die (a registered object dies only through the role otherwise).
struct RoleEnds {
    QelNetwork* network;
    // Locals are destroyed in reverse order, so this runs before the destructors of objects
    // declared earlier in the test. The role itself stays alive until TearDown.
    ~RoleEnds() { network->THEROLE = nullptr; }
};

// Records the role's in-call flags while it executes.
class ProbeCall : public RPC {
public:
    void execute() override {
        ++runs;
        sawInServer = currentNetRole()->bInServerRPC;
        sawInClient = currentNetRole()->bInClientRPC;
    }
    int runs = 0;
    bool sawInServer = false;
    bool sawInClient = false;
};

class Watched : public QelBase {
public:
    // The flag is written from the destructor, so it must outlive the object.
    explicit Watched(bool* gone_) : gone(gone_) {}
    ~Watched() override { *gone = true; }
    bool* gone;
};

class StateProbe : public QelBase {
public:
    void onStateChange() override { ++changes; }
    int changes = 0;
};

}  // namespace

// The record's name is an underscore and the hash in eight hexadecimal digits. The factory hands
// over a new call, which the caller owns and which must report the very record it came from.
TEST(RemoteCallRecords, BuiltInCallsAreHashNamedRecordsWithBothSidesSet) {
    struct Case {
        std::uint32_t hash;
        const char* name;
        const char* parent;
    } cases[] = {
        {0xae3f6255, "_ae3f6255", "RPC"}, {0x02468b57, "_02468b57", "RPC"}, {0x98af025c, "_98af025c", "RPC"},
        {0x67719ab0, "_67719ab0", "RPC"}, {0x9a4605a1, "_9a4605a1", "RPC"}, {0x21ae2a05, "_21ae2a05", "RPC"},
        {0x7b13321b, "_7b13321b", "RPC"}, {0xcfad751b, "_cfad751b", "RPC"}, {0x4472ef3a, "_4472ef3a", "RPC"},
    };
    for (const Case& k : cases) {
        ClassInfo* record = ClassRegistry::instance()->findByHash(k.hash);
        ASSERT_NE(record, nullptr) << k.name;
        EXPECT_EQ(record->name, k.name);
        ASSERT_NE(record->parent, nullptr);
        EXPECT_EQ(record->parent->name, k.parent);
        ASSERT_NE(record->factory, nullptr);
        std::unique_ptr<RPC> call(static_cast<RPC*>(record->factory()));
        EXPECT_EQ(call->getClassInfo(), record);
        EXPECT_TRUE(call->bServerSide && call->bClientSide) << k.name;
        EXPECT_FALSE(call->bForward);
        EXPECT_EQ(call->target, nullptr);
    }

    // The plain base class has neither side set, so the derived calls' flags are their own and not
    // inherited defaults.
    std::unique_ptr<RPC> base(RPC::create());
    EXPECT_EQ(base->getClassInfo()->name, "RPC");
    EXPECT_EQ(base->getClassInfo()->hash, 0x00016765u);
    EXPECT_EQ(base->getClassInfo()->parent, nullptr);
    EXPECT_FALSE(base->bServerSide || base->bClientSide || base->bForward);

    UIDCounterSync sync;
    EXPECT_EQ(sync.getClassInfo()->name, "_04790976");
    EXPECT_EQ(sync.getClassInfo()->hash, 0x04790976u);
    EXPECT_EQ(sync.getClassInfo()->parent->name, "QelBase");
}

namespace {

// The class names and texts of a container's properties, first to last.
std::vector<std::string> describeProperties(PropertyContainer& container) {
    // Each line has the form PropertyInt '' 4. The cast holds only for a container whose children
    // are all properties.
    std::vector<std::string> out;
    for (BasicLink* l = container.first; l != nullptr; l = l->next) {
        auto* p = static_cast<Property*>(l);
        out.push_back(p->getClassInfo()->getName() + " '" + p->name + "' " + p->toString());
    }
    return out;
}

}  // namespace

// A call's target is not among its properties, only its payload, so a call without payload lists
// nothing. Texts that depend on an address or on number formatting are obtained from a property
// made over the same field, not written out.
TEST(RemoteCallRecords, BuiltInCallsDescribeTheirPayloadAsUnnamedProperties) {
    QelBase child;
    RPCAddChild add;
    add.child = &child;
    RPCRemoveChild remove;
    RPCDestroyObject destroy;
    RPCSetState set;
    set.state = 4;
    RPCChangeState change;
    change.state = 7;
    change.duration = 0.5;
    RPCSeedRandom seed;
    seed.seed = 99;
    RPCDeleteChildren none;
    struct Case {
        RPC* call;
        std::vector<std::string> expected;
    } cases[] = {
        {&add, {"PropertyPointer '' " + PropertyPointer("", 0, &add.child, nullptr).toString()}},
        {&remove, {"PropertyPointer '' NULL"}},
        {&destroy, {"PropertyPointer '' NULL"}},
        {&set, {"PropertyInt '' 4"}},
        {&change, {"PropertyInt '' 7", "PropertyDouble '' " + PropertyDouble("", 0, &change.duration).toString()}},
        {&seed, {"PropertyDWORD '' " + PropertyDWORD("", 0, &seed.seed).toString()}},
        {&none, {}},
    };
    for (const Case& c : cases) {
        PropertyContainer container("", 0);
        c.call->registerProperties(&container);
        EXPECT_EQ(describeProperties(container), c.expected) << c.call->getClassInfo()->getName();
    }
}

TEST_F(RoleFixture, SyncObjectCarriesTheRoleIdCounter) {
    // Set before the container is built, which also needs a current role, because the property
    // refers to the role's own counter.
    role->nextObjectUID = 300;
    UIDCounterSync sync;
    std::unique_ptr<PropertyContainer> container(QelBase::createPropertyContainer(&sync));
    // The counter follows the properties that come from the base class, so it is the last one.
    auto* counter = static_cast<Property*>(container->last);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->getClassInfo()->getName(), "PropertyInt");
    EXPECT_EQ(counter->name, "THEROLE->nextObjectUID");
    EXPECT_EQ(counter->toString(), "300");
    // The property reads the live field, so the new value shows without building the container
    // again.
    role->nextObjectUID = 301;
    EXPECT_EQ(counter->toString(), "301");
}

TEST_F(RoleFixture, ChangeStateMessageInACheckedPacket) {
    // The flags decide the form of the class id and must be set before the call is sent; the
    // reader below uses the same ones.
    role->outgoingPacket.flags = PACKET_CHECKED;
    QelBase target;
    RoleEnds roleEnds{network.get()};
    registerObject(target, 7);
    RPCChangeState call;
    call.target = &target;
    call.state = 2;
    call.duration = 0.1;
    role->sendRPC(&call);
    // 0x03 holds the two bits of the message type. Then come the class hash low byte first, target
    // id 7, state 2 and the duration as the half float 0x2e66.
    EXPECT_EQ(written(role->outgoingPacket), (Bytes{0x03, 0x1b, 0x32, 0x13, 0x7b, 0x07, 0x02, 0x66, 0x2e}));
    // Sending alters the call itself: its duration becomes the float nearest to 0.1. The receiver
    // gets the coarser half-float value checked further down, so the two sides hold slightly
    // different durations.
    EXPECT_EQ(call.duration, static_cast<double>(0.1f));  // narrowed to single precision
    EXPECT_EQ(role->rpcCounts.at(static_cast<std::size_t>(call.getClassInfo()->index)), 1);
    EXPECT_EQ(connection->getCurrentStats()->messageCounts[MESSAGE_RPC], 1u);

    // Read back on the other side.
    Packet in(64, PACKET_CHECKED);
    Bytes bytes = written(role->outgoingPacket);
    in.beginReading(bytes.data(), static_cast<int>(bytes.size()));
    // The type is gathered bit by bit into a zeroed value, since doBit changes one bit and keeps
    // the others.
    int type = 0;
    in.doBit(0, type);
    in.doBit(1, type);
    EXPECT_EQ(type, MESSAGE_RPC);
    const ClassInfo* info = nullptr;
    in.doClassID(info);
    ASSERT_EQ(info, call.getClassInfo());
    // The class id only selects the record. The object comes from its factory, and serialize then
    // reads the target and payload, turning id 7 back into a pointer through the role's map.
    std::unique_ptr<RPC> received(static_cast<RPC*>(info->factory()));
    received->serialize(in);
    auto* changeState = static_cast<RPCChangeState*>(received.get());
    EXPECT_EQ(changeState->target, &target);
    EXPECT_EQ(changeState->state, 2);
    EXPECT_EQ(changeState->duration, 0.0999755859375);
    EXPECT_FALSE(in.bFailed);
}

TEST_F(RoleFixture, DeleteChildrenMessageInAPlainPacket) {
    role->outgoingPacket.flags = 0;
    QelBase target;
    RoleEnds roleEnds{network.get()};
    registerObject(target, 9);
    RPCDeleteChildren call;
    call.target = &target;
    role->sendRPC(&call);
    int index = call.getClassInfo()->index;
    // Below 128 the index takes one byte, which the expected message relies on. Target id 9
    // follows and, without a payload, ends the message.
    ASSERT_LT(index, 128);
    EXPECT_EQ(written(role->outgoingPacket), (Bytes{0x03, static_cast<std::uint8_t>(index), 0x09}));
}

TEST_F(RoleFixture, PayloadsTravelBothWays) {
    QelBase target, child;
    RoleEnds roleEnds{network.get()};
    registerObject(target, 1);
    registerObject(child, 130);

    RPCSeedRandom seed;
    seed.seed = 0x12345678;
    RPCSetState setState;
    setState.target = &target;
    setState.state = -100;
    RPCAddChild addChild;
    addChild.target = &target;
    addChild.child = &child;
    struct Case {
        RPC* call;
        Bytes bytes;
    } cases[] = {
        {&seed, {0x00, 0x78, 0x56, 0x34, 0x12}},
        {&setState, {0x01, 0xe4, 0x01}},
        {&addChild, {0x01, 0x82, 0x01}},
    };
    for (const Case& c : cases) {
        Packet out(64, 0);
        c.call->serialize(out);
        EXPECT_EQ(written(out), c.bytes) << c.call->getClassInfo()->name;
        Packet in(64, 0);
        in.beginReading(c.bytes.data(), static_cast<int>(c.bytes.size()));
        std::unique_ptr<RPC> back(static_cast<RPC*>(c.call->getClassInfo()->factory()));
        back->serialize(in);
        // The static type is only the base class, so the fields are compared by writing the
        // received call again and expecting the same bytes.
        Packet again(64, 0);
        back->serialize(again);
        EXPECT_EQ(written(again), c.bytes);
    }

    // Executing the call seeds the role's generator; equal first numbers show that it matches a
    // standard generator with the same seed.
    seed.execute();
    std::mt19937 expected(0x12345678);
    EXPECT_EQ(role->mersenneTwister(), expected());
}

// The calls run directly on pointers and nothing is sent, so no object needs an id here.
TEST_F(RoleFixture, CallsChangeTheTreeAndStateOfTheirTarget) {
    StateProbe target;
    auto* child = new QelBase;
    RPCAddChild add;
    add.target = &target;
    add.child = child;
    add.execute();
    EXPECT_EQ(target.last, child);
    add.execute();  // already a child: not linked twice
    EXPECT_EQ(target.first, target.last);

    RPCRemoveChild remove;
    remove.target = &target;
    remove.child = child;
    // Removing only unlinks the child. It still exists and is added again below for the next call
    // to clear away.
    remove.execute();
    EXPECT_EQ(target.first, nullptr);
    target.addChild(child);

    RPCDeleteChildren clear;
    clear.target = &target;
    clear.execute();
    EXPECT_EQ(target.first, nullptr);

    // Sets the state alone: the pending state stays 0 and onStateChange is not run, unlike in
    // changeStateNet.
    RPCSetState set;
    set.target = &target;
    set.state = 4;
    set.execute();
    EXPECT_EQ(target.state, 4);
    EXPECT_EQ(target.stateGoto, 0);
    EXPECT_EQ(target.changes, 0);
}

// A server sends client-side calls unless it is already inside one, and a client sends server-side
// calls marked for forwarding unless it is already inside a server call. Calls meant for the
// machine's own side are not sent. In the sixth case a client inside a server call gets a plain
// refusal for a call it cannot forward; outside of one, the next test shows, this is fatal.
TEST_F(RoleFixture, WhetherACallIsSentFollowsTheSideRules) {
    struct Case {
        bool bServer, bServerSide, bClientSide, bForward, bInServer, bInClient, bSent;
    } cases[] = {
        {true, false, true, false, false, false, true},
        {true, false, true, false, false, true, false},
        {true, true, false, false, false, false, false},
        {false, true, false, true, false, false, true},
        {false, true, false, true, true, false, false},
        {false, true, false, false, true, false, false},
        {false, false, true, false, false, false, false},
    };
    QelBase target;
    for (const Case& c : cases) {
        role->bServer = c.bServer;
        role->bInServerRPC = c.bInServer;
        role->bInClientRPC = c.bInClient;
        ProbeCall call;
        call.target = &target;
        call.bServerSide = c.bServerSide;
        call.bClientSide = c.bClientSide;
        call.bForward = c.bForward;
        EXPECT_EQ(call.executeRemotely(), c.bSent)
            << c.bServer << c.bServerSide << c.bClientSide << c.bForward << c.bInServer << c.bInClient;
    }
}

TEST_F(RoleFixture, ClientMayNotMakeAServerCallItCannotForward) {
    role->bServer = false;
    QelBase root;
    EXPECT_EXIT(
        {
            RPCDestroyObject call;
            call.target = &root;
            call.executeRemotely();
        },
        testing::ExitedWithCode(255), "Can't call 'QelBase::_4472ef3a' client-side.");
}

// A call runs only where its side matches the role's. While it runs, the two flags mirror the
// call's own sides, whatever they were before.
TEST_F(RoleFixture, LocalExecutionRunsInTheCallsContextAndRestoresTheFlags) {
    struct Case {
        bool bServer, bServerSide, bClientSide;
        int runs;
    } cases[] = {
        {true, true, false, 1},
        {true, false, true, 0},
        {false, false, true, 1},
        {false, true, false, 0},
    };
    for (const Case& c : cases) {
        role->bServer = c.bServer;
        role->bInServerRPC = false;
        // Starts out true, so that restoring the old value can be told from simply clearing it.
        role->bInClientRPC = true;
        ProbeCall call;
        call.bServerSide = c.bServerSide;
        call.bClientSide = c.bClientSide;
        call.executeLocally();
        EXPECT_EQ(call.runs, c.runs);
        if (c.runs) {
            EXPECT_EQ(call.sawInServer, c.bServerSide);
            EXPECT_EQ(call.sawInClient, c.bClientSide);
        }
        EXPECT_FALSE(role->bInServerRPC);
        EXPECT_TRUE(role->bInClientRPC);
    }
}

// The message targets root by id 2 and names the deleted object by id 5. That id must be written
// before the object is unregistered and destroyed, or there would be nothing valid to send.
TEST_F(RoleFixture, ServerDeletesANetworkObjectAndTellsTheClients) {
    QelBase root;
    RoleEnds roleEnds{network.get()};
    registerObject(root, 2);
    role->pRootObject = &root;
    bool bGone = false;
    auto* object = new Watched(&bGone);
    registerObject(*object, 5);
    role->outgoingPacket.flags = PACKET_CHECKED;
    netDelete(&root, object);
    EXPECT_TRUE(bGone);
    EXPECT_EQ(role->objectsByUID.count(5), 0u);
    EXPECT_EQ(written(role->outgoingPacket), (Bytes{0x03, 0x3a, 0xef, 0x72, 0x44, 0x02, 0x05}));
}

TEST_F(RoleFixture, RoleLookupsOfUnknownObjectsAreFatal) {
    EXPECT_EXIT(role->findObject(42), testing::ExitedWithCode(255), "Could not find object ID 42");
    QelBase unregistered;
    EXPECT_EXIT(role->unregisterObject(&unregistered), testing::ExitedWithCode(255), "o->isValidUID\\(\\)");
    // Null is accepted and does nothing, whereas an object without an id is fatal. Unregistering a
    // known object removes the map entry and resets its id to -1.
    role->unregisterObject(nullptr);
    QelBase known;
    registerObject(known, 3);
    role->unregisterObject(&known);
    EXPECT_EQ(known.objectUID, -1);
    EXPECT_EQ(role->objectsByUID.count(3), 0u);
}

TEST_F(RoleFixture, NetworkStateChangeOnServerAndClient) {
    StateProbe o;
    // Duration 0 applies the state at once and runs onStateChange one time; asking for the same
    // state again changes nothing.
    changeStateNet(3, 0, &o);
    EXPECT_EQ(o.state, 3);
    EXPECT_EQ(o.changes, 1);
    changeStateNet(3, 0, &o);
    EXPECT_EQ(o.changes, 1);

    role->bServer = true;
    // Set to true beforehand to show that the server puts the flag back as it found it.
    role->bInClientRPC = true;
    // A positive duration on the server only notes the goal and the time left; the current state
    // stays 3 and onStateChange does not run.
    changeStateNet(5, 2.0, &o);
    EXPECT_EQ(o.state, 3);
    EXPECT_EQ(o.stateGoto, 5);
    EXPECT_EQ(o.stateLeft, 2.0);
    EXPECT_TRUE(role->bInClientRPC);  // restored
    // A negative duration takes effect at once, like 0, and replaces the change to 5 that was
    // still pending.
    changeStateNet(6, -1.0, &o);
    EXPECT_EQ(o.state, 6);
    EXPECT_EQ(o.timeInState, 0);
    EXPECT_EQ(o.changes, 2);

    role->bServer = false;
    role->bInServerRPC = true;
    // A client notes the goal but does not keep the requested 0.5: the time left becomes 999999.0
    // and the current state stays as it was.
    changeStateNet(8, 0.5, &o);
    EXPECT_EQ(o.state, 6);
    EXPECT_EQ(o.stateGoto, 8);
    EXPECT_EQ(o.stateLeft, 999999.0);
    EXPECT_TRUE(role->bInServerRPC);
}

TEST(NetworkStateChange, ZeroDurationNeedsNoRole) {
    StateProbe o;
    // The request is compared with the pending state, so asking for 4 when 4 is already the goal
    // does nothing.
    o.stateGoto = 4;
    changeStateNet(4, 0, &o);
    EXPECT_EQ(o.changes, 0);
    changeStateNet(1, 0, &o);
    EXPECT_EQ(o.state, 1);
    EXPECT_EQ(o.stateGoto, 1);
    EXPECT_EQ(o.changes, 1);
}

// The object's properties come first; the checks below cover what follows them.
bool endsWith(const Bytes& bytes, const Bytes& tail) {
    // The size is compared first, because stepping back by a longer tail would leave the start of
    // the buffer.
    return bytes.size() >= tail.size() && std::equal(tail.begin(), tail.end(), bytes.end() - tail.size());
}

TEST_F(RoleFixture, ObjectStateCarriesMarkerAndRegisteredChildren) {
    QelBase lonely;
    Packet checked(256, PACKET_CHECKED);
    netSerializeObject(&lonely, checked);
    // The marker 0xfefdfcfb is written low byte first, and the zero after it ends an empty child
    // list.
    EXPECT_TRUE(endsWith(written(checked), Bytes{0xfb, 0xfc, 0xfd, 0xfe, 0x00}));

    QelBase parent;
    auto* a = new QelBase;
    auto* hidden = new QelBase;
    auto* b = new QelBase;
    parent.addChild(a);
    parent.addChild(hidden);
    parent.addChild(b);
    registerObject(*a, 4);
    registerObject(*b, 6);
    hidden->bDead = true;  // marked children are visited too
    Packet registeredOnly(256, PACKET_REGISTERED_ONLY);
    netSerializeObject(&parent, registeredOnly);
    // Ids 4 and 6 appear in child order and the zero ends the list. The unregistered child leaves
    // no trace under this flag.
    EXPECT_TRUE(endsWith(written(registeredOnly), Bytes{0x01, 0x04, 0x06, 0x00}));

    // The other side appends the children it finds, in order.
    parent.removeChild(a);
    parent.removeChild(b);
    QelBase copy;
    RoleEnds roleEnds{network.get()};
    Packet in(256, PACKET_REGISTERED_ONLY);
    Bytes bytes = written(registeredOnly);
    in.beginReading(bytes.data(), static_cast<int>(bytes.size()));
    netSerializeObject(&copy, in);
    EXPECT_EQ(copy.first, a);
    EXPECT_EQ(copy.last, b);
    EXPECT_FALSE(in.bFailed);
    EXPECT_EQ(in.getLength(), static_cast<int>(bytes.size()));

    // Only the unregistered child is left under parent. Without the registered-only flag it is not
    // skipped, and writing it needs an id it does not have.
    EXPECT_EXIT(
        {
            Packet all(256, 0);
            netSerializeObject(&parent, all);
        },
        testing::ExitedWithCode(255), "objectUID>=0");
}

TEST_F(RoleFixture, CheckedStateWithAWrongMarkerIsFatal) {
    QelBase o;
    Packet out(256, PACKET_CHECKED);
    netSerializeObject(&o, out);
    Bytes bytes = written(out);
    ASSERT_GE(bytes.size(), 5u);
    // The zero ending the child list is the final byte, so the marker's highest byte is the one
    // before it. Changing 0xfe to 0xff makes the marker read as 0xfffdfcfb, which is fatal at once
    // and does not merely set bFailed.
    bytes[bytes.size() - 2] = 0xff;  // the marker's last byte
    Packet in(256, PACKET_CHECKED);
    in.beginReading(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EXIT(netSerializeObject(&o, in), testing::ExitedWithCode(255), "marker==0xfefdfcfb");
}
