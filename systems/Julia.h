// The Julia pictures: escape-time pictures of one-variable complex maps z -> f(z) on the plane
// z = x + i·y (x = X[1], y = X[2]), each point coloured by the step at which its orbit leaves a disc.
//
//   "Julia"   z² + c, c = P1 + i·P2        |z|² > 100            also drawn as orbits (draw type Map)
//   "Julia2"  (z + z³)/2                    |z|² > 4
//   "Julia3"  (z² + 1)² / (4z(z² − 1))      |z|² > EscapeRadius   poles at 0 and ±1
//   "Julia4"  (5z − 2z³)/3                  |z|² > 100
//
// Escape index of a point z0: the step n (1, 2, ...) at which |z|² first exceeds the bound, when that
// happens before the last of the Iterations steps; 0 when the orbit stays within the bound or leaves it
// only at the last step. A step of "Julia3" from a pole counts as an escape at that step. An orbit that
// turns into not a number has no index (NoIndex).
#pragma once

#include <cstdint>
#include <span>

#include "core/MapIterates.h"
#include "systems/EscapeTimeRenderer.h"
#include "systems/FractalSystem.h"

namespace tv {

// The maps in real form, one component each; c = cx + i·cy. Julia3 has no finite image at its poles:
// its components are infinite there.
long double JuliaRe(long double cx, long double cy, long double x, long double y);
long double JuliaIm(long double cx, long double cy, long double x, long double y);
long double Julia2Re(long double x, long double y);
long double Julia2Im(long double x, long double y);
long double JuliaXRe(long double x, long double y);
long double JuliaXIm(long double x, long double y);
long double Julia4Re(long double x, long double y);
long double Julia4Im(long double x, long double y);

// What the four systems share: the axes "x" and "y" of the plane, the renderer, and the escape index.
class TJuliaFamilySystem : public TFractalSystem {
public:
    // The escape index of z0 = x + i·y with the current settings, as the picture colours it before the
    // palette (so above 255 for late escapes), or NoIndex; `coarse` applies what only the coarse stage
    // does.
    virtual std::int32_t EscapeIndex(long double x, long double y, bool coarse) const = 0;

protected:
    // Starts the record of a new picture: a store of this picture alone (the record's content unused),
    // or, with keepEarlier, one more record of the colour and the point.
    void StartRecord(bool keepEarlier);
    // A picture of its own in the store (one marker record), every pixel coloured by indexOf(x, y).
    template <class IndexOf> std::int16_t DrawPicture(Canvas* canvas1, Canvas* canvas2, IndexOf&& indexOf) {
        StartRecord(false);
        TEscapeTimeRenderer renderer(*this, canvas1, canvas2);
        renderer.Render(indexOf);
        return 1;
    }
};

class TJuliaSystem : public TInlineMapSteps<TJuliaSystem, TJuliaFamilySystem> {
public:
    TJuliaSystem();
    std::int16_t DrawFractal(Canvas* canvas1, Canvas* canvas2) override;
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
    std::int32_t EscapeIndex(long double x, long double y, bool coarse) const override;
};

class TJulia2System : public TInlineMapSteps<TJulia2System, TJuliaFamilySystem> {
public:
    TJulia2System();
    std::int16_t DrawFractal(Canvas* canvas1, Canvas* canvas2) override;
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
    std::int32_t EscapeIndex(long double x, long double y, bool coarse) const override;
};

class TJulia_XSystem : public TJuliaFamilySystem {
public:
    TJulia_XSystem();
    std::int16_t DrawFractal(Canvas* canvas1, Canvas* canvas2) override;
    // "Number of steps" and "Radius of the circle" in every draw type.
    std::int16_t EditCountParams() override;
    std::int32_t EscapeIndex(long double x, long double y, bool coarse) const override;
};

class TJulia4System : public TInlineMapSteps<TJulia4System, TJuliaFamilySystem> {
public:
    TJulia4System();
    std::int16_t DrawFractal(Canvas* canvas1, Canvas* canvas2) override;
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
    std::int32_t EscapeIndex(long double x, long double y, bool coarse) const override;
};

} // namespace tv
