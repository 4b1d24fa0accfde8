// "Henon-Heiles": positions x1, x2 and momenta x3, x4 in the generalised Henon-Heiles potential,
//   H = (P1·x1² + x3² + P2·x2² + x4² + 2·P4·x1²·x2 − (2/3)·P3·x2³)/2,
// with two non-conservative terms P4·(P5·x4 + P6·x2·x4) in x4'. H is a first integral when P4 = 0 or
// P5 = P6 = 0; P1 = … = P4 = 1 is the classical system. Its Map is the section x1 = 0 on the level
// Energy, plotted in the plane (x2, x4); x3 is the one coordinate the level fixes.
//
#pragma once

#include <cstdint>
#include <vector>

#include "core/PoincareSystem.h"

namespace tv {

class THenonHeilesSystem : public TCompiledRightSide<THenonHeilesSystem, TDiffEqSpecMapSystem> {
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
    // Integrates to the next crossing of x1 = 0 in either direction (or a step ending on it); the step
    // leaving the start is not tested. StepStartX and StepStartT hold the state before the last step. Esc
    // stops between any two steps, a failed step raises "Precision error". 1.
    std::int16_t PoincareStep() override;
    // Points: the start X[1..4], T (50 bytes) and per crossing 100 bytes, the states X[1..4], T before
    // and after the step that crossed.
    TSectionLayout SectionLayout() const override;
    // The state after the last crossing (or the start): the next drawing continues exactly there.
    void RestoreSectionState(const TSaver& saver, std::int32_t index, std::size_t offset,
                             bool isStart) override;
    // x2 and x4 of a new start; x1 and x3 follow from the section and the level when it is drawn.
    void SetSectionStart(long double a, long double b) override;
    // x1 := 0 and x3 from the level (EInvalidOp when it can not be reached).
    void PlaceOnSection() override;
    void SectionPlanePoint(long double& a, long double& b) override { SectionPoint(a, b); }
    // X[1..4] and T; StepStartX[1..4], StepStartT, X[1..4] and T.
    std::vector<long double*> StartCells() override;
    std::vector<long double*> EntryCells() override;
    // H is a first integral only without the coupling P4 of the non-conservative terms.
    bool ChecksDrift() const override { return Params[4] == 0; }
    // The Map has no defaults of its own. 1.
    std::int16_t SetPoincareDefaults() override;
};

} // namespace tv
