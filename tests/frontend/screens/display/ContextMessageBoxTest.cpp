// The message box on the test display, answered through pushed mouse and key
// events: its size and layout, who may close it (buttons, Escape, a click or
// fire key when it has at most one button), the answer it writes, the
// confirmation of a button, and the screen below it, drawn but standing still.
#include "frontend/widgets/display/MenuItemTestSupport.h"

#include "frontend/screens/ContextMessageBox.h"
#include "frontend/widgets/CaptionPanel.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/TextLabel.h"

using namespace widgettest;

namespace {

// The medium test font: glyphs 10 high, 5 apart; gap = (int)(1.25 x 10).
constexpr int GAP = 12;

// A screen that counts its ticks.
class CountingScreen : public Context {
public:
    // Counts before passing the tick on, so an unchanged count means that the stack did not tick
    // this screen at all.
    void tickContents(double t, double step) override {
        ++ticks;
        Context::tickContents(t, step);
    }
    int ticks = 0;
};

// Each test opens its boxes over the same screen and reads the answer from result, which outlives
// the box that writes it.
class MessageBoxes : public WidgetDisplay {
protected:
    void SetUp() override {
        WidgetDisplay::SetUp();
        below = new CountingScreen();
        belowItem = new MenuItem(D3DXVECTOR3{0, 200, 0}, "", "");
        below->addChild(belowItem);
        pushScreen(below);
        // Parks the pointer away from the item at y 200 and from the boxes' buttons, so a plain
        // click() hits neither.
        pointAt(0, -200);
    }
    void TearDown() override {
        // The screen below is not deleted when popped; the stack leaves it.
        if (below && below->getParent())
            below->getParent()->removeChild(below);
        delete below;
        WidgetDisplay::TearDown();
    }
    // Fills in a box, builds it and pushes it, then runs one frame so that it is on screen when
    // the caller gets it. Captions and result pointer are set before build, which lays out from
    // them and writes the first result.
    ContextMessageBox* open(const std::string& text, const std::string& button1, const std::string& button2,
                            const std::string& title = "") {
        auto* box = new ContextMessageBox();
        box->title = title;
        box->text = text;
        box->button1 = button1;
        box->button2 = button2;
        box->pResult = &result;
        // 99 is neither an answer nor the -1 for "none", so the check after build proves that
        // build wrote the value.
        result = 99;
        box->build();
        EXPECT_EQ(result, -1) << "build writes -1";
        // Reset after build and before the push, so a changed time can only come from the box's
        // entry.
        popSound->lastPlayTime = -1;
        global->contextManager->pushContext(box);
        frames(1);
        EXPECT_NE(popSound->lastPlayTime, -1) << "\"pop\" on entry";
        return box;
    }
    template <class T>
    static std::vector<T*> children(QelBase* parent) {
        // Keeps the order of the child list, which the tests rely on when they index labels.
        std::vector<T*> v;
        for (BasicLink* l = parent->first; l; l = l->next)
            if (auto* c = dynamic_cast<T*>(static_cast<QelBase*>(l)))
                v.push_back(c);
        return v;
    }
    // at() throws when the box has no panel, where an index would read past the end.
    static CaptionPanel* panel(ContextMessageBox* box) { return children<CaptionPanel>(box).at(0); }
    // Compares addresses only, so it may be asked about a box that has already closed.
    bool isOpen(ContextMessageBox* box) { return global->contextManager->getTopContext() == box; }

