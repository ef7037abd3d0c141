// Object lists: which children a pass updates and destroys, objects added
// during a pass, deletion of the children from inside the walk, and game
// objects drawn by a screen's render.
#include "game/core/ObjectList.h"

#include "engine/core/engine/Context.h"
#include "game/core/GameWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A game object that logs its updates and runs an optional step in them.
class Probe : public GameObject {
public:
    Probe(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    ~Probe() override { log.push_back("~" + name); }
    void update() override {
        log.push_back(name);
        if (step)
            step();
    }
    std::string name;
    std::vector<std::string>& log;
    std::function<void()> step;
};

class List : public gametest::GameWorld {
protected:
    Probe* add(const std::string& name) {
        auto* p = new Probe(name, log);
        list.append(p);
        return p;
    }
    std::vector<std::string> log;
    ObjectList list;
};

TEST_F(List, DeadChildrenGoUnupdatedAndInactiveOnesStay) {
    add("a");
    add("b")->bDead = true;
    add("c")->bInactive = true;
    Probe* d = add("d");
    d->step = [d] { d->bDead = true; };
    add("e");
    list.update();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "~b", "d", "~d", "e"}));
    log.clear();
    list.update();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "e"}));
}

TEST_F(List, ObjectsAddedDuringAPassRunInItUnlessTheLastChildAddedThem) {
    Probe* a = add("a");
    Probe* b = add("b");
    a->step = [&] { add("fromA"); a->step = nullptr; };
    b->step = [&] { add("fromB"); b->step = nullptr; };
    list.update();
    // "fromA" is appended after b, so b is no longer last when it runs and
    // "fromB" comes after "fromA", which is then the last child.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "fromA", "fromB"}));

    log.clear();
    ObjectList other;
    auto* only = new Probe("only", log);
    other.append(only);
    only->step = [&] { other.append(new Probe("late", log)); only->step = nullptr; };
    other.update();
    EXPECT_EQ(log, (std::vector<std::string>{"only"}));
    log.clear();
    other.update();
    EXPECT_EQ(log, (std::vector<std::string>{"only", "late"}));
    log.clear();
}

TEST_F(List, ClearingTheListFromInsideItsWalkMarksThenDestroys) {
    for (int who = 0; who < 3; ++who) {
        SCOPED_TRACE(who);
        log.clear();
        Probe* children[3] = {add("a"), add("b"), add("c")};
        children[who]->step = [&] { list.deleteChildren(); };
        list.update();
        EXPECT_EQ(list.first, nullptr);
        // The child that cleared was not freed under its own update, the
        // ones after it were never updated, and all are gone by the end.
        std::vector<std::string> updated(log.begin(), log.begin() + who + 1);
        std::vector<std::string> expected{"a", "b", "c"};
        expected.resize(static_cast<std::size_t>(who) + 1);
        EXPECT_EQ(updated, expected);
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s[0] == '~'; }), 3);
    }
}

TEST_F(List, DeletingChildrenOutsideAWalkDestroysAtOnce) {
    add("a");
    add("b");
    list.deleteChildren();
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"~b", "~a"}));
}

TEST_F(List, AScreenUpdatesItsGameObjectsWhenItRendersEvenUnticked) {
    Context screen;
    auto* probe = new Probe("p", log);
    screen.append(probe);
    screen.render();
    screen.render();
    screen.tick(0.04, 0.04);
    EXPECT_EQ(log, (std::vector<std::string>{"p", "p"}));
}

} // namespace
