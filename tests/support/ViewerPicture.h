#pragma once
// The message viewer of the network screens (MessageViewer, as
// ContextNetworkPage places it) read back from a picture of the window:
// its line slots, one font line apart and centred on the window's middle
// row, and in each slot the white ink of its text (isWhiteInk). The
// viewer's room is the window's width less five columns on either side; a
// line wider than that is wrapped by the viewer onto the next slot, so a
// picture shows a line that did not fit as one slot too many and the older
// lines moved up by one more. Stars of the menu background are small specks of white:
// they are left out of a slot's text by their size.
#include "support/WindowPicture.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace testsupport {

class ViewerPicture {
public:
    static constexpr int LINES = 10;      // MessageViewer::maxLines
    static constexpr int SIDE_MARGIN = 5; // the viewer's room: the width less 10

    struct Slot {
        int top = 0;
        std::vector<std::uint8_t> mask; // lineHeight rows of width: 1 for ink
        // The text's ink columns, specks left out (left == right: none).
        int left = 0;
        int right = 0;
        bool hasText() const { return right > left; }
    };

    // The slots of a picture, for a font line of lineHeight pixels.
    ViewerPicture(const WindowPicture& picture, int lineHeight_)
        : lineHeight(lineHeight_), width(picture.width) {
        const int first = picture.height / 2 - LINES / 2 * lineHeight;
        for (int i = 0; i < LINES; ++i) {
            Slot slot;
            slot.top = first + i * lineHeight;
            slot.mask.assign(std::size_t(lineHeight) * std::size_t(width), 0);
            std::vector<int> columns(std::size_t(width), 0);
            for (int y = 0; y < lineHeight; ++y)
                for (int x = 0; x < width; ++x)
                    if (isWhiteInk(picture.at(x, slot.top + y))) {
                        slot.mask[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 1;
                        ++columns[std::size_t(x)];
                    }
            findText(columns, slot);
            slots.push_back(std::move(slot));
        }
    }

    // The font line measured on a picture whose viewer is full: the greatest
    // height for which each of the slots holds exactly one band of ink rows.
    // A slot taller than a line reaches into the next line's band, and at a
    // height near the line's some band runs over a slot's edge and makes
    // two there. Nothing when no height from 40 down to 8 pixels does.
    static std::optional<int> measureLineHeight(const WindowPicture& picture) {
        std::vector<int> rowInk(std::size_t(picture.height), 0);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                rowInk[std::size_t(y)] += isWhiteInk(picture.at(x, y)) ? 1 : 0;
        for (int height = 40; height >= 8; --height) {
            const int first = picture.height / 2 - LINES / 2 * height;
            if (first < 0 || first + LINES * height > picture.height)
                continue;
            bool bFits = true;
            for (int i = 0; i < LINES && bFits; ++i) {
                // A run of rows with ink is a band; one with little ink in
                // all is a speck.
                int bands = 0;
                int runInk = 0;
                for (int y = first + i * height; y <= first + (i + 1) * height; ++y) {
                    const int ink = y < first + (i + 1) * height ? rowInk[std::size_t(y)] : 0;
                    if (ink > 0) {
                        runInk += ink;
                    } else {
                        bands += runInk >= MIN_TEXT_INK ? 1 : 0;
                        runInk = 0;
                    }
                }
                bFits = bands == 1;
            }
            if (bFits)
                return height;
        }
        return std::nullopt;
    }

    // How unlike two slots' inks are: the pixels ink in only one of them
    // over those ink in either (0 the same, 1 nothing in common).
    static double difference(const Slot& a, const Slot& b) {
        std::size_t either = 0, one = 0;
        for (std::size_t i = 0; i < std::min(a.mask.size(), b.mask.size()); ++i) {
            either += (a.mask[i] | b.mask[i]) ? 1 : 0;
            one += (a.mask[i] ^ b.mask[i]) ? 1 : 0;
        }
        return either == 0 ? 0.0 : double(one) / double(either);
    }

    // The number of slots with text from the first one on.
    int linesShown() const {
        int n = 0;
        while (n < LINES && slots[std::size_t(n)].hasText())
            ++n;
        return n;
    }

    int lineHeight;
    int width;
    std::vector<Slot> slots;

private:
    static constexpr int WORD_GAP = 8;      // columns: wider gaps part a speck from the text
    static constexpr int MIN_TEXT_INK = 12; // pixels: a group with less is a speck

    // The columns' ink grouped across gaps up to WORD_GAP; groups of
    // MIN_TEXT_INK pixels or more are text.
    static void findText(const std::vector<int>& columns, Slot& slot) {
        int x = 0;
        const int width = int(columns.size());
        bool bAny = false;
        while (x < width) {
            if (columns[std::size_t(x)] == 0) {
                ++x;
                continue;
            }
            int start = x, end = x, ink = 0, gap = 0;
            for (; x < width && gap <= WORD_GAP; ++x) {
                if (columns[std::size_t(x)] > 0) {
                    ink += columns[std::size_t(x)];
                    end = x + 1;
                    gap = 0;
                } else {
                    ++gap;
                }
            }
            if (ink >= MIN_TEXT_INK) {
                slot.left = bAny ? std::min(slot.left, start) : start;
                slot.right = bAny ? std::max(slot.right, end) : end;
                bAny = true;
            }
        }
    }
};

} // namespace testsupport
