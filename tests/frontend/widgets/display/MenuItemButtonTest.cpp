// Buttons on the test display, clicked through pushed mouse events: exactly
// one of two stacked buttons fires, also on the line between them; a press
// fires once however long it is held; disabled buttons ignore clicks; the
// close and link buttons do their one thing.
#include "MenuItemTestSupport.h"

#include "frontend/screens/ContextMessageBox.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/MenuItemCloseButton.h"
#include "frontend/widgets/UrlButton.h"

using namespace widgettest;

namespace {

class Buttons : public WidgetDisplay {
protected:
    // Three buttons stacked 40 units apart, as the menus place them.
    void SetUp() override {
        WidgetDisplay::SetUp();
        screen = new Context();
        for (int i = 0; i < 3; ++i) {
            stack[i] = new MenuItemButton(D3DXVECTOR3{0, 40.0f - 40.0f * static_cast<float>(i), 0}, "B", "");
            screen->addChild(stack[i]);
        }
        push(screen);
    }
    // Which buttons' latches were set; all are cleared.
    std::vector<int> fired() {
        std::vector<int> v;
        for (int i = 0; i < 3; ++i)
            if (stack[i]->takeClicked())
                v.push_back(i);
        return v;
    }
    Context* screen = nullptr;
    MenuItemButton* stack[3] = {};
};

TEST_F(Buttons, AClickFiresExactlyTheButtonUnderThePointerAlsoOnTheLineBetweenTwo) {
    const struct {
        float y;
        Uint8 button;
        std::vector<int> expected;
    } cases[] = {
        {40, SDL_BUTTON_LEFT, {0}},
        {0, SDL_BUTTON_LEFT, {1}},
        {-40, SDL_BUTTON_RIGHT, {2}}, // any mouse button
        {20, SDL_BUTTON_LEFT, {0}},   // the line between the first two
        {-20, SDL_BUTTON_LEFT, {1}},  // the line between the last two
        {19, SDL_BUTTON_LEFT, {1}},
        {-21, SDL_BUTTON_LEFT, {2}},
        {-60, SDL_BUTTON_LEFT, {2}}, // the bottom edge belongs to the button
        {-61, SDL_BUTTON_LEFT, {}},  // just below the last
        {60, SDL_BUTTON_LEFT, {}},   // the top edge does not
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(moveMouseTo(-50, c.y));
        clickSound->lastPlayTime = -1;
        click(c.button);
        EXPECT_EQ(fired(), c.expected) << "y = " << c.y;
        EXPECT_EQ(clickSound->lastPlayTime != -1, !c.expected.empty()) << "mouseClick at y = " << c.y;
        EXPECT_EQ(fired(), std::vector<int>{}) << "the latch is cleared when taken";
    }
}

TEST_F(Buttons, AHeldButtonFiresOnceAndHoverHighlights) {
    ASSERT_TRUE(moveMouseTo(0, 0));
    EXPECT_TRUE(stack[1]->bHover);
    EXPECT_FALSE(stack[0]->bHover);
    EXPECT_GT(stack[1]->highlight, 0.0);
    EXPECT_EQ(stack[0]->highlight, 0.0);
    mouseButton(true);
    frames(4);
    mouseButton(false);
    frames(1);
    EXPECT_EQ(fired(), std::vector<int>{1});
}

TEST_F(Buttons, ADisabledButtonIgnoresClicks) {
    stack[1]->bDisabled = true;
    ASSERT_TRUE(moveMouseTo(0, 0));
    clickSound->lastPlayTime = -1;
    click();
    EXPECT_EQ(fired(), std::vector<int>{});
    EXPECT_EQ(clickSound->lastPlayTime, -1);
}

TEST_F(Buttons, AConfirmingButtonOnlyAsksOnTheClick) {
    stack[1]->confirmText = qel->pLanguage->getString(StringId::CONFIRM);
    ASSERT_TRUE(moveMouseTo(0, 0));
    click();
    EXPECT_EQ(fired(), std::vector<int>{});
    auto* box = dynamic_cast<ContextMessageBox*>(global->contextManager->getTopContext());
    ASSERT_NE(box, nullptr) << "the question is a message box on the stack";
    EXPECT_EQ(box->text, "Are you sure?");
    EXPECT_EQ(box->button1, "Yes");
    EXPECT_EQ(box->button2, "No");
    EXPECT_EQ(box->pResult, &stack[1]->confirmResult);
    EXPECT_EQ(stack[1]->confirmResult, -1);
}

TEST_F(Buttons, ACloseButtonFinishesTheTopScreen) {
    auto* dialog = new Context();
    auto* close = new MenuItemCloseButton(D3DXVECTOR3{0, 100, 0}, "Close", "");
    dialog->addChild(close);
    push(dialog);
    ASSERT_TRUE(moveMouseTo(0, 100));
    click();
    frames(1);
    EXPECT_EQ(global->contextManager->getTopContext(), screen) << "the dialog was popped";
    delete dialog; // not deleted when popped
}

TEST_F(Buttons, ALinkButtonStoresItsLinkAndQuits) {
    for (const char* url : {"https://www.drovane.example/?src=Tovmirav2.90", ""}) {
        auto* link = new UrlButton(D3DXVECTOR3{0, 100, 0}, "Link", "");
        link->url = url;
        screen->addChild(link);
        global->exitUrl = "stale";
        global->contextManager->bQuit = false;
        ASSERT_TRUE(moveMouseTo(0, 100));
        click();
        EXPECT_TRUE(link->takeClicked());
        EXPECT_EQ(global->exitUrl, url);
        EXPECT_TRUE(global->contextManager->bQuit);
        screen->removeChild(link);
        delete link;
    }
}

} // namespace
