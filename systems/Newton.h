// "Newton": Newton's method for z^P1 = 1 on the plane z = x + i·y. Each pixel is coloured by the number
// of steps its start point needs to come within 0.0005 of one of the Round(P1) roots of unity (0 when it
// does not within Iterations steps, and for the origin), so the picture tells how fast a point
// converges, not to which root.
//
// The step is taken in polar form with the real exponent P1, so any P1 works; for an integer P1 it is
// z' = ((P1 − 1)/P1)·z + 1/(P1·z^(P1 − 1)) = z − (z^P1 − 1)/(P1·z^(P1 − 1)).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "systems/Julia.h"

namespace tv {

// The polar angle of (x, y): in (0, π/2) in the first quadrant, (π/2, 3π/2) left of the y axis,
// (3π/2, 2π) in the fourth quadrant; on the axes 0, π/2, π and −π/2; 0 at the origin.
long double PolarAngle(long double x, long double y);

// One step of Newton's method for z^p = 1 in polar form, from (x, y) in place.
void NewtonPolarStep(long double p, long double& x, long double& y);

// At most this many roots are tested.
inline constexpr int MaxNewtonRoots = 50;

// The index of a start point for exponent p: the roots of Round(p) are computed once.
class TNewtonCount {
public:
    // ERangeError when Round(p) exceeds MaxNewtonRoots.
    TNewtonCount(long double p, std::int32_t iterations);
    std::int32_t operator()(long double x, long double y) const;

private:
    long double p_;
    std::int32_t iterations_;
    std::vector<long double> rootX_, rootY_;
};

class TNewtonSystem : public TInlineMapSteps<TNewtonSystem, TJuliaFamilySystem> {
public:
    TNewtonSystem();
    // The picture; the state X1, X2 stays as it was.
    std::int16_t DrawFractal(Canvas* canvas1, Canvas* canvas2) override;
    // Newton's step: in closed form for P1 = 3 and P1 = 4, in polar form for any other P1.
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
    std::int32_t EscapeIndex(long double x, long double y, bool coarse) const override;
};

} // namespace tv
