// The focus router over a small tree of test objects whose hit test and
// event log the test controls; the pointer and keys are set on the input
// service directly, as its update would leave them.
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/focus/FocusRouter.h"
#include "engine/core/focus/QelEvent.h"
#include "engine/core/objects/WeakLink.h"
#include "engine/media/input/QelInput.h"
#include "platform/dinput8/DikCodes.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Shared by the probes and compared as a whole list, so a test pins the order of events and the
// absence of extra ones. An entry is the probe's name and the event's number, as in "upper:7"; 2
// is focus lost, 3 focus gained, 4 click, 5 drag, 6 key and 7 move.
std::vector<std::string> journal;

class Probe : public QelBase {
public:
    explicit Probe(std::string n, bool hit = false) : name(std::move(n)), bHit(hit) {}
    bool hitTest() override { return bHit; }
    bool onEvent(Event& e) override {
        journal.push_back(name + ":" + std::to_string(e.type));
        // The focus-lost event carries the object that gains the focus as a number in param2, null
        // when nothing does.
        if (e.type == EVENT_FOCUS_LOST)
            lostTo = reinterpret_cast<QelBase*>(e.param2);
        return true;
    }
    // Logs only when it swallows, so the capture pass leaves no trace in the other tests'
    // journals.
    bool onCaptureEvent(Event& e) override {
        if (bSwallow)
            journal.push_back(name + ":capture" + std::to_string(e.type));
        return bSwallow;
    }
    std::string name;
    bool bHit;
    bool bSwallow = false;
    // The address 1 marks "no focus-lost event yet"; null is itself a valid answer, so it can't
    // serve as the start value.
    QelBase* lostTo = reinterpret_cast<QelBase*>(1);
};

class Routing : public testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::scratchFolder("focus");
        // Starts bare, and the test fills in the services it needs. The tracking settings go into
        // the configuration before QelInput is constructed, so they are in place from its first
        // moment.
        engine = new Qel(QelWithoutServices{});
        engine->pConfig = new MemoryIniFile((dir / "test.cfg").string());
        engine->pConfig->setBool("QelInput", "bTrackKeyboard", false);
        engine->pConfig->setBool("QelInput", "bTrackMouse", false);
        engine->pConfig->setBool("QelInput", "bTrackJoystick", false);
        engine->pQelInput = new QelInput();
        engine->pFocusRouter = new FocusRouter();
        router = engine->pFocusRouter;
        input = engine->pQelInput;
        // The root itself misses the hit test, so once both children miss too the pointer is over
        // nothing.
        root = new Probe("root");
        lower = new Probe("lower", true);
        upper = new Probe("upper", true);
        root->addChild(lower);
        root->addChild(upper); // the later child lies on top
        journal.clear();
    }
    void TearDown() override {
        // The tree goes while the router still exists; the engine takes the router with it
        // afterwards. The global is then cleared so that it can't point at a deleted engine.
        delete root;
        delete engine; // its shutdown destroys the services the test made
        qel = nullptr;
        fs::remove_all(dir);
    }
    // One frame: the new button state and pointer, then a dispatch; the keys
    // the test set count as new in it.
    void step(bool leftDown, D3DXVECTOR3 pos) {
        // The old state must be saved before the new one is written, since a press or release
        // shows as the difference between the two. The delta likewise needs the old position:
        // going from x 10 to x 15 gives 5.
        input->prevMouseState = input->mouseState;
        input->mouseState.rgbButtons[0] = leftDown ? 0x80 : 0;
        input->mouseDelta = {pos.x - input->mousePos.x, pos.y - input->mousePos.y, pos.z - input->mousePos.z};
        input->mousePos = pos;
        router->dispatch(root);
        // Done after the dispatch, so a key set by the test is new for one step and merely held in
        // the next.
        std::memcpy(input->prevKeys, input->keys, sizeof input->keys);
    }
    fs::path dir;
    Qel* engine = nullptr;
    FocusRouter* router = nullptr;
    QelInput* input = nullptr;
    Probe* root = nullptr;
    Probe* lower = nullptr;
    Probe* upper = nullptr;
};

// Both children hit, so the top one is hovered first; a fresh Tab moves the hover to the one below
// without any pointer motion.
TEST_F(Routing, TabPicksTheSecondObjectUnderThePointer) {
    step(false, {10, 10, 0});
    EXPECT_EQ(router->getHover(), upper);
    input->keys[DIK_TAB] = 0x80;
    step(false, {10, 10, 0});
    EXPECT_EQ(router->getHover(), lower);
}

