#pragma once
// One flag of the language screen: frame languageIndex of the texture
// "languageFlags" (one flag per language, in language order). While the
// pointer is over it, the flag shows the language's own name beside it, and
// a new press of any of the four mouse buttons chooses the language. The
// texture is not owned. Main thread only.
#include "engine/media/drawing/Renderable.h"

#include <cstdint>

class LanguageFlag : public Renderable {
public:
    // Fatal when "languageFlags" is not registered.
    explicit LanguageFlag(std::int32_t languageIndex);
    ~LanguageFlag() override;

    // Hover from the screen's pointer; a new press over the flag stores the
    // language in defaultLanguage and finishes the top screen.
    void tick(double time, double dt) override;
    // The flag, and while hovered the language's name in the medium font.
    void render() override;

    std::int32_t languageIndex = 0;
    bool bHover = false;
};
