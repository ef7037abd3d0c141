#pragma once
// Whether the texts of the menu screens fit the room their layout gives
// them, measured with the fonts the loader made from the built data: every
// item's caption (inside its frame less the frame's caps when centred on
// it, otherwise inside the panel or screen around it), every selector's
// values between its two arrows, every panel's caption inside the panel and
// every label inside the panel or screen it stands in, every key name a
// key-binding item can show inside its frame. A misfit is kept as
// one line naming the language, the text's id, its width and its room.
// The lines the scenes print on the 640 x 480 field (and the labels of a
// screen) are checked by their ink as well: it keeps one empty pixel from
// each edge, and a line that comes nearer is named with the edges it crosses.
#include "common/CountryTable.h"
#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/input/QelInput.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/screens/OptionsFrame.h"
#include "frontend/widgets/CaptionPanel.h"
#include "frontend/widgets/CountrySelector.h"
#include "frontend/widgets/EnumSelector.h"
#include "frontend/widgets/KeyBindingItem.h"
#include "frontend/widgets/MenuItem.h"
#include "frontend/widgets/SkinFrame.h"
#include "frontend/widgets/SliderItem.h"
#include "frontend/widgets/TextLabel.h"
#include "frontend/widgets/ValueSelector.h"
#include "localisation/Language.h"

#include "support/BackBufferPixels.h"
#include "support/GlyphInk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace textfit {

inline const char* const LANGUAGE_CODES[LANGUAGE_MAX] = {"en", "fr", "de", "it", "es"};

// A span of x in the screen's centred units.
struct Span {
    int left;
    int right;
};

inline int widthOf(FontQuad* font, const std::string& text) { return font->measureRichText(text).width; }

class FitCheck {
public:
    explicit FitCheck(int languageIndex) : language(languageIndex) {}

    // The id of a text of the language, by its words; "?" when no id has them.
    std::string idOf(const std::string& text) const {
        const Language& table = *qel->pLanguage;
        for (const auto& [name, id] : table.keyIds)
            if (text == table.texts[language][toIndex(id)])
                return name;
        return "?";
    }

