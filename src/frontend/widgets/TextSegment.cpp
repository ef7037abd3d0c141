/*
 * Captures a run and measures it from the constructor's parameters, so member order does not
 * matter.
 */
#include "frontend/widgets/TextSegment.h"

#include "engine/media/text/FontQuad.h"

TextSegment::TextSegment(const std::string& text, FontQuad* font, UColor color)
    : text(text), width(font->measureText(text, nullptr).width), color(color) {}

TextSegment::~TextSegment() = default;
