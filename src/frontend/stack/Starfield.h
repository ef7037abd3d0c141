#pragma once
// The menu backdrop: the skin "starfield:0" (anchored at its bottom-left
// corner by the loader) tiled over whatever the current screen's camera sees
// at depth 0. Tiles start from the grid cell at or before the view's left and
// bottom edges, so a moving camera keeps the view covered. A skin without
// size, or a view too far out for whole tile numbers, draws nothing. The skin
// is not owned. Main thread only, in the render pass.
#include "engine/media/drawing/Renderable.h"

class Starfield : public Renderable {
public:
    // Fatal when "starfield:0" is not registered.
    Starfield();
    ~Starfield() override;
    void render() override;
};