    // The text, drawn from x = start, inside the room.
    void within(const std::string& where, const std::string& id, const std::string& text, int start, int width,
                Span room) {
        if (start >= room.left && start + width <= room.right)
            return;
        // The icons' control codes written out, so that the line stays one line.
        std::string shown;
        for (char c : text) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", unsigned(c));
            shown += static_cast<unsigned char>(c) < 32 ? std::string(code) : std::string(1, c);
        }
        char line[512];
        std::snprintf(line, sizeof line, "%s %s (%s) \"%s\": %d px wide from x %d to %d, room from %d to %d",
                      LANGUAGE_CODES[language], id.c_str(), where.c_str(), shown.c_str(), width, start, start + width,
                      room.left, room.right);
        misfits.emplace_back(line);
    }
    // The text centred on x (the font's integer halving) inside the room.
    void centred(const std::string& where, const std::string& id, const std::string& text, FontQuad* font, int x,
                 Span room) {
        int w = widthOf(font, text);
        within(where, id, text, x - w / 2, w, room);
    }

    // The field's size in pixels, and the empty pixels a line's ink keeps
    // from each of its edges.
    static constexpr int FIELD_WIDTH = 640;
    static constexpr int FIELD_HEIGHT = 480;
    static constexpr int FIELD_MARGIN = 1;

    // The text printed with the font flags at the field point (x right, y
    // down from the top-left corner, cut to whole pixels the way the game's
    // print does) keeps its ink inside the field. bRows false: only its
    // columns count (a line that scrolls through the field).
    void onField(const std::string& where, const std::string& id, const std::string& text,
                 const testsupport::GlyphInk& ink, FontQuad* font, double x, double y, int flags, bool bRows = true) {
        const int w = font->measureText(text, nullptr).width;
        int startX = 0, startY = 0; // from the point, y up
        if (flags & FONT_ALIGN_RIGHT)
            startX = -w;
        if (flags & FONT_ALIGN_CENTER)
            startX -= w / 2;
        if (flags & FONT_ALIGN_VCENTER)
            startY = font->lineHeight / 2;
        if (flags & FONT_ALIGN_TOP_ON_POINT)
            startY += font->lineHeight;
        if (flags & FONT_ALIGN_CAPITALS)
            startY += font->capitalHeight;
        const int penX = FIELD_WIDTH / 2 + int(std::trunc(x - FIELD_WIDTH / 2)) + startX;
        const int lineTop = FIELD_HEIGHT / 2 - int(std::trunc(FIELD_HEIGHT / 2 - y)) - startY;
        const testsupport::PixelBox box = ink.line(text);
        if (box.empty())
            return;
        const int left = penX + box.left, right = penX + box.right; // right and bottom exclusive
        const int top = lineTop + box.top, bottom = lineTop + box.bottom;
        std::string sides;
        auto cross = [&sides](bool bCrossed, const char* side) {
            if (bCrossed)
                sides += std::string(sides.empty() ? "" : ", ") + side;
        };
        cross(left < FIELD_MARGIN, "left");
        cross(right > FIELD_WIDTH - FIELD_MARGIN, "right");
        cross(bRows && top < FIELD_MARGIN, "top");
        cross(bRows && bottom > FIELD_HEIGHT - FIELD_MARGIN, "bottom");
        if (sides.empty())
            return;
        char line[512];
        std::snprintf(line, sizeof line,
                      "%s %s (%s) \"%s\": ink in columns %d to %d, rows %d to %d of the %d x %d field: crosses its %s "
                      "edge",
                      LANGUAGE_CODES[language], id.c_str(), where.c_str(), text.c_str(), left, right - 1, top,
                      bottom - 1, FIELD_WIDTH, FIELD_HEIGHT, sides.c_str());
        misfits.emplace_back(line);
    }

    // Every label of the screen (and of the objects under it) on the field,
    // the screen's centred units (y up) put on the field's pixels; the
    // labels under `scrolling` are checked by their columns only.
    void labelsOnField(QelBase* parent, const std::string& name,
                       const std::function<const testsupport::GlyphInk&(FontQuad*)>& inkOf,
                       const QelBase* scrolling = nullptr, float dx = 0, float dy = 0, bool bRows = true) {
        for (BasicLink* link = parent->first; link; link = link->next) {
            auto* child = static_cast<QelBase*>(link);
            float x = dx, y = dy;
            if (auto* r = dynamic_cast<Renderable*>(child)) {
                x += r->position.x;
                y += r->position.y;
            }
            auto* label = dynamic_cast<TextLabel*>(child);
            if (label && !label->text.empty())
                onField(name + ", label", idOf(label->text), label->text, inkOf(label->pFont), label->pFont,
                        x + FIELD_WIDTH / 2, FIELD_HEIGHT / 2 - y, label->alignment, bRows);
            labelsOnField(child, name, inkOf, scrolling, x, y, bRows && child != scrolling);
        }
    }

    // The names of every input slot a binding can hold, in the current
    // language: the keyboard keys and the joystick's directions and buttons
    // (the keyboard sets only keys that have names; the mouse's slots are
    // never set, so no binding takes them).
    static std::vector<std::string> bindableKeyNames() {
        constexpr int FIRST_BINDABLE = 2, LAST_BINDABLE = 303;
        const std::string unknown = std::string(qel->pLanguage->getString(StringId::DIK_UNKNOWN)) + "-";
        std::vector<std::string> names;
        for (int slot = FIRST_BINDABLE; slot <= LAST_BINDABLE; ++slot) {
            const std::string& name = qel->pQelInput->keyName(slot);
            if (name != unknown + std::to_string(slot))
                names.push_back(name);
        }
        return names;
    }

    // Every item, panel and label of the screen (and of the objects under it).
    void screen(Context* s, const std::string& name, int screenMargin = 0) {
        panels.clear();
        collectPanels(s);
        int hw = OptionsFrame::halfWidth();
        screenRoom = {-hw + screenMargin, hw - screenMargin};
        walk(s, name);
    }

    int language;
    std::vector<std::string> misfits;

