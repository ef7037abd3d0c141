#include "frontend/stack/Starfield.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/drawing/Camera.h"
#include "engine/media/drawing/FloatRect.h"
#include "engine/media/drawing/Skin.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/input/QelInput.h"
#include "platform/dinput8/DikCodes.h"

#include <cmath>
#include <cstdint>

namespace {

// Tile numbers beyond this would lose whole units in a float position.
constexpr double MAX_TILE_INDEX = 1 << 24;

// The first tile index at or before edge: truncated toward zero, one less
// for a negative edge (a negative multiple of the tile size thus starts one
// tile early, which is harmless).
bool firstTile(float edge, float tile, std::int64_t& index) {
    double cells = static_cast<double>(edge) / static_cast<double>(tile);
    if (!std::isfinite(cells) || std::fabs(cells) > MAX_TILE_INDEX)
        return false;
    index = static_cast<std::int64_t>(cells);
    if (edge < 0)
        --index;
    return true;
}

} // namespace

Starfield::Starfield() { pSkin = static_cast<Skin*>(qel->pResourceManager->find("starfield:0", true)); }

Starfield::~Starfield() = default;

void Starfield::render() {
    QelGraphics* g = qel->pQelGraphics;
    if (!g || g->bCaptureAlpha)
        return;
    auto* screen = static_cast<Context*>(qel->pCurrentContext);
    if (!screen || !screen->pCamera || !pSkin)
        return;
    const Camera* camera = screen->pCamera;
    float d = -camera->position.z;
    float left = camera->target.x - d;
    float right = camera->target.x + d;
    float bottom = camera->target.y - d * g->aspect;
    float top = camera->target.y + d * g->aspect;

    // The alpha pass of a TGA screenshot needs the backdrop opaque black.
    QelInput* input = qel->pQelInput;
    if (input && input->isKeyPressedNow(DIK_F9) && input->isKeyDown(DIK_RSHIFT)) {
        FloatRect{left, bottom, right, top}.fill(UColor(0xff000000u));
        return;
    }

    float tw = pSkin->width;
    float th = pSkin->height;
    if (!(tw > 0) || !(th > 0))
        return;
    std::int64_t n = 0;
    std::int64_t m = 0;
    std::int64_t lastColumn = 0;
    std::int64_t lastRow = 0;
    if (!firstTile(left, tw, n) || !firstTile(bottom, th, m) || !firstTile(right, tw, lastColumn) ||
        !firstTile(top, th, lastRow))
        return;
    // Whole-number counters: a float position stepped by the tile size stops
    // moving far from the origin.
    for (std::int64_t row = m; static_cast<double>(row) * th < top; ++row)
        for (std::int64_t column = n; static_cast<double>(column) * tw < right; ++column) {
            setPosition(static_cast<float>(static_cast<double>(column) * tw),
                        static_cast<float>(static_cast<double>(row) * th), 0);
            Renderable::render();
        }
}
