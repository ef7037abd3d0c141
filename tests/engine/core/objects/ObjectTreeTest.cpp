/*
 * Exercises the object tree and its links: intrusive lists, the child walk, ticking and rendering,
 * destruction order, weak links, event delivery, picking and the engine's list of all objects.
 * Most tests build a small tree of Probe objects that write each tick, render and destruction into
 * one shared log, then compare the whole log, so order matters as much as content. A parent
 * deletes the children it still holds. Children are therefore made with new, or, when they are
 * locals, removed from the tree before the test ends.
 */
#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/ChildIterator.h"
#include "engine/core/objects/QelBase.h"
#include "engine/core/objects/WeakLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
using Log = std::vector<std::string>;

// An engine object that writes what happens to it into a shared log and can
// run an action during its own tick.
class Probe : public QelBase {
public:
    // A probe given a parent joins the end of its children and is then owned by it. The log is
    // held by reference and must outlive the probe.
    Probe(Log& log, std::string name, QelBase* parent = nullptr) : log(log), name(std::move(name)) {
        if (parent)
            parent->addChild(this);
    }
    // The body runs before the base class destructor, so the entry is written while this object is
    // still linked and before its own children die. With a watched list the entry also shows how
    // many elements that list still holds.
    ~Probe() override {
        std::string entry = "~" + name;
        if (watched)
            entry += " " + std::to_string(childCount(watched));
        log.push_back(entry);
    }
    void tick(double time, double dt) override {
        log.push_back("tick " + name);
        // The action runs before the base tick, which walks the children. Whatever it changes is
        // therefore in effect before any child of this probe ticks.
        if (onTick)
            onTick();
        QelBase::tick(time, dt);
    }
    void render() override {
        log.push_back("render " + name);
        QelBase::render();
    }
    bool onEvent(Event& e) override {
        // Stores a copy, so type, sender and param1 can be checked after the delivery has
        // returned.
        events.push_back(e);
        return false;
    }
    // Follows the raw next pointers, so dead and inactive elements count too, unlike in a
    // ChildIterator walk.
    static int childCount(BasicLink* list) {
        int n = 0;
        for (BasicLink* item = list->first; item; item = item->next)
            ++n;
        return n;
    }

    Log& log;
    std::string name;
    std::function<void()> onTick;
    BasicLink* watched = nullptr;
    std::vector<Event> events;
};

// The iterator starts in front of the first element, so advance must be called once before current
// is read. The name is copied before the next advance. The cast requires that the list holds
// nothing but probes.
std::vector<std::string> walk(BasicLink* list, int flags) {
    std::vector<std::string> names;
    ChildIterator it(list, flags);
    for (it.advance(); !it.bDone; it.advance())
        names.push_back(static_cast<Probe*>(it.current)->name);
    return names;
}

using Names = std::vector<std::string>;
} // namespace

TEST(LinkList, AppendPrependAndRemoveKeepTheHeadConsistent) {
    BasicLink head;
    BasicLink a, b, c;
    // The prepend in the middle makes the order a, b, c although b went in first.
    head.append(&b);
    head.prepend(&a);
    head.append(&c);
    EXPECT_EQ(head.first, &a);
    EXPECT_EQ(head.last, &c);
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(c.prev, &b);
    EXPECT_EQ(b.owner, &head);

    head.remove(&a);
    EXPECT_EQ(head.first, &b);
    EXPECT_EQ(b.prev, nullptr);
    EXPECT_EQ(a.owner, nullptr);
    EXPECT_EQ(a.next, nullptr);

    head.remove(&c);
    EXPECT_EQ(head.last, &b);
    EXPECT_EQ(b.next, nullptr);

    head.remove(&b);
    EXPECT_EQ(head.first, nullptr);
    EXPECT_EQ(head.last, nullptr);
    EXPECT_EQ(b.owner, nullptr);

    head.append(&a);
    head.append(&b);
    head.append(&c);
    // Removing the middle element must join its neighbours in both directions, a forwards to c and
    // c back to a.
    head.remove(&b);
    EXPECT_EQ(a.next, &c);
    EXPECT_EQ(c.prev, &a);
    // The elements are locals and the head is destroyed after them, so the list is emptied first.
    head.remove(&a);
    head.remove(&c);
}

TEST(LinkList, HeadDeletesItsElementsLastFirst) {
    Log log;
    auto* parent = new Probe(log, "parent");
    new Probe(log, "a", parent);
    new Probe(log, "b", parent);
    // Deletes the elements but leaves the parent alive, so the log holds no entry for the parent
    // yet.
    parent->deleteAll();
    EXPECT_EQ(log, (Log{"~b", "~a"}));
    EXPECT_EQ(parent->first, nullptr);
    delete parent;
}

