/*
 * Turns one skin into a frame that is placed by an anchor, drawn, and tested as a circle. The
 * constructor aligns the skin and takes its size, on which setAnchor and bounds rely. draw goes
 * from the anchor to the image's corner and then to the engine's centred coordinates, and drawEach
 * repeats draw, limiting a mosaic to one tile per pass.
 */
#include "game/core/Surface.h"

#include "engine/core/storage/ErrorManager.h"
#include "engine/media/drawing/MosaicSkin.h"
#include "engine/media/drawing/Skin.h"
#include "engine/media/drawing/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

// Where each anchor code puts the anchor, from the top-left corner (y
// downward): 0 the edge, 1 half the size (rounded down), 2 the whole size.
struct AnchorRow {
    int type;
    int halvesX;
    int halvesY;
};

constexpr AnchorRow ANCHORS[] = {
    {0, 0, 0},
    {1, 0, 2},
    {2, 1, 2},
    {3, 2, 2},
    {4, 0, 1},
    {5, 1, 1},
    {6, 2, 1},
    {7, 0, 0},
    {8, 1, 0},
    {9, 2, 0},
};

// The skin's origin at its top-left corner, the same code as in the engine.
constexpr int SKIN_ALIGN_TOP_LEFT = 7;

// Checks the index before the lookup, since the delegating constructor needs the skin before its
// own body could run.
Skin* skinOf(Texture* texture, int skinIndex) {
    QEL_ASSERT(texture && skinIndex >= 0 && static_cast<std::size_t>(skinIndex) < texture->skins.size(),
               "Surface::Surface");
    return texture->skins[static_cast<std::size_t>(skinIndex)];
}

} // namespace

Surface::Surface(Texture* texture, int skinIndex) : Surface(skinOf(texture, skinIndex)) {}

Surface::Surface(Skin* skin) {
    QEL_ASSERT(skin, "Surface::Surface");
    drawable.bSkipVisibility = true;
    skin->setAlignment(SKIN_ALIGN_TOP_LEFT);
    drawable.pSkin = skin;
    width = static_cast<int>(skin->width);
    height = static_cast<int>(skin->height);
    // The anchor starts at the middle, as code 5 would set it; a width of 33 gives 16.
    anchorX = width / 2;
    anchorY = height / 2;
}

Surface::~Surface() = default;

void Surface::setAnchor(int type) {
    for (const AnchorRow& row : ANCHORS)
        if (row.type == type) {
            anchorX = row.halvesX == 2 ? width : row.halvesX == 1 ? width / 2 : 0;
            anchorY = row.halvesY == 2 ? height : row.halvesY == 1 ? height / 2 : 0;
            return;
        }
}

void Surface::bounds(double x, double y, double& cx, double& cy, double& r) const {
    cx = x - anchorX + width / 2;
    cy = y - anchorY + height / 2;
    // The longer side decides: a 32 by 48 frame has a radius of 24 at scale 1.
    r = (std::max(width, height) / 2) * collisionScale;
}

void Surface::draw(double x, double y) {
    double left = std::trunc(x - anchorX);
    double top = std::trunc(y - anchorY);
    // An anchor of (16, 16) drawn at (100, 50) has its corner at (84, 34), which becomes (-236,
    // 206).
    drawable.position = {static_cast<float>(left - FIELD_WIDTH / 2), static_cast<float>(FIELD_HEIGHT / 2 - top), 0.0f};
    drawable.updateVisuals();
    drawable.render();
}

void Surface::drawEach(const double (*points)[2], int count) {
    auto* mosaic = dynamic_cast<MosaicSkin*>(drawable.pSkin);
    if (!mosaic) {
        for (int i = 0; i < count; ++i)
            draw(points[i][0], points[i][1]);
        return;
    }
    for (int tile = 0; tile < mosaic->tileCount; ++tile) {
        mosaic->drawOnly(tile);
        for (int i = 0; i < count; ++i)
            draw(points[i][0], points[i][1]);
    }
    // Ends the one-tile selection made in the loop, because later draws use the same skin.
    mosaic->drawOnly(-1);
}
