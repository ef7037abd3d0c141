#include "frontend/screens/ContextBackground.h"

#include "engine/core/Qel.h"
#include "engine/media/Camera.h"
#include "engine/media/QelGraphics.h"
#include "frontend/screens/BlenderCamera.h"

namespace {

// The logical screen; the default stands in without a graphics service.
float logicalWidth() { return qel && qel->pQelGraphics ? static_cast<float>(qel->pQelGraphics->logicalWidth) : 640.0f; }
float logicalHeight() {
    return qel && qel->pQelGraphics ? static_cast<float>(qel->pQelGraphics->logicalHeight) : 480.0f;
}

} // namespace

ContextBackground::ContextBackground() = default;

ContextBackground::~ContextBackground() = default;

void ContextBackground::tickContents(double time, double dt) {
    QelBase::tick(time, dt);
    BlenderCamera* camera = getBlenderCamera();
    float dx = pointerWorld.x - camera->position.x;
    float dy = pointerWorld.y - camera->position.y;
    float step = static_cast<float>(dt);
    camera->basePosition.x += step * (100.0f * dx / logicalWidth());
    camera->basePosition.y += step * (100.0f * dy / logicalHeight());
}