TEST(LinkList, DestroyedLinkHeadDetachesItsElements) {
    // The engine's list of all objects may go before the objects in it; the
    // survivors must not be left pointing at the freed head.
    auto* head = new Link();
    auto* a = new Link();
    auto* b = new Link();
    head->append(a);
    head->append(b);
    // A Link head lets its elements go instead of deleting them, unlike an object that owns its
    // children. That is why a and b can be checked, and deleted by the test, afterwards.
    delete head;
    EXPECT_EQ(a->owner, nullptr);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(b->owner, nullptr);
    EXPECT_EQ(b->prev, nullptr);
    delete a;
    delete b;

    // A Link element destroyed while still in a list leaves it.
    Link list;
    auto* c = new Link();
    // Destroyed before list, as it was declared later, so it leaves the list by itself and needs
    // no removal.
    Link d;
    list.append(c);
    list.append(&d);
    delete c;
    EXPECT_EQ(list.first, &d);
    EXPECT_EQ(d.prev, nullptr);
}

TEST(ChildIterator, SkipsMarkedElementsAndHonoursDirectionAndFlags) {
    Log log;
    Probe root(log, "root");
    new Probe(log, "a", &root);
    auto* b = new Probe(log, "b", &root);
    auto* c = new Probe(log, "c", &root);

    EXPECT_EQ(walk(&root, 0), (Names{"a", "b", "c"}));
    EXPECT_EQ(walk(&root, ITER_REVERSE), (Names{"c", "b", "a"}));

    c->bInactive = true;
    EXPECT_EQ(walk(&root, 0), (Names{"a", "b"}));
    EXPECT_EQ(walk(&root, ITER_INCLUDE_INACTIVE | ITER_REVERSE), (Names{"c", "b", "a"}));

    // A marked element is never handed out; only a destroying walk kills it.
    b->bDead = true;
    // Here c is inactive and b is dead. The flag brings c back but not b, and the empty log shows
    // that b was passed over without being deleted.
    EXPECT_EQ(walk(&root, ITER_INCLUDE_INACTIVE), (Names{"a", "c"}));
    EXPECT_TRUE(log.empty());
    // Going backwards, the walk hands out c, deletes b on its way and then hands out a. The
    // pointer b must not be used from here on.
    EXPECT_EQ(walk(&root, ITER_INCLUDE_INACTIVE | ITER_DESTROY_DEAD | ITER_REVERSE), (Names{"c", "a"}));
    EXPECT_EQ(log, (Log{"~b"}));
    EXPECT_EQ(Probe::childCount(&root), 2);

    // An empty list ends at once; advancing past the end stays done.
    BasicLink empty;
    ChildIterator it(&empty, ITER_DESTROY_DEAD);
    it.advance();
    EXPECT_TRUE(it.bDone);
    // A second advance must neither restart the walk nor touch a null element.
    it.advance();
    EXPECT_TRUE(it.bDone);
    EXPECT_EQ(it.current, nullptr);
}

TEST(ObjectTree, ChildMarkedDeadDuringItsTickDiesBeforeTheNextSiblingTicks) {
    Log log;
    Probe root(log, "root");
    new Probe(log, "a", &root);
    auto* b = new Probe(log, "b", &root);
    new Probe(log, "c", &root);
    // Marking only sets a flag, so b can finish its own tick. The parent's walk deletes it when it
    // moves on, which puts "~b" between "tick b" and "tick c".
    b->onTick = [b] { b->bDead = true; };

    root.tick(0, 0.1);
    EXPECT_EQ(log, (Log{"tick root", "tick a", "tick b", "~b", "tick c"}));

    log.clear();
    root.render();
    EXPECT_EQ(log, (Log{"render root", "render a", "render c"}));
}

TEST(ObjectTree, SiblingMarkedDeadIsSkippedAndDestroyedAsTheWalkPasses) {
    Log log;
    Probe root(log, "root");
    auto* a = new Probe(log, "a", &root);
    new Probe(log, "b", &root);
    auto* c = new Probe(log, "c", &root);
    // The mark is set two places ahead of the walk. When the walk gets there, c is deleted without
    // a tick, so the log has "~c" but no "tick c".
    a->onTick = [c] { c->bDead = true; };

    root.tick(0, 0.1);
    EXPECT_EQ(log, (Log{"tick root", "tick a", "tick b", "~c"}));
}

