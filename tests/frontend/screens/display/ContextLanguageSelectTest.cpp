// The first start in the multi-language configuration: the loader stops at
// the language question, the five flags show, pointing shows a flag's own
// language name, and a press on a flag stores that language and lets the
// loader finish in it.
#include "frontend/global/display/LoaderFixture.h"

#include "engine/core/engine/Context.h"
#include "frontend/screens/ContextLanguageSelect.h"
#include "frontend/screens/LanguageFlag.h"
#include "localisation/Language.h"

namespace {

using testsupport::pixel;
using LanguageSelect = frontendtest::StartupFixture;

constexpr UColor BACKGROUND{0xff001030u};

ContextLanguageSelect* question() {
    return dynamic_cast<ContextLanguageSelect*>(global->contextManager->getTopContext());
}

LanguageFlag* flag(int i) {
    int n = 0;
    for (QelBase* child = static_cast<QelBase*>(question()->first); child; child = static_cast<QelBase*>(child->next))
        if (n++ == i)
            return static_cast<LanguageFlag*>(child);
    return nullptr;
}

// Pixels of the image in the rectangle (pixel rows from the top) that differ
// from the background.
int differing(const MemoryImageFile& image, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += (pixel(image, x, y).argb & 0xffffffu) != (BACKGROUND.argb & 0xffffffu);
    return n;
}

class LanguageSelectRun : public LanguageSelect {
protected:
    void SetUp() override {
        LanguageSelect::SetUp();
        writeWindowedConfig(); // a first start: no stored language
        start();
        ASSERT_TRUE(framesUntil([] { return question() != nullptr; }, 300));
        frame();
    }
};

TEST_F(LanguageSelectRun, ShowsTheFiveFlagsInAColumnWithThePointerLeftOfTheMiddleOne) {
    EXPECT_FALSE(question()->bEscapeCloses);
    EXPECT_FLOAT_EQ(qel->pQelInput->mousePos.x, 160);
    EXPECT_FLOAT_EQ(qel->pQelInput->mousePos.y, 240);
    auto image = backBuffer();
    EXPECT_EQ(pixel(*image, 20, 20).argb & 0xffffffu, BACKGROUND.argb & 0xffffffu);
    // Flag centres at logical y 150, 75, 0, -75, -150: rows 90 .. 390.
    for (int i = 0; i < 5; ++i) {
        int row = 90 + 75 * i;
        EXPECT_GT(differing(*image, 300, row - 10, 340, row + 10), 700) << "flag " << i;
    }
    EXPECT_EQ(differing(*image, 300, 40, 340, 55), 0) << "nothing above the first flag";
}

TEST_F(LanguageSelectRun, PointingShowsTheFlagsOwnNameAndAClickOutsideDoesNothing) {
    moveMouseTo(0, -75); // the Italian flag
    frame();
    EXPECT_TRUE(flag(3)->bHover);
    EXPECT_FALSE(flag(2)->bHover);
    auto image = backBuffer();
    EXPECT_GT(differing(*image, 385, 305, 470, 325), 50) << "the name beside the flag";
    EXPECT_EQ(differing(*image, 385, 230, 470, 250), 0) << "no name beside the others";

    clickAt(180, 160);
    EXPECT_EQ(qel->defaultLanguage, -1);
    EXPECT_NE(question(), nullptr);
}

TEST_F(LanguageSelectRun, APressOnTheGermanFlagStoresItAndTheLoaderFinishesInGerman) {
    clickAt(0, 0);
    EXPECT_EQ(qel->defaultLanguage, 2);
    ASSERT_TRUE(framesUntil([] { return Loader::currentStep == 132; }, 10));
    EXPECT_EQ(qel->pLanguage->currentLanguage, 2);
    EXPECT_EQ(question(), nullptr);
}

TEST_F(LanguageSelectRun, HoldingAButtonOntoAFlagDoesNotChooseButTheRightButtonDoes) {
    mouseButton(true);
    frame();
    moveMouseTo(0, 150); // the English flag, button held
    frame();
    EXPECT_EQ(qel->defaultLanguage, -1);
    mouseButton(false);
    frame();
    clickAt(0, -150, SDL_BUTTON_RIGHT); // Spanish
    EXPECT_EQ(qel->defaultLanguage, 4);
}

} // namespace
