#pragma once
// A loaded sound or bitmap font wrapped for the game: sound handles play
// their sample centred or panned by the game x of its source, font handles
// print at screen positions in game pixels (y downward, no camera). A
// handle serves one kind of resource; playing a font or printing with a
// sound is a programming error (fatal).
//
// Ownership: the resource belongs to the front end's resource holder and
// outlives the handle; destroying a handle leaves it alone. The game global
// makes every handle when it binds its resources and owns them through its
// holder. Main thread only; print only from the render pass.
#include "engine/core/objects/QelBase.h"

#include <string>

class FontQuad;
class Sound;

class ResourceHandle : public QelBase {
public:
    explicit ResourceHandle(Sound* sound);
    explicit ResourceHandle(FontQuad* font);
    ~ResourceHandle() override;

    // Once on a new channel at a random frequency within the sound's range,
    // centred; not at all within the sound's minimum replay interval.
    void play();
    // Once at the sample's own rate, panned by where x lies against the game
    // camera: -0.25 at the left screen edge, +0.25 at the right, held to
    // -1..1 further out. The replay interval applies as for play.
    void playAt(double x);
    // The text in white with its anchor at game pixel (x, y) of the screen;
    // alignment takes the font's print flags.
    void print(double x, double y, const std::string& text, int alignment);

    QelBase* pResource; // not owned

private:
    Sound* sound(const char* function) const;
    FontQuad* font(const char* function) const;
};