TEST(ObjectTree, ChildAppendedDuringTheWalkTicksUnlessAppendedByTheLast) {
    Log log;
    Probe root(log, "root");
    auto* a = new Probe(log, "a", &root);
    auto* b = new Probe(log, "b", &root);
    // The action clears itself, so only the first tick adds a child. At that moment the walk
    // already knows that b comes next; it looks beyond b only later and then finds the new child.
    a->onTick = [&] {
        new Probe(log, "fromA", &root);
        a->onTick = nullptr;
    };
    root.tick(0, 0.1);
    EXPECT_EQ(log, (Log{"tick root", "tick a", "tick b", "tick fromA"}));

    // The walk had already read that nothing followed the last child.
    log.clear();
    // The last child is now fromA, which the first tick appended.
    Probe* last = nullptr;
    for (BasicLink* item = root.first; item; item = item->next)
        last = static_cast<Probe*>(item);
    last->onTick = [&] {
        new Probe(log, "fromLast", &root);
        last->onTick = nullptr;
    };
    root.tick(0, 0.1);
    // While fromA ticked, the walk had already noted that nothing follows, so fromLast is linked
    // but gets its first tick in the next round.
    EXPECT_EQ(log, (Log{"tick root", "tick a", "tick b", "tick fromA"}));
    log.clear();
    root.tick(0, 0.1);
    EXPECT_EQ(log, (Log{"tick root", "tick a", "tick b", "tick fromA", "tick fromLast"}));
    (void)b;
}

TEST(ObjectTree, TickPassesTheSameStepToTheStateMachineAndChildren) {
    Log log;
    Probe root(log, "root");
    auto* child = new Probe(log, "child", &root);
    // The change to state 4 has to be complete once the steps add up to 0.5. Two steps of 0.25
    // reach that value without rounding error, so the test covers the exact boundary.
    child->changeState(4, 0.5, false);
    root.tick(10.0, 0.25);
    root.tick(10.25, 0.25);
    EXPECT_DOUBLE_EQ(root.timeInState, 0.5);
    EXPECT_EQ(child->state, 4);
}

TEST(ObjectTree, DestroyingAParentKillsEachSubtreeBeforeItsRootLeaves) {
    Log log;
    auto* root = new Probe(log, "root");
    for (const char* n : {"1", "2", "3"}) {
        auto* child = new Probe(log, std::string("c") + n, root);
        auto* kid = new Probe(log, std::string("k") + n, child);
        // Both generations watch the root's list, so each entry tells how many direct children the
        // root still had at that moment.
        child->watched = root;
        kid->watched = root;
    }
    root->destroy();
    // The root logs first because its own destructor body precedes the deletion of its children.
    // Then c3 sees 3 and so does its child k3, which shows that c3 stays linked until its subtree
    // is dead. Only then does the count drop to 2 for c2.
    EXPECT_EQ(log, (Log{"~root", "~c3 3", "~k3 3", "~c2 2", "~k2 2", "~c1 1", "~k1 1"}));
}

TEST(ObjectTree, DeleteChildrenKillsLastFirstAndIgnoresAnEmptyObject) {
    Log log;
    Probe root(log, "root");
    root.deleteChildren();
    EXPECT_TRUE(log.empty());
    new Probe(log, "a", &root);
    new Probe(log, "b", &root);
    root.deleteChildren();
    EXPECT_EQ(log, (Log{"~b", "~a"}));
    EXPECT_EQ(root.first, nullptr);
    EXPECT_EQ(root.last, nullptr);
}

TEST(ObjectTree, RemoveChildDetachesWithoutDestroying) {
    Log log;
    Probe root(log, "root");
    Probe child(log, "child", &root);
    root.removeChild(&child);
    EXPECT_EQ(child.owner, nullptr);
    EXPECT_EQ(root.first, nullptr);
    EXPECT_EQ(child.getParent(), nullptr);
    root.addChild(&child);
    EXPECT_EQ(child.getParent(), &root);
    // The child is a local, and a parent deletes what it still holds, so it must leave the tree
    // before the scope ends.
    root.removeChild(&child);
}

