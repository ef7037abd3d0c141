// The edit box typed into through pushed keys while the pointer is over
// it: a table of keys against a box of a maximum length (the refused
// characters, a full box, the text-changed callback), Backspace with its
// auto-repeat, and the pointer leaving.
#include "frontend/widgets/EditBox.h"
#include "platform/dinput8/DikCodes.h"

#include "SettingsWidgetFixture.h"

#include <cstring>
#include <string>

namespace {

using settingstest::SettingsFixture;

class CountingEditBox : public EditBox {
public:
    using EditBox::EditBox;
    void onTextChanged() override { ++changes; }
    int changes = 0;
};

class EditBoxes : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        std::memset(buffer, 0, sizeof buffer);
        std::strcpy(buffer, "AB");
        box = pushItem(new CountingEditBox(D3DXVECTOR3{0, 0, 0}, "Name", "", buffer, 4));
        moveMouseTo(0, 0);
    }
    char buffer[16];
    CountingEditBox* box = nullptr;
};

TEST_F(EditBoxes, TypedKeysAgainstABoxOfFourCharacters) {
    const struct {
        int dik;
        bool bShift;
        const char* expected;
        int changes; // onTextChanged calls so far
    } steps[] = {
        {DIK_C, false, "ABc", 1},
        {DIK_GRAVE, false, "ABc", 2},   // '`' refused, still a change of typing
        {DIK_GRAVE, true, "ABc", 3},    // '~' refused
        {DIK_1, true, "ABc!", 4},       // the box is full now
        {DIK_D, false, "ABc!", 5},      // a full box takes nothing, the callback still runs
        {DIK_SPACE, false, "ABc!", 6},
        {DIK_BACK, false, "ABc", 6},    // Backspace calls no callback
        {DIK_SPACE, false, "ABc ", 7},  // a space is taken
        {DIK_BACK, false, "ABc", 7},
        {DIK_BACK, false, "AB", 7},
        {DIK_BACK, false, "A", 7},
        {DIK_BACK, false, "", 7},
        {DIK_BACK, false, "", 7},       // nothing left to delete
        {DIK_LSHIFT, false, "", 7},     // a key without a character
    };
    for (const auto& s : steps) {
        typeKey(s.dik, s.bShift);
        EXPECT_EQ(box->text, s.expected) << "key " << s.dik;
        EXPECT_STREQ(buffer, s.expected) << "key " << s.dik;
        EXPECT_EQ(box->changes, s.changes) << "key " << s.dik;
    }
}

TEST_F(EditBoxes, HeldBackspaceDeletesOnceThenAfterTheDelayOncePerRepeat) {
    std::strcpy(buffer, "");
    box->text = "ABCDEFGHIJ";
    box->maxLength = 10;
    qel->pQelInput->repeatDelay = 0.5;
    qel->pQelInput->repeatRate = 0.25;
    auto holdUntil = [this](double seconds) {
        Context* screen = top();
        double end = screen->time + seconds;
        while (screen->time < end)
            frame();
    };
    keyEvent(DIK_BACK, true);
    frame();
    EXPECT_EQ(box->text, "ABCDEFGHI");
    holdUntil(0.4);
    EXPECT_EQ(box->text, "ABCDEFGHI") << "before the delay";
    holdUntil(0.2); // 0.6 s: the delay has run out once
    EXPECT_EQ(box->text, "ABCDEFGH");
    holdUntil(0.25); // 0.85 s
    EXPECT_EQ(box->text, "ABCDEFG");
    keyEvent(DIK_BACK, false);
    holdUntil(0.5);
    EXPECT_EQ(box->text, "ABCDEFG");
    EXPECT_STREQ(buffer, "ABCDEFG");
}

TEST_F(EditBoxes, ThePointerLeavingStopsTypingHidesTheCursorAndKeepsTheBuffer) {
    bool bCursorSeen = false;
    for (int i = 0; i < 100 && !bCursorSeen; ++i) {
        frame();
        bCursorSeen = box->bCursorVisible;
    }
    EXPECT_TRUE(bCursorSeen) << "the cursor blinks while the box takes input";
    typeKey(DIK_C, false);
    moveMouseTo(0, 100);
    for (int i = 0; i < 30; ++i) {
        frame();
        EXPECT_FALSE(box->bCursorVisible);
    }
    typeKey(DIK_D, false);
    EXPECT_EQ(box->text, "ABc");
    EXPECT_STREQ(buffer, "ABc");
    box->bDisabled = true;
    moveMouseTo(0, 0);
    typeKey(DIK_D, false);
    EXPECT_EQ(box->text, "ABc") << "a disabled box takes nothing";
    EXPECT_FALSE(box->bCursorVisible);
}

} // namespace
