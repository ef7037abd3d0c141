/*
 * Builds a dialog whose size follows its content, then reports which button was pressed. The
 * layout works in two passes: the first wraps the text and adds up width and height, the second
 * creates the panel, labels and buttons from the top down with the same spacing. After that each
 * tick turns a clicked button into an answer and finishes the box. Drawing starts with the screen
 * below, so the box appears on top of it.
 */
#include "frontend/screens/ContextMessageBox.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/widgets/CaptionPanel.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/TextBlock.h"
#include "frontend/widgets/TextLabel.h"
#include "frontend/widgets/TextLine.h"
#include "frontend/widgets/TextSegment.h"
#include "localisation/Language.h"

#include <algorithm>
#include <memory>

// Needed for the class check in renderContents, which names the class record of Context.
QEL_DECLARE_CLASS_INFO(Context);

namespace {

constexpr int MIN_WIDTH = 192;
constexpr int MIN_WIDTH_WITH_BUTTONS = 330;
constexpr int BUTTON_ROW_HEIGHT = 50;
constexpr int PANEL_MARGIN = 100;
constexpr int BUTTON_WIDTH = 160;
// Two buttons 160 wide centred at -85 and 85 leave 10 units between them and span 330 in all,
// which is MIN_WIDTH_WITH_BUTTONS.
constexpr float BUTTON_OFFSET_X = 85;
constexpr UColor TEXT_COLOR{0xffffffffu};

// Turns a list link into the object it belongs to, by way of QelBase. Nothing is checked at run
// time, so T must be the real type of the list's elements.
template <class T>
T* childAt(BasicLink* link) {
    return static_cast<T*>(static_cast<QelBase*>(link));
}

} // namespace

ContextMessageBox::ContextMessageBox() {
    bDeleteWhenPopped = true;
    button1 = qel->pLanguage->getString(StringId::OK);
}

ContextMessageBox::~ContextMessageBox() = default;

// Reads title, text, the button captions and position as they are now; changing them afterwards
// does not alter the children already made. Call it once per box, since each call adds another
// full set of children.
void ContextMessageBox::build() {
    if (pResult)
        *pResult = -1;
    FontQuad* medium = global->fontMedium;
    FontQuad* large = global->fontLarge;
    // The fonts exist once the loader has run; a box built before that is a
    // programming error.
    QEL_ASSERT(medium && large, "ContextMessageBox::build");
    int logicalWidth = qel->pQelGraphics ? qel->pQelGraphics->logicalWidth : 640;
    // The distance from one text line to the next, also used as the space below the title and
    // above the buttons. A line height of 18 gives 22.5, cut to 22.
    int gap = static_cast<int>(1.25 * medium->lineHeight);
    // Needed only while the layout runs: it wraps the text at three quarters of the screen width,
    // 480 of 640, and is freed on return. The labels below are separate objects that become the
    // box's children.
    auto block = std::make_unique<TextBlock>(medium, gap, text, static_cast<int>(0.75 * logicalWidth));

    int w = MIN_WIDTH;
    int h = 0;
    if (!title.empty()) {
        w = std::max(w, large->measureText(title, nullptr).width);
        h = large->lineHeight + gap;
    }
    w = std::max(w, block->width);
    h += block->height;
    // An empty caption means no button, so clearing button1 before this call yields a box with
    // text only.
    int buttons = (button1.empty() ? 0 : 1) + (button2.empty() ? 0 : 1);
    if (buttons > 0) {
        h += gap + BUTTON_ROW_HEIGHT;
        w = std::max(w, MIN_WIDTH_WITH_BUTTONS);
    }
    if (buttons <= 1)
        bSkippable = true;
    // The content area is never taller than it is wide; a long narrow text widens the panel
    // instead.
    w = std::max(w, h);

    addChild(new CaptionPanel(position, "", static_cast<float>(w + PANEL_MARGIN), static_cast<float>(h + PANEL_MARGIN)));

    // From the top of the content down, relative to the box's centre.
    float y = static_cast<float>(h) / 2;
    if (!title.empty()) {
        auto* label = new TextLabel(D3DXVECTOR3{position.x, position.y + y, position.z}, title, large, TEXT_COLOR);
        label->bShadow = false;
        addChild(label);
        y -= static_cast<float>(large->lineHeight + gap);
    }
    for (BasicLink* l = block->first; l; l = l->next) {
        auto* line = childAt<TextLine>(l);
        int x = -(line->width / 2);
        for (BasicLink* s = line->first; s; s = s->next) {
            auto* segment = childAt<TextSegment>(s);
            // Segments without a colour of their own become white; colours set by markers in the
            // text are kept.
            UColor colour = segment->color == TEXT_DEFAULT_COLOR ? TEXT_COLOR : segment->color;
            auto* label = new TextLabel(D3DXVECTOR3{position.x + static_cast<float>(x), position.y + y, position.z},
                                        segment->text, medium, colour);
            label->alignment = 3;
            label->bShadow = false;
            addChild(label);
            x += segment->width;
        }
        y -= static_cast<float>(gap);
    }
    if (buttons > 0) {
        y -= static_cast<float>(gap);
        auto makeButton = [&](const std::string& caption, float x) {
            // The 25 is half of BUTTON_ROW_HEIGHT, which puts the button in the middle of the row
            // reserved for it.
            auto* button = new MenuItemButton(D3DXVECTOR3{position.x + x, position.y + y - 25, position.z}, caption, "");
            button->setWidth(BUTTON_WIDTH);
            addChild(button);
            return button;
        };
        if (!button1.empty())
            pButton1 = makeButton(button1, buttons == 2 ? -BUTTON_OFFSET_X : 0);
        if (!button2.empty())
            pButton2 = makeButton(button2, BUTTON_OFFSET_X);
    }
}

void ContextMessageBox::onEnter(bool bFirst) {
    // Re-entry after another screen has covered the box stays silent.
    if (bFirst)
        Sound::playAt(static_cast<Sound*>(qel->pResourceManager->find("pop", true)), 1.0f);
}

void ContextMessageBox::tickContents(double t, double step) {
    Context::tickContents(t, step);
    // The pointers are null for buttons that were not made. If both were clicked in one tick, the
    // loop handles both and the second answer, 1, is the one that remains.
    const struct {
        MenuItemButton* button;
        int answer;
    } answers[] = {{pButton1, 0}, {pButton2, 1}};
    for (const auto& a : answers)
        if (a.button && a.button->bClicked) {
            a.button->bClicked = false;
            if (pResult)
                *pResult = a.answer;
            bFinished = true;
        }
}

void ContextMessageBox::renderContents() {
    // The screen below is drawn but not ticked, so it stands still behind
    // the box. A box that is not on a stack of screens has nothing below.
    if (QelBase* below = prev ? static_cast<QelBase*>(prev) : nullptr) {
        // The neighbour in the list is only known to be a QelBase, so its class is checked before
        // it is treated as a screen; anything else is not drawn.
        const ClassInfo* record = below->getClassInfo();
        if (record && record->isKindOf(&QEL_CLASS_INFO(Context)))
            static_cast<Context*>(below)->renderFrame();
    }
    Context::renderContents();
}
