/*
 * Copies one canvas's picture to another through the image behind each, which for a screen canvas
 * is its back buffer.
 */
#include "pde/PictureCopy.h"

#include "platform/ImageCanvas.h"
#include "platform/ScreenCanvas.h"

namespace tv {

ImageCanvas* ImageBehind(Canvas* canvas) {
    if (auto* image = dynamic_cast<ImageCanvas*>(canvas))
        return image;
    if (auto* screen = dynamic_cast<ScreenCanvas*>(canvas))
        return &screen->BackBuffer();
    return nullptr;
}

void CopyPicture(Canvas* to, Canvas* from) {
    if (!to || !from || to == from)
        return;
    ImageCanvas* source = ImageBehind(from);
    ImageCanvas* target = ImageBehind(to);
    if (!source || !target || source == target)
        return;
    target->CopyFrom(*source);
    // The copy reached only the back buffer, so the screen canvas is invalidated to show it.
    if (auto* screen = dynamic_cast<ScreenCanvas*>(to))
        screen->InvalidateAll();
}

} // namespace tv
