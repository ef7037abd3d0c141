#pragma once
// The minimal theme: metrics 10 and 1, frame weight 0, insets 3, and the
// font it is given (the global tiny font). Style 1 is invisible, styles 2 to
// 11 share one generic texture, style 0 changes nothing.
#include "frontend/widgets/GUItheme.h"

class GUIthemeMinimal : public GUItheme {
public:
    explicit GUIthemeMinimal(FontQuad* font);
    ~GUIthemeMinimal() override;

    void setStyle(ThemedWidget* target, int style) override;
};
