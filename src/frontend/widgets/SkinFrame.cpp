/*
 * Builds and draws a nine-slice skin and checks the resources it can be cut from. setBorders turns
 * pixel insets into inner texture coordinates and falls through to setSize, which computes and
 * uploads the vertices; draw then just recolours them and issues the strips. Because setBorders
 * resets the size to the source frame's, an owner sets the borders first and its own size
 * afterwards. The static lookups use no frame state and report failures under the caller's
 * function name.
 */
#include "frontend/widgets/SkinFrame.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/media/drawing/Quad.h"
#include "engine/media/drawing/Renderable.h"
#include "engine/media/drawing/Texture.h"

#include <cmath>

namespace {

constexpr int FRAME_VERTICES = 24;
constexpr int ROW_VERTICES = 8;

// Gives the error texts something to print when there is no resource manager or the name comes
// back empty.
std::string resourceName(const QelBase* object) {
    std::string name = qel && qel->pResourceManager ? qel->pResourceManager->getName(object) : std::string();
    return name.empty() ? std::string("(unnamed)") : name;
}

} // namespace

SkinFrame::SkinFrame(Quad* source) : pSource(source) {
    QEL_ASSERT(pSource && pSource->pTexture, "SkinFrame::SkinFrame");
    // The buffer must have its size before setBorders, which ends by writing all 24 vertices. In
    // this constructor the virtual setSizeFromTexture resolves to this class's version, even for a
    // derived object.
    vertices.setSize(FRAME_VERTICES);
    setBorders(0, 0, 0, 0);
}

SkinFrame::~SkinFrame() = default;

void SkinFrame::setBorders(int left, int top, int bottom, int right) {
    insetLeft = left;
    insetTop = top;
    insetBottom = bottom;
    insetRight = right;
    // The inner edges lie the insets inside the source's texture rectangle.
    const UVRect& uv = pSource->uvRect;
    float texWidth = static_cast<float>(pSource->pTexture->width);
    float texHeight = static_cast<float>(pSource->pTexture->height);
    // Insets are pixels, while u and v are fractions of the whole texture: 25 pixels of a texture
    // 100 wide move the edge by 0.25.
    innerLeftU = uv.u1 + static_cast<float>(left) / texWidth;
    innerTopV = uv.v1 + static_cast<float>(top) / texHeight;
    innerRightU = uv.u2 - static_cast<float>(right) / texWidth;
    innerBottomV = uv.v2 - static_cast<float>(bottom) / texHeight;
    setSizeFromTexture();
}

// The absolute value keeps the height positive when v1 is greater than v2.
float SkinFrame::sourceHeight() const {
    return std::fabs(pSource->uvRect.v1 - pSource->uvRect.v2) * static_cast<float>(pSource->pTexture->height);
}

void SkinFrame::setSizeFromTexture() {
    const UVRect& uv = pSource->uvRect;
    setSize((uv.u2 - uv.u1) * static_cast<float>(pSource->pTexture->width), sourceHeight());
}

void SkinFrame::setSize(float w, float h) {
    if (h <= 0)
        h = sourceHeight();
    width = w;
    height = h;
    const UVRect& uv = pSource->uvRect;
    const float L = static_cast<float>(insetLeft);
    const float T = static_cast<float>(insetTop);
    const float B = static_cast<float>(insetBottom);
    const float R = static_cast<float>(insetRight);
    // A width of 200 with side insets of 25 gives -100, -75, 75 and 100, so the corners stay 25
    // wide at any width. The width should be at least left plus right, or the inner edges cross.
    const float xs[4] = {-w / 2, L - w / 2, w / 2 - R, w / 2};
    const float us[4] = {uv.u1, innerLeftU, innerRightU, uv.u2};
    // Row edges from the top: y and v of the upper and the lower edge.
    const struct {
        float upperY, upperV, lowerY, lowerV;
    } rows[3] = {
        {h / 2, uv.v1, h / 2 - T, innerTopV},
        {h / 2 - T, innerTopV, B - h / 2, innerBottomV},
        {B - h / 2, innerBottomV, -h / 2, uv.v2},
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            // Each column adds an upper and a lower vertex, the zigzag order a triangle strip
            // needs. Row 1, column 2 starts at vertex 12.
            Vertex* upper = &vertices.pVertexData[row * ROW_VERTICES + column * 2];
            upper[0].set(xs[column], rows[row].upperY, 0, 0xFFFFFFFFu, us[column], rows[row].upperV);
            upper[1].set(xs[column], rows[row].lowerY, 0, 0xFFFFFFFFu, us[column], rows[row].lowerV);
        }
    vertices.upload();
}

void SkinFrame::draw(Renderable* renderable) {
    vertices.setColor(renderable->color, false);
    Texture* texture = pSource->pTexture;
    // With both insets 0 the outer rows have no height, and the middle row covers the whole frame.
    if (insetTop == 0 && insetBottom == 0) {
        vertices.draw(texture, PRIMITIVE_TRIANGLESTRIP, ROW_VERTICES, ROW_VERTICES);
        return;
    }
    // Each row is its own strip; a single strip through all the vertices would add triangles
    // joining one row's end to the next row's start.
    for (int row = 0; row < 3; ++row)
        vertices.draw(texture, PRIMITIVE_TRIANGLESTRIP, row * ROW_VERTICES, ROW_VERTICES);
}

void SkinFrame::requireQuadFrames(const Texture* texture, int count, const char* function) {
    QEL_ASSERT(texture != nullptr, function);
    int frames = static_cast<int>(texture->skins.size());
    // Must precede the loop, which indexes skins up to count.
    if (frames < count)
        QEL_ERROR(format("Texture '%s' has %d frames; %d are needed.", resourceName(texture).c_str(), frames, count),
                  function);
    for (int i = 0; i < count; ++i)
        if (!dynamic_cast<Quad*>(texture->skins[static_cast<size_t>(i)]))
            QEL_ERROR(format("Frame %d of texture '%s' is not a plain quad.", i, resourceName(texture).c_str()),
                      function);
}

Texture* SkinFrame::findFramedTexture(const std::string& name, int count, const char* function) {
    QelBase* object = qel->pResourceManager->find(name, true);
    // The cast yields null for a null object as well as for another type, so one test covers both.
    auto* texture = dynamic_cast<Texture*>(object);
    if (!texture)
        QEL_ERROR(format("Resource '%s' is not a texture.", name.c_str()), function);
    requireQuadFrames(texture, count, function);
    return texture;
}

Quad* SkinFrame::findQuadSkin(const std::string& name, const char* function) {
    auto* quad = dynamic_cast<Quad*>(qel->pResourceManager->find(name, true));
    // A quad without a texture is refused too, which matches what the constructor asserts.
    if (!quad || !quad->pTexture)
        QEL_ERROR(format("Skin '%s' is not a plain quad.", name.c_str()), function);
    return quad;
}
