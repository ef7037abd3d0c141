/*
 * Passes one held state on to a list of textures. bHeld flips before each loop, so repeated calls
 * do nothing and every hold taken here is matched by one letGo.
 */
#include "engine/media/drawing/TextureHold.h"

#include "engine/media/drawing/Texture.h"

TextureHold::~TextureHold() { letGo(); }

void TextureHold::add(Texture* texture) {
    if (!texture)
        return;
    textures.push_back(texture);
    if (bHeld)
        texture->hold();
}

void TextureHold::hold() {
    if (bHeld)
        return;
    bHeld = true;
    for (Texture* t : textures)
        t->hold();
}

void TextureHold::letGo() {
    if (!bHeld)
        return;
    bHeld = false;
    for (Texture* t : textures)
        t->letGo();
}

void TextureHold::parkIdleSince(std::int32_t frame) {
    for (Texture* t : textures)
        t->parkIfIdleSince(frame);
}

void TextureHold::parkAll() {
    // No real frame number reaches INT32_MAX, so a recent draw keeps no texture loaded here.
    for (Texture* t : textures)
        t->parkIfIdleSince(INT32_MAX);
}
