// "Henon-Heiles": positions x1, x2 and momenta x3, x4 in the generalised Henon-Heiles potential,
//   H = (P1·x1² + x3² + P2·x2² + x4² + 2·P4·x1²·x2 − (2/3)·P3·x2³)/2,
// with two non-conservative terms P4·(P5·x4 + P6·x2·x4) in x4'. H is a first integral when P4 = 0 or
// P5 = P6 = 0; P1 = … = P4 = 1 is the classical system. Its Map is the section x1 = 0 on the level
// Energy, plotted in the plane (x2, x4); x3 is the one coordinate the level fixes.
//
// The section drawing itself (the crossing search, records, replay and slides) is left to a subclass of
// the section frame for now: this class holds the model, its energy and the geometry of the section.
#pragma once

#include <cstdint>

#include "core/PoincareSystem.h"

namespace tv {

class THenonHeilesSystem : public TDiffEqSpecMapSystem {
public:
    THenonHeilesSystem();
    void RightSide(const long double* x, long double t, long double* dx) override;
    // H of the current state.
    long double GetEnergy() override;
    // Puts the state on the level Energy through x3 := +√(2·Energy − (the rest of 2H)); x1, x2, x4 stay.
    // A level the point cannot reach (a negative radicand) raises EInvalidOp and leaves x3 as it was.
    virtual void SetEnergyLevel();
    // Where the chord from the state before the last step (StepStartX) to the current state meets
    // x1 = 0: x2 into a and x4 into b. With no change of x1 over the step, the current x2 and x4.
    void SectionPoint(long double& a, long double& b) const;
    // The Map has no defaults of its own. 1.
    std::int16_t SetPoincareDefaults() override;
};

} // namespace tv
