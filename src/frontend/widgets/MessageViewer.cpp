/*
 * Keeps a list of wrapped strings and draws it in one colour with a timed fade. addMessage does
 * the layout once and stamps the engine clock, tick turns that stamp into fade, and render reads
 * both. Nothing is laid out again while drawing, so a changed maxWidth or font affects the
 * wrapping of later messages alone.
 */
#include "frontend/widgets/MessageViewer.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/widgets/TextBlock.h"
#include "frontend/widgets/TextLine.h"
#include "frontend/widgets/TextSegment.h"

#include <algorithm>
#include <cmath>

namespace {

// The logical screen width without a graphics service (tools and tests).
constexpr int DEFAULT_LOGICAL_WIDTH = 640;
// Lines keep a margin of five units on either side.
constexpr int WIDTH_MARGIN = 10;

double engineClock() {
    return qel ? qel->timer.lastTime : 0.0;
}

// The test for zero comes before the cast, since converting a negative float to unsigned can be
// undefined. The cap keeps a factor above 1 from spilling into the neighbouring channel: 200 times
// 2 gives 255.
std::uint32_t scaledChannel(std::uint32_t channel, float factor) {
    const float v = static_cast<float>(channel) * factor;
    return v <= 0.0f ? 0u : std::min(255u, static_cast<std::uint32_t>(v));
}

} // namespace

UColor scaleColor(UColor color, float factor) {
    return UColor((color.alpha() << 24) | (scaledChannel(color.red(), factor) << 16) |
                  (scaledChannel(color.green(), factor) << 8) | scaledChannel(color.blue(), factor));
}

MessageViewer::MessageViewer()
    : maxWidth((qel && qel->pQelGraphics ? qel->pQelGraphics->logicalWidth : DEFAULT_LOGICAL_WIDTH) -
               WIDTH_MARGIN),
      lineSpacing(-static_cast<float>(global->fontMedium->lineHeight)), pFont(global->fontMedium) {}

MessageViewer::~MessageViewer() = default;

void MessageViewer::addMessage(const std::string& message) {
    logEvent("MessageViewer::addMessage", "> " + message);
    if (message.empty()) {
        // Screens space their messages with empty ones.
        lines.emplace_back();
    } else {
        // fabs is needed because TextBlock takes a negative spacing as a request for the font's
        // line height. The strings are copied out before the block dies.
        TextBlock block(pFont, static_cast<int>(std::fabs(lineSpacing)), message, maxWidth);
        for (BasicLink* l = block.first; l; l = l->next)
            for (BasicLink* s = l->first; s; s = s->next)
                lines.push_back(static_cast<TextSegment*>(static_cast<QelBase*>(s))->text);
    }
    // The signed comparison and the max turn a negative maxLines into an empty list.
    if (static_cast<int>(lines.size()) > maxLines)
        lines.erase(lines.begin(), lines.end() - std::max(0, maxLines));
    lastMessageTime = engineClock();
}

void MessageViewer::tick(double, double) {
    if (lifetime <= 0) {
        fade = 1.0f;
        return;
    }
    // A message at 100 with lifetime 5 has its end at 105: fade is 1 until 104, 0.5 at 104.5 and 0
    // from 105.
    const double end = lastMessageTime + lifetime;
    fade = static_cast<float>(1.0 - std::clamp(engineClock() - (end - 1.0), 0.0, 1.0));
}

void MessageViewer::render() {
    if (bHidden || fade <= 0)
        return;
    const UColor shown =
        color.withAlpha(static_cast<std::uint32_t>(static_cast<float>(color.alpha()) * fade));
    // Shifts the start so that the newest line lands on y: three lines, spacing -20 and y 100
    // start at 140.
    float anchorY = y;
    if (bGrowUpward)
        anchorY = y - (static_cast<float>(lines.size()) - 1.0f) * lineSpacing;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool bOlder = i + 1 < lines.size();
        pFont->print(x, anchorY, z, bDimOlder && bOlder ? scaleColor(shown, 0.5f) : shown, alignment,
                     lines[i]);
        anchorY += lineSpacing;
    }
}