    CountingScreen* below = nullptr;
    MenuItem* belowItem = nullptr;
    int result = 99;
};

TEST_F(MessageBoxes, AnOkBoxIsAtLeast330WideAndAnyClickClosesIt) {
    ContextMessageBox* box = open("Hi", qel->pLanguage->getString(StringId::OK), "");
    EXPECT_EQ(box->button1, "OK");
    EXPECT_TRUE(box->bSkippable);
    // The content is 330 wide and the panel adds 100. The height is one text line of 10, the gap
    // of 12, 50 for the button and again 100, which makes 172.
    EXPECT_FLOAT_EQ(panel(box)->pSkin->width, 330 + 100);
    EXPECT_FLOAT_EQ(panel(box)->pSkin->height, 10 + GAP + 50 + 100);
    ASSERT_NE(box->pButton1, nullptr);
    EXPECT_EQ(box->pButton2, nullptr);
    EXPECT_FLOAT_EQ(box->pButton1->position.x, 0) << "a lone button is centred";
    click(); // far from the button
    EXPECT_FALSE(isOpen(box));
    EXPECT_EQ(result, -1) << "closed without an answer";
}

TEST_F(MessageBoxes, AClickOnTheLoneButtonAnswersIt) {
    ContextMessageBox* box = open("Hi", "OK", "");
    // Content height 72: the text line at 36 - 12, the button 12 + 25 below.
    EXPECT_FLOAT_EQ(box->pButton1->position.y, 36 - GAP - GAP - 25);
    // The height checked above comes to 36 - 12 - 12 - 25 = -13.
    pointAt(0, box->pButton1->position.y);
    click();
    EXPECT_FALSE(isOpen(box));
    EXPECT_EQ(result, 0);
}

TEST_F(MessageBoxes, TwoButtonsAnswerZeroAndOneAndOnlyTheyOrEscapeCloseTheBox) {
    const struct {
        float x;
        int answer;
    } cases[] = {{-85, 0}, {85, 1}};
    for (const auto& c : cases) {
        ContextMessageBox* box = open("Sure?", "Yes", "No");
        EXPECT_FALSE(box->bSkippable);
        EXPECT_FLOAT_EQ(box->pButton1->position.x, -85);
        EXPECT_FLOAT_EQ(box->pButton2->position.x, 85);
        // After the first round the pointer still rests on the left button, where the new box has
        // its own; without this move the stray click would answer it.
        pointAt(0, -200);
        click();
        pressKey(SDL_SCANCODE_SPACE); // player 1's fire key
        EXPECT_TRUE(isOpen(box)) << "neither a stray click nor fire closes it";
        // Both buttons stand in one row, so the first one's y serves for either answer.
        pointAt(c.x, box->pButton1->position.y);
        click();
        EXPECT_FALSE(isOpen(box));
        EXPECT_EQ(result, c.answer);
    }
    ContextMessageBox* box = open("Sure?", "Yes", "No");
    pressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(isOpen(box));
    EXPECT_EQ(result, -1) << "Escape leaves no answer";
}

TEST_F(MessageBoxes, OnlyASecondCaptionGivesOneButtonOnTheRightAndASkippableBox) {
    ContextMessageBox* box = open("Hi", "", "No");
    EXPECT_EQ(box->pButton1, nullptr);
    ASSERT_NE(box->pButton2, nullptr);
    // The place follows the caption's slot, not the number of buttons: a lone second caption stays
    // at 85, while a lone first one is centred.
    EXPECT_FLOAT_EQ(box->pButton2->position.x, 85);
    EXPECT_TRUE(box->bSkippable);
    pressKey(SDL_SCANCODE_SPACE);
    EXPECT_FALSE(isOpen(box));
    EXPECT_EQ(result, -1);
}

TEST_F(MessageBoxes, TextBreaksAtBarsWrapsAt480AndALongWordWidensThePanel) {
    std::string words;
    for (int i = 0; i < 20; ++i)
        words += "AAAAA "; // 20 words of 25 units and a space
    // 120 glyphs of 5 make 600, beyond the wrap width of 480, but there is no space to break at.
    // The line stays whole and the panel grows to 700.
    std::string longWord(120, 'A');
    const struct {
        std::string text;
        size_t lines;
        float minPanelWidth, maxPanelWidth;
    } cases[] = {
        {"AB|CD|EF", 3, 192 + 100, 192 + 100}, // no buttons: the 192 minimum
        {words, 2, 330 + 100, 480 + 100},
        {longWord, 1, 600 + 100, 600 + 100}, // 120 glyphs 5 apart
    };
    for (const auto& c : cases) {
        ContextMessageBox* box = open(c.text, "", "");
        std::vector<TextLabel*> labels = children<TextLabel>(box);
        // Without a title or colour runs each line is a single label, so counting labels counts
        // lines. The 20 words take 500 units even without their spaces, hence two lines.
        EXPECT_EQ(labels.size(), c.lines) << c.text;
        EXPECT_GE(panel(box)->pSkin->width, c.minPanelWidth) << c.text;
        EXPECT_LE(panel(box)->pSkin->width, c.maxPanelWidth) << c.text;
        for (size_t i = 1; i < labels.size(); ++i)
            EXPECT_FLOAT_EQ(labels[i - 1]->position.y - labels[i]->position.y, GAP) << c.text;
        for (TextLabel* label : labels) {
            EXPECT_EQ(static_cast<std::uint32_t>(label->color), 0xffffffffu);
            EXPECT_EQ(label->alignment, 3);
            EXPECT_FALSE(label->bShadow);
        }
        pressKey(SDL_SCANCODE_ESCAPE);
        EXPECT_FALSE(isOpen(box));
    }
}

TEST_F(MessageBoxes, ColourRunsStandSideBySideAndTheTitleAboveThem) {
    // The hex escape ends at the brace, which is no hex digit. The mark starts a new run and shows
    // up in neither label's text.
    std::string text = "AB\x1e{ff0000}CDE";
    ContextMessageBox* box = open(text, "", "", "T");
    std::vector<TextLabel*> labels = children<TextLabel>(box);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0]->text, "T");
    EXPECT_EQ(labels[0]->pFont, global->fontLarge);
    // Content: title 14 + gap, one text line of 10: h = 36, w = 192.
    EXPECT_FLOAT_EQ(labels[0]->position.y, 18);
    EXPECT_EQ(labels[1]->text, "AB");
    EXPECT_EQ(labels[2]->text, "CDE");
    EXPECT_FLOAT_EQ(labels[1]->position.y, 18 - 14 - GAP);
    EXPECT_EQ(static_cast<std::uint32_t>(labels[1]->color), 0xffffffffu);
    EXPECT_EQ(static_cast<std::uint32_t>(labels[2]->color), 0xffff0000u);
    // With glyphs 5 apart the line is 10 + 15 = 25 wide. Halving is done in integers, so the first
    // run starts at -12 and the second at -2.
    int lineWidth = global->fontMedium->measureText("AB", nullptr).width +
                    global->fontMedium->measureText("CDE", nullptr).width;
    EXPECT_FLOAT_EQ(labels[1]->position.x, static_cast<float>(-(lineWidth / 2)));
    EXPECT_FLOAT_EQ(labels[2]->position.x,
                    labels[1]->position.x + static_cast<float>(global->fontMedium->measureText("AB", nullptr).width));
    EXPECT_FLOAT_EQ(panel(box)->pSkin->width, 192 + 100);
}

