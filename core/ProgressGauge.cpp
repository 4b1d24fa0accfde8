/*
 * Backs each global gauge pointer with its own file-local value gauge, so values kept by the
 * fallbacks never mix and a null argument brings back the matching one.
 */
#include "core/ProgressGauge.h"

namespace tv {

namespace {
TValueGauge drawFallback;
TValueGauge loadFallback;
TValueGauge spareFallback;
} // namespace

TProgressGauge* DrawProgressGauge = &drawFallback;
TProgressGauge* LoadProgressGauge = &loadFallback;
TProgressGauge* SpareGauge = &spareFallback;

void SetProgressGauges(TProgressGauge* draw, TProgressGauge* load, TProgressGauge* spare) {
    DrawProgressGauge = draw ? draw : &drawFallback;
    LoadProgressGauge = load ? load : &loadFallback;
    SpareGauge = spare ? spare : &spareFallback;
}

} // namespace tv