TEST(WeakLinks, DestroyedTargetClearsEveryReferenceAndNotifiesEachHolderOnce) {
    Log log;
    Probe first(log, "first");
    Probe second(log, "second");
    auto* target = new Probe(log, "target");
    WeakLink one(&first);
    WeakLink two(&second);
    // Setting a target enters the link in the target's own weakLinks list, which is how a dying
    // target finds each reference to it.
    one.set(target);
    two.set(target);
    EXPECT_EQ(target->weakLinks.first, &one);
    EXPECT_EQ(target->weakLinks.last, &two);

    delete target;
    EXPECT_EQ(one.target, nullptr);
    EXPECT_EQ(two.target, nullptr);
    ASSERT_EQ(first.events.size(), 1u);
    ASSERT_EQ(second.events.size(), 1u);
    EXPECT_EQ(first.events[0].type, EVENT_LINK_LOST);
    // The notice names the lost link by its address, so a holder with several links can tell them
    // apart. The sender is null because the target is going away.
    EXPECT_EQ(first.events[0].param1, reinterpret_cast<std::intptr_t>(&one));
    EXPECT_EQ(first.events[0].sender, nullptr);
    EXPECT_EQ(second.events[0].param1, reinterpret_cast<std::intptr_t>(&two));

    // Nothing more arrives when the emptied links are cleared or destroyed.
    one.set(nullptr);
    EXPECT_EQ(first.events.size(), 1u);
}

TEST(WeakLinks, NoticesOrderedAsTheReferencesWereSet) {
    Log log;
    std::vector<WeakLink*> order;
    class Holder : public QelBase {
    public:
        explicit Holder(std::vector<WeakLink*>& order) : order(order) {}
        bool onEvent(Event& e) override {
            order.push_back(reinterpret_cast<WeakLink*>(e.param1));
            return true;
        }
        std::vector<WeakLink*>& order;
    } holder(order);
    auto* target = new Probe(log, "target");
    WeakLink a(&holder), b(&holder), c(&holder);
    // The links are set in a different order from their construction, so the result b, c, a can
    // only come from the order of the set calls.
    b.set(target);
    c.set(target);
    a.set(target);
    delete target;
    EXPECT_EQ(order, (std::vector<WeakLink*>{&b, &c, &a}));
}

TEST(WeakLinks, RetargetingSendsNothingAndClearingSendsOnce) {
    Log log;
    Probe holder(log, "holder");
    Probe x(log, "x");
    Probe y(log, "y");
    {
        WeakLink link(&holder);
        // Clearing a link that never had a target is no loss and sends nothing.
        link.set(nullptr);
        EXPECT_TRUE(holder.events.empty());
        link.set(&x);
        // Moves the link from the list of x to that of y in one step. The holder gets no notice,
        // since the link has a target before and after.
        link.set(&y);
        EXPECT_TRUE(holder.events.empty());
        EXPECT_EQ(x.weakLinks.first, nullptr);
        EXPECT_EQ(y.weakLinks.first, &link);
        link.set(nullptr);
        EXPECT_EQ(holder.events.size(), 1u);
        EXPECT_EQ(y.weakLinks.first, nullptr);
        // Gives the link a live target again, so that leaving the scope causes the second notice.
        link.set(&x);
    }
    // The link's own destruction counts as losing its target.
    EXPECT_EQ(holder.events.size(), 2u);
    EXPECT_EQ(x.weakLinks.first, nullptr);

    // A holder without a target of its own and a link without a holder.
    WeakLink orphan;
    orphan.set(&x);
    // With no holder there is nobody to notify, but the link must still leave the target's list.
    orphan.set(nullptr);
    EXPECT_EQ(x.weakLinks.first, nullptr);
}

TEST(WeakLinks, NoticeFromADestroyedSubtreeArrivesWhileTheTreeIsIntact) {
    // The holder is the target's own parent: the notice arrives from inside
    // the parent's destruction, and must find the holder whole enough to
    // take it.
    Log log;
    auto* parent = new Probe(log, "parent");
    auto* child = new Probe(log, "child", parent);
    // Allocated separately so that it outlives its holder and can be inspected after the tree is
    // gone.
    WeakLink* link = new WeakLink(parent);
    link->set(child);
    child->watched = parent;
    // The parent's Probe part is already destroyed when the child dies, so the notice reaches the
    // base class handler and not Probe::onEvent. The entry "~child 1" shows that the child was
    // still in the parent's list.
    parent->destroy();
    EXPECT_EQ(link->target, nullptr);
    EXPECT_EQ(log, (Log{"~parent", "~child 1"}));
    // The target is null by now, so deleting the link sends nothing to the holder that no longer
    // exists.
    delete link;
}

