#pragma once
// The minimal GUI theme (placeholder until the themes are built).
class FontQuad;

class GUIthemeMinimal {
public:
    explicit GUIthemeMinimal(FontQuad* font) : pFont(font) {}
    virtual ~GUIthemeMinimal() = default;
    FontQuad* pFont;
};
