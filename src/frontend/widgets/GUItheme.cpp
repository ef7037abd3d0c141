/*
 * Holds a theme's figures and turns the first three frames of a texture into a widget's parts, for
 * a derived theme's setStyle to call once the target's insets are final.
 */
#include "frontend/widgets/GUItheme.h"

#include "engine/media/drawing/Quad.h"
#include "engine/media/drawing/Texture.h"
#include "frontend/widgets/SkinFrame.h"
#include "frontend/widgets/ThemedWidget.h"

GUItheme::GUItheme(int firstMetric, int secondMetric, int weight, int inset, FontQuad* font)
    : metric1(firstMetric), metric2(secondMetric), frameWeight(weight), insetLeft(inset), insetTop(inset),
      insetBottom(inset), insetRight(inset), pFont(font) {}

GUItheme::~GUItheme() = default;

void GUItheme::buildSkinFrames(ThemedWidget* target, Texture* texture) {
    // Checked before the old parts are deleted; the indexing and the unchecked casts to Quad below
    // rely on it.
    SkinFrame::requireQuadFrames(texture, 3, "GUItheme::buildSkinFrames");
    target->deleteParts();
    // Part index for each texture frame, in the order they are built.
    constexpr struct {
        int frame;
        int part;
    } BUILD_ORDER[] = {{1, 0}, {0, 2}, {2, 1}};
    for (const auto& step : BUILD_ORDER) {
        auto* part = new SkinFrame(static_cast<Quad*>(texture->skins[static_cast<size_t>(step.frame)]));
        part->setBorders(target->insetLeft, target->insetTop, target->insetBottom, target->insetRight);
        target->parts[static_cast<size_t>(step.part)] = part;
    }
}
