#include "platform/Canvas.h"

namespace tv {

PaletteTable& LogicalPalette() {
    // Until the colour cycler loads a palette: black, white, then black.
    static PaletteTable palette = [] {
        PaletteTable p{};
        p.fill(clBlack);
        p[1] = clWhite;
        return p;
    }();
    return palette;
}

} // namespace tv