TEST_F(MessageBoxes, TheScreenBelowIsDrawnButStandsStill) {
    EXPECT_EQ(rgbAt(*snapshot(), 0, 200), FRAME0_RGB);
    ContextMessageBox* box = open("Hi", "Yes", "No");
    // Taken after open(), whose own frame has already run, so any later change would come from the
    // frames below.
    int ticks = below->ticks;
    double time = below->time;
    // A screen that still ticked would light up this item, which makes the zero highlight below a
    // real check.
    pointAt(0, 200); // over the item below
    frames(5);
    EXPECT_EQ(below->ticks, ticks);
    EXPECT_EQ(below->time, time);
    EXPECT_EQ(belowItem->highlight, 0.0) << "the item below does not react";
    auto image = snapshot();
    EXPECT_EQ(rgbAt(*image, 0, 200), FRAME0_RGB) << "the screen below is drawn";
    EXPECT_EQ(rgbAt(*image, 150, 60), FRAME0_RGB) << "the panel over it";
    pressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(isOpen(box));
    // One frame after closing is enough to show that the screen was only held, not stopped for
    // good.
    frames(1);
    EXPECT_GT(below->ticks, ticks);
}

TEST_F(MessageBoxes, ABoxWithNothingBelowDrawsOnlyItself) {
    // TearDown finds the screen without a parent and just deletes it.
    global->contextManager->removeChild(below);
    ContextMessageBox* box = open("Hi", "OK", "");
    auto image = snapshot();
    EXPECT_EQ(rgbAt(*image, 0, 200), 0u);
    // The panel for these captions is 430 by 172 around the centre, so (150, 60) lies inside it
    // and (0, 200) above it.
    EXPECT_EQ(rgbAt(*image, 150, 60), FRAME0_RGB);
    // Drawn on its own, outside any stack.
    global->contextManager->removeChild(box);
    // Off the stack nobody draws the box, so the test calls renderFrame itself, inside the scene
    // that Direct3D 8 requires for drawing.
    IDirect3DDevice8* device = qel->pQelGraphics->dxDevice;
    device->BeginScene();
    box->renderFrame();
    device->EndScene();
    // Taken off the stack by hand, the box is the test's to delete.
    delete box;
}

TEST_F(MessageBoxes, AConfirmingButtonFiresOnYesInTheNextTickAndNotOnNo) {
    auto* screen = new Context();
    auto* button = new MenuItemButton(D3DXVECTOR3{0, 200, 0}, "Reset", "");
    // With this text set, a click opens a question instead of latching bClicked.
    button->confirmText = qel->pLanguage->getString(StringId::CONFIRM);
    screen->addChild(button);
    pushScreen(screen);
    // No comes first, so the second round also shows that a refusal leaves the button usable. The
    // right button at 85 is No, the left one at -85 is Yes.
    const struct {
        float x;
        bool bFires;
    } answers[] = {{85, false}, {-85, true}};
    for (const auto& a : answers) {
        pointAt(0, 200);
        clickSound->lastPlayTime = -1;
        click();
        auto* box = dynamic_cast<ContextMessageBox*>(global->contextManager->getTopContext());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text, "Are you sure?");
        EXPECT_FALSE(button->bClicked) << "the click itself only asks";
        // The asking screen is drawn below the box, its highlight frozen.
        std::uint32_t lit = rgbAt(*snapshot(), 60, 200);
        // Neither black nor the plain frame colour: the item is drawn partly or fully highlighted,
        // a value that would move if its screen still ticked.
        EXPECT_NE(lit, 0u);
        EXPECT_NE(lit, FRAME0_RGB);
        frames(3);
        EXPECT_EQ(rgbAt(*snapshot(), 60, 200), lit);
        pointAt(a.x, box->pButton1->position.y);
        click();
        EXPECT_EQ(global->contextManager->getTopContext(), screen);
        // The button stands still while the box is open, so it needs one tick of its own to turn
        // the answer into a click.
        frames(1);
        EXPECT_EQ(button->takeClicked(), a.bFires);
        // Yes writes 0, which the button resets to -1 so that it fires once; No writes 1, which
        // remains until the next box is built.
        EXPECT_EQ(button->confirmResult, a.bFires ? -1 : 1) << "Yes is used up, No stays";
    }
    global->contextManager->removeChild(screen);
    delete screen;
}

} // namespace
