#pragma once
// What a GUI theme styles: four border insets (left, top, bottom, right) and
// three frame parts built over frames 1, 2 and 0 of the style's texture. The
// parts are owned and replaced whenever a style is applied.
#include <array>

class SkinFrame;

class ThemedWidget {
public:
    ThemedWidget();
    virtual ~ThemedWidget();
    ThemedWidget(const ThemedWidget&) = delete;
    ThemedWidget& operator=(const ThemedWidget&) = delete;

    // Destroys the three parts.
    void deleteParts();

    int insetLeft = 0;
    int insetTop = 0;
    int insetBottom = 0;
    int insetRight = 0;
    // Over texture frames 1, 2 and 0, in this order; null until styled.
    std::array<SkinFrame*, 3> parts{};
};
