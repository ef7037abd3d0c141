/*
 * Moves a picture along its timeline: tick runs down the delay, then advances age and writes the
 * alpha that render draws with.
 */
#include "frontend/screens/LogoPicture.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/drawing/Skin.h"

#include <cstdint>

namespace {

// The clamp covers a last fade-out step where age has passed lifetime and t is negative, which
// would otherwise give a negative alpha.
float lerpClamped(float a, float b, float t) {
    if (t < 0.0f)
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    return a + (b - a) * t;
}

} // namespace

LogoPicture::LogoPicture(const std::string& resourceName) {
    set(static_cast<Skin*>(qel->pResourceManager->find(resourceName, true)), nullptr, nullptr, nullptr);
}

LogoPicture::~LogoPicture() = default;

void LogoPicture::tick(double time, double dt) {
    QelBase::tick(time, dt);
    if (delay > 0) {
        // The tick that ends the delay also ages the picture by its whole dt: with 0.1 s left and
        // a dt of 0.25, age gains 0.25.
        delay -= dt;
        if (delay > 0)
            return;
    }
    if (age >= lifetime) {
        bDead = true;
        return;
    }
    age += dt;
    float alpha = 255.0f;
    if (fadeIn > 0 && age < fadeIn)
        alpha = lerpClamped(0.0f, 255.0f, static_cast<float>(age / fadeIn));
    else if (fadeOut > 0 && age > lifetime - fadeOut)
        alpha = lerpClamped(0.0f, 255.0f, static_cast<float>((lifetime - age) / fadeOut));
    color = color.withAlpha(static_cast<std::uint32_t>(alpha));
}

void LogoPicture::render() {
    if (delay > 0)
        return;
    Renderable::render();
}
