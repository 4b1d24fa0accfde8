// Whole-picture block copies between the canvases a PDE picture is drawn on.
#pragma once

#include "platform/Canvas.h"

namespace tv {

class ImageCanvas;

// The image behind a canvas: an image canvas itself, or the back buffer of the screen canvas; none for
// other canvases (a recording canvas keeps no pixels to copy).
ImageCanvas* ImageBehind(Canvas* canvas);
// Copies the whole picture of `from` onto `to` in one block; nothing when either has no image behind it.
// A screen canvas is asked to show the whole new picture.
void CopyPicture(Canvas* to, Canvas* from);

} // namespace tv
