// The name entry on the real program: the keys it takes and refuses, the
// length limit, Backspace, Enter, the trimmed name, OK's state, the centred
// label with its blinking cursor, and Escape by how it was opened.
#include "engine/media/text/FontQuad.h"
#include "frontend/screens/ContextEnterName.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/TextLabel.h"

#include "support/FrontEndFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::FrontEndFixture;

// Sends key codes through the running program to a name entry that lies over a base screen, and
// compares the name after single keys or whole bursts. The base being on top again is the sign
// that the entry has closed; the profile list then tells whether a name was stored. The flag given
// on opening decides if Escape may close it, so tests with a forced name leave through Enter.
constexpr int DIK_1 = 0x02;
constexpr int DIK_A = 0x1E;
constexpr int DIK_Z = 0x2C;
constexpr int DIK_TAB = 0x0F;
constexpr int DIK_B = 0x30;
constexpr int DIK_C = 0x2E;
constexpr int DIK_E = 0x12;
constexpr int DIK_O = 0x18;

class EnterName : public FrontEndFixture {
protected:
    // The pointer returned is for use while the entry is open; once the base is back on top, the
    // tests no longer read through it.
    ContextEnterName* open(bool bEscapeCloses) {
        auto* entry = new ContextEnterName(bEscapeCloses);
        push(entry, 1);
        return entry;
    }
};

TEST_F(EnterName, TakesTheTableKeysUpToFifteenRefusesOthersAndEntersTheTrimmedName) {
    startWithBase();
    ContextEnterName* entry = open(true);
    struct Step {
        int dik;
        bool bShift;
        const char* name; // after the key
    };
    // The steps build on each other: each name is the whole text so far, so the order matters.
    const Step steps[] = {
        {DIK_BACK, false, ""}, // Backspace on an empty name: nothing
        {DIK_SPACE, false, " "},
        {DIK_A, true, " A"},
        {DIK_1, true, " A!"},
        {DIK_GRAVE, false, " A!"}, // the grave accent is refused
        {DIK_GRAVE, true, " A!"},  // and the tilde
        {DIK_TAB, false, " A!"},               // a key outside the set
        {DIK_BACK, false, " A"},
        {DIK_Z, false, " Az"},
    };
    for (const Step& s : steps) {
        typeKey(s.dik, s.bShift);
        EXPECT_EQ(entry->name, s.name) << "after key " << s.dik;
    }
    // The name has 3 characters, so 12 of the 14 spaces fit and the last two are dropped.
    for (int i = 0; i < 14; ++i)
        typeKey(DIK_SPACE);
    EXPECT_EQ(entry->name, " Az            ") << "15 characters at most";
    typeKey(DIK_A);
    EXPECT_EQ(entry->name.size(), 15u) << "a sixteenth is ignored";
    EXPECT_FALSE(entry->pOkButton->bDisabled);

    tapKey(DIK_RETURN);
    frame();
    EXPECT_EQ(top(), base);
    EXPECT_STREQ(global->profiles.getCurrentProfileName(), "Az") << "stored trimmed";
    EXPECT_EQ(global->profiles.countProfiles(), 1);
}

TEST_F(EnterName, SpacesAloneKeepOkDisabledAndEnterRefused) {
    startWithBase();
    ContextEnterName* entry = open(true);
    EXPECT_TRUE(entry->pOkButton->bDisabled) << "an empty name";
    typeKey(DIK_SPACE);
    typeKey(DIK_SPACE);
    EXPECT_TRUE(entry->pOkButton->bDisabled);
    // Both ways to confirm are tried, the key and the click, and neither may close the entry or
    // store a profile.
    tapKey(DIK_RETURN);
    clickAt(entry->pOkButton->position.x, entry->pOkButton->position.y);
    EXPECT_EQ(top(), entry);
    EXPECT_EQ(global->profiles.countProfiles(), 0);

    // The name is now two spaces and a letter: one visible character is enough to enable OK, and
    // the spaces are trimmed on storing.
    typeKey(DIK_A);
    EXPECT_FALSE(entry->pOkButton->bDisabled);
    clickAt(entry->pOkButton->position.x, entry->pOkButton->position.y);
    EXPECT_EQ(top(), base) << "OK confirms";
    EXPECT_STREQ(global->profiles.getCurrentProfileName(), "a");
}

TEST_F(EnterName, TheLabelStaysCentredWhileTheCursorBlinks) {
    startWithBase();
    ContextEnterName* entry = open(true);
    typeKey(DIK_A, true);
    typeKey(DIK_A, true);
    // Measured with the cursor included and used for both states. Centring the text as shown would
    // make the letters jump sideways with each blink.
    int width = global->fontLarge->measureText("AA_", nullptr).width;
    bool bSeenOn = false, bSeenOff = false;
    for (int i = 0; i < 40; ++i) {
        frame();
        // The cursor changes eight times a second: at 0.30 s the product is 2.4, cut to 2, even,
        // so on; at 0.40 s it is 3.2, cut to 3, so off.
        bool bOn = static_cast<long long>(entry->time * 8) % 2 == 0;
        EXPECT_EQ(entry->pNameLabel->text, bOn ? "AA_" : "AA");
        EXPECT_FLOAT_EQ(entry->pNameLabel->position.x, -width / 2.0f);
        (bOn ? bSeenOn : bSeenOff) = true;
    }
    // Guards against 40 frames that all fell into one state and left the other unchecked.
    EXPECT_TRUE(bSeenOn && bSeenOff);
}

