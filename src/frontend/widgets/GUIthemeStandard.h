#pragma once
// The standard GUI theme (placeholder until the themes are built).
class FontQuad;

class GUIthemeStandard {
public:
    explicit GUIthemeStandard(FontQuad* font) : pFont(font) {}
    virtual ~GUIthemeStandard() = default;
    FontQuad* pFont;
};