private:
    struct Panel {
        float left, right, bottom, top;
        Span inner;
    };

    static constexpr int PANEL_INSET = 16;
    // Room left between a selector's value and its arrows.
    static constexpr int ARROW_GAP = 1;

    // Every object under the parent, depth first, with its position in the
    // screen's units (the renderables' positions added up).
    static void eachObject(QelBase* parent, float dx, float dy,
                           const std::function<void(QelBase*, float, float)>& visit) {
        for (BasicLink* link = parent->first; link; link = link->next) {
            auto* child = static_cast<QelBase*>(link);
            float x = dx, y = dy;
            if (auto* r = dynamic_cast<Renderable*>(child)) {
                x += r->position.x;
                y += r->position.y;
            }
            visit(child, x, y);
            eachObject(child, x, y, visit);
        }
    }

    void collectPanels(QelBase* parent) {
        eachObject(parent, 0, 0, [this](QelBase* child, float x, float y) {
            if (auto* p = dynamic_cast<CaptionPanel*>(child)) {
                float w = p->pSkin->width, h = p->pSkin->height;
                panels.push_back({x - w / 2, x + w / 2, y - h / 2, y + h / 2,
                                  {int(x - w / 2) + PANEL_INSET, int(x + w / 2) - PANEL_INSET}});
            }
        });
    }

    // The innermost panel around the point, else the screen.
    Span roomAt(float x, float y) const {
        const Panel* best = nullptr;
        for (const Panel& p : panels)
            if (x >= p.left && x <= p.right && y >= p.bottom && y <= p.top &&
                (!best || p.right - p.left < best->right - best->left))
                best = &p;
        return best ? best->inner : screenRoom;
    }

    void walk(QelBase* parent, const std::string& name) {
        eachObject(parent, 0, 0, [&](QelBase* child, float x, float y) {
            if (auto* item = dynamic_cast<MenuItem*>(child))
                menuItem(*item, name, x, y);
            else if (auto* panel = dynamic_cast<CaptionPanel*>(child))
                centred(name + ", panel caption", idOf(panel->caption), panel->caption, global->fontMedium, int(x),
                        {int(x - panel->pSkin->width / 2) + PANEL_INSET, int(x + panel->pSkin->width / 2) - PANEL_INSET});
            else if (auto* label = dynamic_cast<TextLabel*>(child))
                textLabel(*label, name, x, y);
        });
    }

    void textLabel(const TextLabel& label, const std::string& name, float x, float y) {
        if (label.text.empty())
            return;
        int w = widthOf(label.pFont, label.text);
        int start = int(x);
        if (label.alignment & FONT_ALIGN_RIGHT)
            start -= w;
        if (label.alignment & FONT_ALIGN_CENTER)
            start -= w / 2;
        within(name + ", label", idOf(label.text), label.text, start, w, roomAt(x, y));
    }

    void menuItem(MenuItem& item, const std::string& name, float x, float y) {
        auto* frame = static_cast<SkinFrame*>(item.pSkin);
        const float w = frame->width;
        const std::string id = idOf(item.caption);
        const int cw = widthOf(item.pFont, item.caption);
        const std::string where = name + ", caption";
        switch (item.captionLocation) {
        case 5:
            within(where + " on its frame", id, item.caption, int(x) - cw / 2, cw,
                   {int(x - w / 2) + frame->insetLeft, int(x + w / 2) - frame->insetRight});
            break;
        case 4:
            within(where + " left of its frame", id, item.caption, int(x - w / 2 - 5) - cw, cw, roomAt(x, y));
            break;
        case 6:
            within(where + " right of its frame", id, item.caption, int(x + w / 2 + 5), cw, roomAt(x, y));
            break;
        default:
            within(where + " above its frame", id, item.caption, int(x) - cw / 2, cw, roomAt(x, y));
            break;
        }
        if (auto* selector = dynamic_cast<ValueSelector*>(&item))
            values(*selector, name, x, w);
        if (dynamic_cast<KeyBindingItem*>(&item))
            for (const std::string& key : bindableKeyNames())
                centred(name + ", key name on " + id, idOf(key), key, global->fontMedium, int(x),
                        {int(x - w / 2) + frame->insetLeft, int(x + w / 2) - frame->insetRight});
    }

    // The values between the arrows: the left one's left edge and the right
    // one's right edge stand 15 units inside the frame's ends.
    void values(ValueSelector& s, const std::string& name, float x, float w) {
        FontQuad* font = global->fontMedium;
        const Span room{int(x - (w / 2 - 15)) + widthOf(font, "\x07") + ARROW_GAP,
                        int(x + (w / 2 - 15)) - widthOf(font, "\x08") - ARROW_GAP};
        const std::string where = name + ", value of " + idOf(s.caption);
        if (dynamic_cast<SliderItem*>(&s)) {
            // One bar per step, 5 units apart from x - 60, each centred.
            const int bar = widthOf(font, "|");
            within(where, "|", std::string(std::size_t(std::max(0, s.maxValue)), '|'), int(x) - 60 - bar / 2,
                   5 * (s.maxValue - 1) + bar, room);
        } else if (dynamic_cast<CountrySelector*>(&s)) {
            for (int row = 0; row < COUNTRY_COUNT; ++row) {
                std::string country = qel->pLanguage->texts[language][toIndex(StringId::COUNTRYNONE) + row];
                centred(where, idOf(country), std::string(COUNTRY_TABLE[row].code) + " (" + country + ")", font,
                        int(x), room);
            }
        } else if (auto* e = dynamic_cast<EnumSelector*>(&s)) {
            for (int v = s.minValue; v <= s.maxValue; ++v) {
                std::string text = qel->pLanguage->texts[language][e->baseStringId + v];
                centred(where, idOf(text), text, font, int(x), room);
            }
        } else {
            for (int v : {s.minValue, s.maxValue})
                centred(where, "%d", std::to_string(v), font, int(x), room);
        }
    }

    std::vector<Panel> panels;
    Span screenRoom{};
};

// The misfits, one a line.
inline std::string report(const std::vector<std::string>& misfits) {
    std::string out;
    for (const std::string& m : misfits)
        out += m + "\n";
    return out;
}

} // namespace textfit
