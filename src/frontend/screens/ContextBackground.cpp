#include "frontend/screens/ContextBackground.h"

#include "engine/core/engine/Qel.h"
#include "engine/media/drawing/Camera.h"
#include "engine/media/drawing/Skin.h"
#include "engine/media/graphics/QelGraphics.h"
#include "frontend/screens/BlenderCamera.h"
#include "frontend/stack/Starfield.h"

#include <cmath>

namespace {

// The logical screen; the default stands in without a graphics service.
float logicalWidth() { return qel && qel->pQelGraphics ? static_cast<float>(qel->pQelGraphics->logicalWidth) : 640.0f; }
float logicalHeight() {
    return qel && qel->pQelGraphics ? static_cast<float>(qel->pQelGraphics->logicalHeight) : 480.0f;
}

// The value brought into [0, tile) by whole tiles; unchanged without a tile
// size.
float wrapToTile(float value, float tile) {
    if (!(tile > 0) || (value >= 0 && value < tile))
        return value;
    double wrapped = static_cast<double>(value) - std::floor(static_cast<double>(value) / tile) * tile;
    float result = static_cast<float>(wrapped);
    // A value a hair below 0 rounds up to a whole tile.
    return result >= tile ? 0.0f : result;
}

} // namespace

ContextBackground::ContextBackground() { addChild(new Starfield()); }

ContextBackground::~ContextBackground() = default;

void ContextBackground::tickContents(double time, double dt) {
    QelBase::tick(time, dt);
    BlenderCamera* camera = getBlenderCamera();
    float dx = pointerWorld.x - camera->position.x;
    float dy = pointerWorld.y - camera->position.y;
    float step = static_cast<float>(dt);
    D3DXVECTOR3& base = camera->basePosition;
    base.x += step * (100.0f * dx / logicalWidth());
    base.y += step * (100.0f * dy / logicalHeight());
    // The starfield repeats every tile, so a whole tile of drift shows the
    // same picture; keeping the position near the origin keeps its fraction.
    if (auto* stars = dynamic_cast<Starfield*>(static_cast<BasicLink*>(first)); stars && stars->pSkin) {
        base.x = wrapToTile(base.x, stars->pSkin->width);
        base.y = wrapToTile(base.y, stars->pSkin->height);
    }
}
