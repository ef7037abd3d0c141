// The player list on the real program: picking rows by their bands, the
// limits of Add and Delete, the confirmed delete, and the buttons over the
// rows of a long list read from a file.
#include "frontend/screens/ContextEnterName.h"
#include "frontend/screens/ContextMessageBox.h"
#include "frontend/screens/ContextPlayers.h"
#include "frontend/widgets/MenuItemButton.h"

#include "support/FrontEndFixture.h"

#include <string>

namespace {

using testsupport::FrontEndFixture;

class Players : public FrontEndFixture {
protected:
    // Adds profiles named P0, P1 and so on to those already present, and selects the first before
    // the list is built. A test that needs another current profile sets it after this call.
    ContextPlayers* open(int profiles) {
        for (int i = 0; i < profiles; ++i)
            global->profiles.addProfile("P" + std::to_string(i));
        global->profiles.currentProfile = 0;
        auto* list = new ContextPlayers();
        push(list);
        return list;
    }
    // Clicks the button, then Yes (pButton1) or No (pButton2) in the box that opens. dy moves the
    // first click off the button's centre. A failed ASSERT leaves only this method, so callers
    // check for themselves that the list is back on top.
    void answer(MenuItemButton* button, bool bYes, float dy = 0) {
        clickAt(button->position.x, button->position.y + dy);
        auto* box = topAs<ContextMessageBox>();
        ASSERT_NE(box, nullptr) << "asks first";
        MenuItemButton* choice = bYes ? box->pButton1 : box->pButton2;
        clickAt(choice->position.x, choice->position.y);
        frames(2);
    }
    int current() const { return global->profiles.currentProfile; }
};

TEST_F(Players, AClickPicksTheRowWhoseBandHoldsItAndNothingBetweenOrBeside) {
    startWithBase();
    open(4);
    struct Case {
        // The cases sit on the edges of the bands. For example, y = 120 is outside row 0, which
        // covers (120, 150], and picks row 1, while x = -150 still counts and x = 150 does not.
        float x, y;
        int picked; // -1: the current profile stays
    };
    // Row i: y in (120 - 30 i, 150 - 30 i], x in [-150, 150).
    const Case cases[] = {
        {0, 150, 0},    {0, 121, 0},   {-150, 135, 0}, {0, 120, 1},  {149, 61, 2}, {0, 31, 3},
        {150, 135, -1}, {-151, 90, -1}, {0, 151, -1}, {0, 30, -1} /* row 4 does not exist */,
    };
    for (const Case& c : cases) {
        // The starting profile must differ from the expected one, or a pick would change nothing:
        // it is 3, except when row 3 is expected, where it is 2.
        global->profiles.currentProfile = c.picked == 3 ? 2 : 3;
        int before = current();
        // An arbitrary marker: it must survive a click that misses and become -1 when the current
        // profile changes.
        global->profiles.highlightSlot = 5;
        clickAt(c.x, c.y);
        if (c.picked < 0) {
            EXPECT_EQ(current(), before) << c.x << "," << c.y;
            EXPECT_EQ(global->profiles.highlightSlot, 5);
        } else {
            EXPECT_EQ(current(), c.picked) << c.x << "," << c.y;
            EXPECT_EQ(global->profiles.highlightSlot, -1) << "a change clears the highlight";
        }
    }
}

TEST_F(Players, AddStopsAtEightDeleteAtOneAndAddOpensTheNameEntry) {
    startWithBase();
    struct Case {
        int profiles;
        bool bAdd, bDelete;
    };
    // The counts lie on both sides of each limit: Delete is off at 1 and on at 2, Add is on at 7
    // and off at 8.
    for (const Case& c : {Case{1, true, false}, Case{2, true, true}, Case{7, true, true}, Case{8, false, true}}) {
        // Ten deletions are more than the eight profiles a previous case can leave, so each case
        // starts from an empty list.
        for (int i = 0; i < 10; ++i)
            global->profiles.deleteProfile(0);
        ContextPlayers* list = open(c.profiles);
        EXPECT_EQ(!list->pAddButton->bDisabled, c.bAdd) << c.profiles;
        EXPECT_EQ(!list->pDeleteButton->bDisabled, c.bDelete) << c.profiles;
        // The button is clicked even when it is disabled, because a disabled one must open no box.
        clickAt(list->pDeleteButton->position.x, list->pDeleteButton->position.y);
        EXPECT_EQ(topAs<ContextMessageBox>() != nullptr, c.bDelete) << c.profiles;
        if (c.bDelete)
            tapKey(DIK_ESCAPE);
        clickAt(list->pAddButton->position.x, list->pAddButton->position.y);
        auto* entry = topAs<ContextEnterName>();
        EXPECT_EQ(entry != nullptr, c.bAdd) << c.profiles;
        if (entry) {
            EXPECT_TRUE(entry->bEscapeCloses);
            tapKey(DIK_ESCAPE);
        }
        EXPECT_EQ(top(), list);
        // Both dialogs were left with Escape, so nothing may have been added or deleted.
        EXPECT_EQ(global->profiles.countProfiles(), c.profiles);
        tapKey(DIK_ESCAPE);
        ASSERT_EQ(top(), base);
    }
}

TEST_F(Players, DeleteRemovesTheCurrentProfileOnlyAfterYes) {
    startWithBase();
    ContextPlayers* list = open(3);
    // A profile in the middle is chosen so that the effect on the index shows: after P1 is
    // deleted, index 1 stays current and now holds P2.
    global->profiles.currentProfile = 1;
    answer(list->pDeleteButton, false);
    ASSERT_EQ(top(), list);
    EXPECT_EQ(global->profiles.countProfiles(), 3) << "No leaves the profiles";

    answer(list->pDeleteButton, true);
    ASSERT_EQ(top(), list);
    EXPECT_EQ(global->profiles.countProfiles(), 2);
    EXPECT_STREQ(global->profiles.profiles[1].name, "P2") << "the next one moved up";
    EXPECT_EQ(current(), 1) << "and is current";
}

TEST_F(Players, AClickOnAButtonOverTheRowsOfALongListPicksNoRow) {
    startWithBase();
    // Nine profiles are possible only from a file; rows 8 and 9 would lie
    // under the buttons.
    ContextPlayers* list = open(9);
    global->profiles.currentProfile = 0;
    EXPECT_TRUE(list->pAddButton->bDisabled);
    // Row 8 covers y in (-120, -90]. The button's centre is at y = -128, outside that band, so 13
    // is added to reach -115, where button and row overlap.
    answer(list->pDeleteButton, false, 13); // at (0, -115): over row 8 too
    EXPECT_EQ(current(), 0) << "the click went to the button";
    clickAt(-100, -115); // the disabled Add takes no click: row 8 does
    EXPECT_EQ(current(), 8);
}

} // namespace
