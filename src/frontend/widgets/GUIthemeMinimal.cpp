/*
 * Checks the style number, leaves the target untouched for style 0, and otherwise builds its parts
 * from one of two textures with the insets the target already has, not the theme's 3.
 */
#include "frontend/widgets/GUIthemeMinimal.h"

#include "engine/core/storage/ErrorManager.h"
#include "frontend/widgets/SkinFrame.h"

GUIthemeMinimal::GUIthemeMinimal(FontQuad* font) : GUItheme(10, 1, 0, 3, font) {}

GUIthemeMinimal::~GUIthemeMinimal() = default;

void GUIthemeMinimal::setStyle(ThemedWidget* target, int style) {
    if (style < 0 || style > 11)
        QEL_ERROR("Unhandled style", "GUIthemeMinimal::setStyle");
    if (style == 0)
        return;
    const char* name = style == 1 ? "gui-invisible" : "gui-minimal-generic";
    buildSkinFrames(target, SkinFrame::findFramedTexture(name, 3, "GUIthemeMinimal::setStyle"));
}