// The pointer starts at the origin, so the press at 10, 10 also counts as movement and brings a
// move and a drag after the focus. On release the click comes before the move.
TEST_F(Routing, PressFocusesAndReleaseNearbyClicks) {
    step(true, {10, 10, 0});
    EXPECT_EQ(router->getFocus(), upper);
    step(false, {11, 11, 0});
    EXPECT_EQ(journal, (std::vector<std::string>{"upper:3", "upper:7", "upper:5", "upper:4", "upper:7"}));
}

// The wheel is the z part of the position. A shift of 1 in both x and y still clicks in the test
// above, while 2 in z alone does not, though it is still reported as a move.
TEST_F(Routing, AWheelMoveOfTwoBetweenPressAndReleaseIsNoClick) {
    step(true, {10, 10, 0});
    journal.clear();
    step(false, {10, 10, 2});
    EXPECT_EQ(journal, (std::vector<std::string>{"upper:7"}));
}

TEST_F(Routing, MoveComesBeforeDragAndHoldingStillSendsNeither) {
    step(true, {10, 10, 0});
    journal.clear();
    step(true, {10, 10, 0});
    EXPECT_TRUE(journal.empty());
    step(true, {15, 10, 0});
    EXPECT_EQ(journal, (std::vector<std::string>{"upper:7", "upper:5"}));
}

// The flag is set on the root alone, yet the child beneath it loses both hover and focus at the
// next dispatch.
TEST_F(Routing, IgnoredSubtreesAreNeverHoveredAndLoseTheFocus) {
    step(true, {10, 10, 0});
    step(false, {10, 10, 0});
    ASSERT_EQ(router->getFocus(), upper);
    root->bIgnoreInput = true;
    journal.clear();
    step(false, {10, 10, 0});
    EXPECT_EQ(router->getHover(), nullptr);
    EXPECT_EQ(router->getFocus(), nullptr);
    // The focus-lost event is swallowed by the ignoring ancestor.
    EXPECT_TRUE(journal.empty());
}

TEST_F(Routing, PressOnEmptySpaceRemovesTheFocus) {
    step(true, {10, 10, 0});
    step(false, {10, 10, 0});
    upper->bHit = lower->bHit = false;
    journal.clear();
    step(true, {300, 300, 0});
    EXPECT_EQ(router->getFocus(), nullptr);
    EXPECT_EQ(journal.front(), "upper:2");
    // Null here differs from the start value 1, which proves that the event arrived and named no
    // successor.
    EXPECT_EQ(upper->lostTo, nullptr);
}

TEST_F(Routing, FocusLostComesBeforeFocusGainedAndRepeatsSendNothing) {
    router->setFocus(lower);
    router->setFocus(lower);
    router->setFocus(upper);
    EXPECT_EQ(journal, (std::vector<std::string>{"lower:3", "lower:2", "upper:3"}));
    EXPECT_EQ(lower->lostTo, upper);
}

// The event is aimed at the upper child, but the root gets to see it first; once swallowed, it
// never reaches the target, or "upper:6" would follow.
TEST_F(Routing, CaptureRunsFromTheRootAndSwallows) {
    root->bSwallow = true;
    router->sendEvent(EVENT_KEY, router, upper);
    EXPECT_EQ(journal, (std::vector<std::string>{"root:capture6"}));
}

TEST_F(Routing, AKeyGoesToTheFocusObject) {
    router->setFocus(lower);
    journal.clear();
    input->keys[DIK_Q] = 0x80;
    // The position equals the starting one, so no move event mixes in. The upper child lies under
    // the pointer, yet the key follows the focus.
    step(false, {0, 0, 0});
    EXPECT_EQ(journal, (std::vector<std::string>{"lower:6"}));
}

TEST_F(Routing, ADestroyedFocusObjectLeavesWithoutAnEvent) {
    router->setFocus(upper);
    journal.clear();
    delete upper;
    // TearDown deletes the root later, so the deleted child must also have left the tree by
    // itself.
    upper = nullptr;
    EXPECT_EQ(router->getFocus(), nullptr);
    EXPECT_TRUE(journal.empty());
}

// A holder that counts its link-lost notices.
class Holder : public QelBase {
public:
    bool onEvent(Event& e) override {
        if (e.type == EVENT_LINK_LOST)
            ++lost;
        return true;
    }
    int lost = 0;
};

// Moving a link from one live object to another is silent, and so is setting none twice; only the
// change from an object to none notifies the holder.
TEST_F(Routing, LinkLostIsSentOnceWhenALinkGoesToNone) {
    Holder holder;
    WeakLink link(&holder);
    link.set(lower);
    link.set(upper);
    EXPECT_EQ(holder.lost, 0);
    link.set(nullptr);
    EXPECT_EQ(holder.lost, 1);
    link.set(nullptr);
    EXPECT_EQ(holder.lost, 1);
}

} // namespace
