/*
 * Releases the frame parts through destroy, on request and at destruction.
 */
#include "frontend/widgets/ThemedWidget.h"

#include "frontend/widgets/SkinFrame.h"

ThemedWidget::ThemedWidget() = default;

ThemedWidget::~ThemedWidget() { deleteParts(); }

void ThemedWidget::deleteParts() {
    for (SkinFrame*& part : parts) {
        if (part)
            part->destroy();
        // Clearing the slot keeps a second call from destroying the part again.
        part = nullptr;
    }
}
