/*
 * Forwards the game's sound and text calls to the wrapped engine object. The constructors store
 * either kind in one base pointer, and the private accessors check its real class through the
 * class info before casting back, so each public call begins with that check. playAt and print
 * also convert game coordinates into the values the engine takes.
 */
#include "game/core/ResourceHandle.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundChannel.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/text/FontQuad.h"
#include "game/core/GlobalGame.h"

#include <cmath>

QEL_DECLARE_CLASS_INFO(Sound);
QEL_DECLARE_CLASS_INFO(FontQuad);

ResourceHandle::ResourceHandle(Sound* s) : pResource(s) {
    QEL_ASSERT(s != nullptr, "ResourceHandle::ResourceHandle");
}

ResourceHandle::ResourceHandle(FontQuad* f) : pResource(f) {
    QEL_ASSERT(f != nullptr, "ResourceHandle::ResourceHandle");
}

// The resource is the resource holder's.
ResourceHandle::~ResourceHandle() = default;

// function names the public caller, so a failed check reports the misused call rather than this
// helper.
Sound* ResourceHandle::sound(const char* function) const {
    QEL_ASSERT(pResource->getClassInfo()->isKindOf(&QEL_CLASS_INFO(Sound)), function);
    return static_cast<Sound*>(pResource);
}

FontQuad* ResourceHandle::font(const char* function) const {
    QEL_ASSERT(pResource->getClassInfo()->isKindOf(&QEL_CLASS_INFO(FontQuad)), function);
    return static_cast<FontQuad*>(pResource);
}

void ResourceHandle::play() { sound("ResourceHandle::play")->play(); }

void ResourceHandle::playAt(double x) {
    // With the camera at 100, x = 740 gives (740 - 100 - 320) / 1280 = 0.25.
    Sound* s = sound("ResourceHandle::playAt");
    // Fixed constants: the pan does not follow the logical screen size.
    double pan = (x - gameGlobal()->cameraX - 320.0) / 1280.0;
    SoundChannel channel(s);
    channel.setPan(static_cast<float>(pan), 0);
    channel.play();
}

void ResourceHandle::print(double x, double y, const std::string& text, int alignment) {
    FontQuad* f = font("ResourceHandle::print");
    // These sizes apply while there is no graphics object to ask.
    int width = 640;
    int height = 480;
    if (qel->pQelGraphics) {
        width = qel->pQelGraphics->logicalWidth;
        height = qel->pQelGraphics->logicalHeight;
    }
    // Game pixels (origin top-left, y down) to the engine's centred, y-up
    // units, truncated toward zero.
    auto engineX = static_cast<float>(std::trunc(x - width / 2));
    // At 640 by 480, game pixel (0, 0) becomes (-320, 240) and (330.7, 240) becomes (10, 0).
    auto engineY = static_cast<float>(std::trunc(height / 2 - y));
    f->print(engineX, engineY, 0, UColor(0xFFFFFFFF), alignment, text);
}
