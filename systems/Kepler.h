// "Kepler": the radial equation of a Kepler orbit with a periodic push,
// x'' = P3·sin(P4·t) − P1/x² + P2/x³, ω = P4: the attraction P1/x² against the centrifugal term of the
// angular momentum √P2. Without the push y²/2 − P1/x + P2/(2x²) is conserved; x = P2/P1 is the circular
// orbit. The text line shows the centrifugal term as p2/y^3, as it always has; the computation divides by
// x³. At x = 0 the division by zero ends a drawing with its message.
#pragma once

#include "core/ForcedSystem.h"

namespace tv {

class TKeplerSystem : public TCompiledRightSide<TKeplerSystem, TDiffEq3_2System> {
public:
    TKeplerSystem();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
