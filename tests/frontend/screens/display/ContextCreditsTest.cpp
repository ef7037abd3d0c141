// The credits: the lines' alpha across the fade bands and their removal
// above the top (at fixed frame times), the rise of every line, the end
// after 60 seconds of the screen's clock, and skipping by either player's
// fire key or a click of any mouse button.
#include "engine/media/text/FontQuad.h"
#include "frontend/screens/ContextCredits.h"
#include "frontend/screens/CreditsScroller.h"
#include "frontend/widgets/TextLabel.h"
#include "localisation/Language.h"
#include "platform/dinput8/DikCodes.h"

#include "frontend/widgets/display/SettingsWidgetFixture.h"

namespace {

using settingstest::SettingsFixture;

class Credits : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        credits = push(new ContextCredits());
    }
    std::vector<TextLabel*> lines() { return childrenOf<TextLabel>(credits->pScroller->pLines); }
    // One step of the scroller at a fixed frame time.
    void step(double seconds) {
        CreditsScroller* scroller = credits->pScroller;
        scroller->tickContents(scroller->time, seconds);
    }
    ContextCredits* credits = nullptr;
};

TEST_F(Credits, TheTwelveLinesStartBelowTheBottomOneUnderTheOther) {
    auto labels = lines();
    ASSERT_EQ(labels.size(), 12u);
    EXPECT_EQ(labels[0]->text, qel->pLanguage->getString(StringId::VORLACKMAROZENS));
    for (size_t i = 1; i < labels.size(); ++i)
        EXPECT_LT(labels[i]->position.y, labels[i - 1]->position.y) << i;
    // A right column: the left text ends three spaces short of the centre.
    TextLabel* music = labels[8];
    EXPECT_LT(music->position.x, 0);
    EXPECT_EQ(music->alignment, FONT_ALIGN_LEFT);
}

TEST_F(Credits, LinesFadeInAboveTheBottomFadeOutBelowTheTopAndAreRemovedAboveIt) {
    credits->pScroller->timeScale = 0; // the lines stand still between the cases
    const struct {
        float y;
        std::uint32_t alpha;
    } cases[] = {
        {0, 255},    {190, 255}, // fully opaque up to 50 below the top
        {215, 127},  {239, 5},   {240, 0}, {300, 0},
        {-140, 255}, // fully opaque from 100 above the bottom
        {-170, 127}, {-200, 0},  {-240, 0}, {-300, 0},
    };
    TextLabel* line = lines().at(0);
    for (const auto& c : cases) {
        line->position.y = c.y;
        step(0);
        EXPECT_EQ(line->color.argb >> 24, c.alpha) << "y = " << c.y;
        EXPECT_EQ(line->bHidden != 0, c.alpha == 0) << "y = " << c.y;
        EXPECT_FALSE(line->bDead);
    }
    line->position.y = 304; // 64 above the top: still kept
    step(0);
    EXPECT_FALSE(line->bDead);
    line->position.y = 304.5f;
    step(0);
    EXPECT_TRUE(line->bDead);
    frame();
    EXPECT_EQ(lines().size(), 11u);
}

TEST_F(Credits, EveryLineRisesThirtyUnitsASecond) {
    credits->pScroller->timeScale = 0;
    std::vector<float> before;
    for (TextLabel* line : lines())
        before.push_back(line->position.y);
    step(0.5);
    auto after = lines();
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_FLOAT_EQ(after[i]->position.y, before[i] + 15) << i;
}

TEST_F(Credits, TheScreenEndsAfterSixtySecondsOfItsClock) {
    credits->time = 59.9;
    while (credits->time < 59.98) {
        frame();
        ASSERT_EQ(top(), credits);
    }
    for (int i = 0; i < 100 && top() == credits; ++i)
        frame();
    EXPECT_EQ(top(), base);
}

class CreditsSkip : public Credits, public ::testing::WithParamInterface<int> {};

TEST_P(CreditsSkip, FireOrAClickEndsTheScreenAtOnce) {
    const int how = GetParam();
    const int fire0 = global->gameData.keyBindings[GlobalData::ACTION_FIRE][0];
    const int fire1 = global->gameData.keyBindings[GlobalData::ACTION_FIRE][1];
    if (how == 0)
        tapKey(fire0);
    else if (how == 1)
        tapKey(fire1);
    else
        clickAt(100, 100);
    frame();
    EXPECT_EQ(top(), base);
}

INSTANTIATE_TEST_SUITE_P(Skips, CreditsSkip, ::testing::Values(0, 1, 2));

} // namespace