TEST_F(EnterName, EscapeClosesItFromTheListButNotWhenTheNameIsForced) {
    startWithBase();
    ContextEnterName* forced = open(false);
    tapKey(DIK_ESCAPE);
    frames(2);
    EXPECT_EQ(top(), forced);
    typeKey(DIK_A);
    tapKey(DIK_RETURN);
    frame();
    ASSERT_EQ(top(), base);

    open(true);
    tapKey(DIK_ESCAPE);
    EXPECT_EQ(top(), base);
    EXPECT_EQ(global->profiles.countProfiles(), 1) << "nothing added";
}

// Keys typed faster than the frames, all between two frames: every one is
// taken, in order, one a frame.
TEST_F(EnterName, KeysTypedBetweenTwoFramesAllCountInTheirOrder) {
    startWithBase();
    // One event, a press or a release, rather than a character; this lets a case hold Shift or
    // overlap two keys.
    struct Key {
        int dik;
        bool bDown;
    };
    // Turns each key into a press followed by its release, so A, B becomes four events.
    auto taps = [](std::vector<int> keys) {
        std::vector<Key> out;
        for (int k : keys) {
            out.push_back({k, true});
            out.push_back({k, false});
        }
        return out;
    };
    auto join = [](std::vector<std::vector<Key>> parts) {
        std::vector<Key> out;
        for (auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const std::vector<Key> shiftDown = {{DIK_LSHIFT, true}}, shiftUp = {{DIK_LSHIFT, false}};
    struct Case {
        const char* what;
        std::vector<Key> keys;
        const char* name;
    };
    const Case cases[] = {
        {"a fast run of letters", taps({DIK_A, DIK_B, DIK_C, DIK_A, DIK_B}), "abcab"},
        {"capitals after Shift, Shift down with the letter",
         join({shiftDown, taps({DIK_Z}), shiftUp, taps({DIK_O, DIK_E})}), "Zoe"},
        {"Shift held over two letters", join({shiftDown, taps({DIK_B, DIK_C}), shiftUp, taps({DIK_A})}), "BCa"},
        {"a key still held when the next goes down",
         {{DIK_A, true}, {DIK_B, true}, {DIK_A, false}, {DIK_B, false}}, "ab"},
        {"Backspace in the middle", taps({DIK_A, DIK_B, DIK_BACK, DIK_C}), "ac"},
        {"the sixteenth character",
         taps({DIK_A, DIK_B, DIK_C, DIK_A, DIK_B, DIK_C, DIK_A, DIK_B, DIK_C, DIK_A, DIK_B, DIK_C, DIK_A, DIK_B,
               DIK_C, DIK_E}),
         "abcabcabcabcabc"},
        {"keys without a character pass", taps({DIK_A, DIK_LCONTROL, DIK_LMENU, DIK_TAB, DIK_B}), "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContextEnterName* entry = open(true);
        for (const Key& k : c.keys)
            keyEvent(k.dik, k.bDown);
        // One frame for each event. A tapped key makes two events but needs one frame, so five
        // letters get ten frames, more than enough.
        frames(static_cast<int>(c.keys.size()));
        EXPECT_EQ(entry->name, c.name);
        // Escape throws the name away, so the next case opens an empty entry and no profile is
        // added.
        tapKey(DIK_ESCAPE);
        ASSERT_EQ(top(), base);
    }
}

TEST_F(EnterName, AFastNameWithEnterIsTakenWholeAndWhatCameBeforeIsNot) {
    startWithBase();
    // If this letter were still waiting when the entry opens, the stored name would be "aZoe".
    keyEvent(DIK_A, true); // typed to the screen below
    keyEvent(DIK_A, false);
    frame();
    open(false);
    const std::pair<int, bool> keys[] = {{DIK_LSHIFT, true}, {DIK_Z, true},  {DIK_Z, false},
                                         {DIK_LSHIFT, false}, {DIK_O, true},  {DIK_O, false},
                                         {DIK_E, true},       {DIK_E, false}, {DIK_RETURN, true},
                                         {DIK_RETURN, false}};
    for (auto [dik, bDown] : keys)
        keyEvent(dik, bDown);
    EXPECT_TRUE(framesUntil([&] { return top() == base; }, 10)) << "Enter after the name confirms it";
    EXPECT_STREQ(global->profiles.getCurrentProfileName(), "Zoe");
}

} // namespace
