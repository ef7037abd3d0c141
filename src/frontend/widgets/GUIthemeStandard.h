#pragma once
// The standard theme: metrics 20 and 3, frame weight 1 (2 once the thick
// frame style was applied), insets 5, and the font it is given (the global
// small font). Styles 1 to 11 each have a texture of their own; style 0
// changes nothing.
#include "frontend/widgets/GUItheme.h"

class GUIthemeStandard : public GUItheme {
public:
    explicit GUIthemeStandard(FontQuad* font);
    ~GUIthemeStandard() override;

    void setStyle(ThemedWidget* target, int style) override;
};
