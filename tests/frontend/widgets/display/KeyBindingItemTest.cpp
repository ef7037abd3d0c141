// Key bindings taken through pushed keys while the pointer is over the
// item: the new key is taken from every other binding of both players and
// from the extra binding, Escape keeps the old one, of two keys in one frame
// the lower slot wins, and nothing happens while the pointer is elsewhere.
#include "frontend/widgets/KeyBindingItem.h"
#include "platform/dinput8/DikCodes.h"

#include "SettingsWidgetFixture.h"

#include <cstring>

namespace {

using settingstest::SettingsFixture;

constexpr int BOMB = 5;

class Bindings : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        GlobalData& data = global->gameData;
        for (int a = 0; a < GlobalData::ACTIONS; ++a)
            for (int p = 0; p < GlobalData::PLAYERS; ++p)
                data.keyBindings[a][p] = 0x10 + a * 2 + p; // Q, W, E, ...
        data.extraBinding = 0x50;
        pushItem(new KeyBindingItem(D3DXVECTOR3{0, 0, 0}, "Fire", "", &fire()));
        moveMouseTo(0, 0);
    }
    static int& fire() { return global->gameData.keyBindings[GlobalData::ACTION_FIRE][0]; }
};

TEST_F(Bindings, ANewKeyIsTakenFromEveryOtherBindingBeforeItIsStored) {
    GlobalData& data = global->gameData;
    const struct {
        int* holder;
    } holders[] = {{&data.keyBindings[BOMB][1]}, {&data.keyBindings[0][0]}, {&data.extraBinding}};
    for (const auto& h : holders) {
        *h.holder = DIK_SPACE;
        std::int32_t before[GlobalData::ACTIONS][GlobalData::PLAYERS];
        std::memcpy(before, data.keyBindings, sizeof before);
        const int extraBefore = data.extraBinding;
        tapKey(DIK_SPACE);
        EXPECT_EQ(fire(), DIK_SPACE);
        EXPECT_EQ(*h.holder, 0);
        for (int a = 0; a < GlobalData::ACTIONS; ++a) {
            for (int p = 0; p < GlobalData::PLAYERS; ++p) {
                if (&data.keyBindings[a][p] != h.holder && &data.keyBindings[a][p] != &fire()) {
                    EXPECT_EQ(data.keyBindings[a][p], before[a][p]) << a << "/" << p;
                }
            }
        }
        if (h.holder != &data.extraBinding) {
            EXPECT_EQ(data.extraBinding, extraBefore);
        }
        *h.holder = 0x40;
        fire() = 0x18;
    }
    tapKey(DIK_SPACE);
    tapKey(DIK_SPACE);
    EXPECT_EQ(fire(), DIK_SPACE) << "binding the key it holds keeps it";
}

TEST_F(Bindings, EscapeKeepsTheBindingAndTheLowerOfTwoKeysWins) {
    const int before = fire();
    tapKey(DIK_ESCAPE);
    EXPECT_EQ(fire(), before);
    keyEvent(DIK_Z, true);
    keyEvent(DIK_A, true);
    frame();
    keyEvent(DIK_Z, false);
    keyEvent(DIK_A, false);
    frame();
    EXPECT_EQ(fire(), DIK_A);
}

TEST_F(Bindings, KeysDoNothingWhileThePointerIsElsewhere) {
    const int before = fire();
    moveMouseTo(0, 100);
    tapKey(DIK_SPACE);
    EXPECT_EQ(fire(), before);
}

} // namespace