TEST(Events, DeliveryCapturesFromTheRootAndBubblesBack) {
    struct Tracer : QelBase {
        Tracer(Log& log, std::string name) : log(log), name(std::move(name)) {}
        bool onCaptureEvent(Event&) override {
            log.push_back("capture " + name);
            return bSwallow;
        }
        bool onEvent(Event&) override {
            log.push_back("on " + name);
            return false;
        }
        bool onBubbleEvent(Event&) override {
            log.push_back("bubble " + name);
            return false;
        }
        Log& log;
        std::string name;
        bool bSwallow = false;
    };
    Log log;
    Tracer root(log, "root");
    Tracer middle(log, "middle");
    Tracer leaf(log, "leaf");
    root.addChild(&middle);
    middle.addChild(&leaf);
    Event e;
    // The ancestors see the event twice, going down in the capture pass and coming back in the
    // bubble pass. The target gets onEvent alone.
    QelBase::deliverEvent(&leaf, e);
    EXPECT_EQ(log, (Log{"capture root", "capture middle", "on leaf", "bubble middle", "bubble root"}));

    // An ancestor that ignores input swallows the event in the capture pass.
    log.clear();
    middle.bIgnoreInput = true;
    QelBase::deliverEvent(&leaf, e);
    // Not even the root's capture handler is called, although the root stands above the object
    // that ignores input.
    EXPECT_EQ(log, (Log{}));
    // The target itself ignoring input skips its own handler only.
    log.clear();
    middle.bIgnoreInput = false;
    leaf.bIgnoreInput = true;
    QelBase::deliverEvent(&leaf, e);
    EXPECT_EQ(log, (Log{"capture root", "capture middle", "bubble middle", "bubble root"}));
    // The three objects are locals, so the tree is taken apart before they are destroyed.
    middle.removeChild(&leaf);
    root.removeChild(&middle);
}

TEST(Events, PickFindsTheTopMostHitAndCountsDown) {
    struct Hit : QelBase {
        explicit Hit(bool bHit) : bHit(bHit) {}
        bool hitTest() override { return bHit; }
        bool bHit;
    };
    Hit root(false);
    Hit below(true);
    Hit above(true);
    Hit hidden(true);
    root.addChild(&below);
    root.addChild(&above);
    above.addChild(&hidden);
    // The object would pass its hit test, so without this flag it would count as a further hit and
    // shift the results below.
    hidden.bIgnoreInput = true;
    // The number says how many hits to pass over, counted from the top, where a later sibling lies
    // above an earlier one. Here 0 gives above and 1 gives below, while 2 finds nothing because
    // the root itself is not hit. The call counts the variable down, so it is set anew each time.
    int n = 0;
    EXPECT_EQ(root.pick(n), &above);
    n = 1;
    EXPECT_EQ(root.pick(n), &below);
    n = 2;
    EXPECT_EQ(root.pick(n), nullptr);
    above.removeChild(&hidden);
    root.removeChild(&above);
    root.removeChild(&below);
}

TEST(ObjectTree, FindContextWithoutAnyScreenIsFatal) {
    Log log;
    Probe root(log, "root");
    Probe child(log, "child", &root);
    // Runs in a child process, so the fatal exit leaves this process and its tree untouched, and
    // the cleanup below still applies.
    EXPECT_EXIT(child.findContext(), testing::ExitedWithCode(255), "Could not find any Context object.");
    root.removeChild(&child);
}

TEST(AllObjects, ObjectsEnterAtTheEndAndLeaveWhenTheyDie) {
    auto* engine = new Qel(QelWithoutServices{});
    Log log;
    auto* a = new Probe(log, "a");
    auto* b = new Probe(log, "b");
    // Each object carries its own list node, whose target points back to the object. The list
    // therefore links the nodes and not the objects themselves.
    EXPECT_EQ(engine->allObjects.last, &b->allObjectsLink);
    EXPECT_EQ(b->allObjectsLink.prev, &a->allObjectsLink);
    EXPECT_EQ(b->allObjectsLink.target, b);
    delete b;
    EXPECT_EQ(engine->allObjects.last, &a->allObjectsLink);

    // An object that outlives the engine's list is dropped from it and can
    // still be destroyed safely afterwards.
    delete engine;
    // Without this the next object would try to enter the list of the deleted engine.
    qel = nullptr;
    EXPECT_EQ(a->allObjectsLink.owner, nullptr);
    delete a;

    // Without an engine an object is simply not entered.
    Probe loose(log, "loose");
    EXPECT_EQ(loose.allObjectsLink.owner, nullptr);
}

TEST(ObjectTree, FindContextReturnsTheNearestScreenItselfIncluded) {
    Context screen;
    Log log;
    Probe middle(log, "middle", &screen);
    Probe leaf(log, "leaf", &middle);
    // The search climbs past middle to the screen. It begins with the object itself, so a screen
    // finds itself and not an ancestor.
    EXPECT_EQ(leaf.findContext(), &screen);
    EXPECT_EQ(screen.findContext(), &screen);
    middle.removeChild(&leaf);
    screen.removeChild(&middle);
}
