/*
 * Makes one surface per skin, links ranges of them into animations and picks frames by heading.
 * subChain and getSurfByAngle reach frames through getSurf, which does the range check. The links
 * are stored in the surfaces themselves, so linking a range again also changes the animation of
 * sprites already showing those frames.
 */
#include "game/core/SurfaceChain.h"
#include "game/core/Angles.h"

#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/media/drawing/Texture.h"
#include "game/core/Surface.h"

#include <cmath>
#include <cstdint>

namespace {

// Beyond this many turns the angle is reduced in one step; below it, turn
// by turn, which keeps the usual angles' rounding unchanged.
constexpr double MAX_STEPPED_ANGLE = 64.0 * TWO_PI;

} // namespace

SurfaceChain::SurfaceChain(Texture* texture) : SurfaceChain(texture->skins) {}

SurfaceChain::SurfaceChain(const std::vector<Skin*>& skins) {
    QEL_ASSERT(!skins.empty(), "SurfaceChain::SurfaceChain");
    count = static_cast<int>(skins.size());
    surfaces.reserve(skins.size());
    for (Skin* skin : skins)
        surfaces.push_back(new Surface(skin));
}

// Pointers handed out by getSurf or subChain are no longer valid after this.
SurfaceChain::~SurfaceChain() {
    for (Surface* s : surfaces)
        delete s;
    surfaces.clear();
}

Surface* SurfaceChain::getSurf(int index) const {
    if (index < 0 || index >= count)
        QEL_ERROR(format("Requested surface at index %d, only 0-%d present", index, count - 1),
                  "SurfaceChain::getSurf");
    return surfaces[static_cast<std::size_t>(index)];
}

void SurfaceChain::setAnchor(int type) {
    for (Surface* s : surfaces)
        s->setAnchor(type);
}

void SurfaceChain::setCollisionScale(double scale) {
    for (Surface* s : surfaces)
        s->collisionScale = scale;
}

Surface* SurfaceChain::subChain(int endType, int first, int length) {
    if (length == -1)
        length = count;
    // In 64 bits so that a long range from a late frame cannot wrap.
    std::int64_t end = static_cast<std::int64_t>(first) + length - 1;
    // In a chain of 10, first 6 with length 8 would end at 13 and is cut to 9.
    if (end > count - 1)
        end = count - 1;
    // Length 0 puts end at first - 1; last then equals first, so the loop links nothing and the
    // end rule falls on that frame.
    int last = end < first ? first : static_cast<int>(end);
    Surface* firstFrame = getSurf(first);
    for (int i = first; i < last; ++i) {
        Surface* next = getSurf(i + 1);
        getSurf(i)->pNext = next;
    }
    Surface* lastFrame = getSurf(last);
    switch (endType) {
    case LINK_ONCE:
        lastFrame->pNext = nullptr;
        break;
    case LINK_HOLD:
        lastFrame->pNext = lastFrame;
        break;
    case LINK_LOOP:
        lastFrame->pNext = firstFrame;
        break;
    default:
        break;
    }
    return lastFrame;
}

Surface* SurfaceChain::getSurfByAngle(double angle, SurfaceChain* chain) {
    return chain->getSurf(angleToFrame(angle, chain->count));
}

int angleToFrame(double angle, int frameCount) {
    if (!std::isfinite(angle) || frameCount <= 0)
        return 0;
    double a = angle + HALF_PI;
    // Keeps the loops below short; at a huge angle, one turn could be too small to change the
    // double, and the loop would not end.
    if (std::fabs(a) > MAX_STEPPED_ANGLE)
        a = std::fmod(a, TWO_PI);
    while (a < 0)
        a += TWO_PI;
    while (a >= TWO_PI)
        a -= TWO_PI;
    // With 32 frames, heading 0 makes a = pi/2, and floor(8 + 0.5) gives frame 8.
    double n = frameCount;
    // Within [0, 2 pi) the quotient stays between 0 and n + 1.
    int index = static_cast<int>(std::floor(n * (a + (TWO_PI / n) * 0.5) / TWO_PI));
    while (index < 0)
        index += frameCount;
    // An angle just short of a full turn rounds up to frameCount and wraps to frame 0: 31.6 steps
    // of 32 give floor(32.1) = 32.
    while (index > frameCount - 1)
        index -= frameCount;
    return index;
}
