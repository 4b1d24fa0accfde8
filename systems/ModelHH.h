// "Model for Henon-Heiles": x'' = −P1·x − P2·x² + P3·sin²(P4·t), the Henon-Heiles potential along one
// axis with the other coordinate replaced by a forcing. sin²(P4·t) has the period π/|P4|, so the map
// samples at the doubled frequency ForcingFrequency = 2·P4, taken anew at every Map drawing: an edited P4
// counts from the next one.
#pragma once

#include <cstdint>

#include "core/ForcedSystem.h"

namespace tv {

class TModelHHSystem : public TCompiledRightSide<TModelHHSystem, TDiffEq3_2System> {
public:
    TModelHHSystem();
    void RightSide(const long double* x, long double t, long double* dx) override;
    // ForcingFrequency := 2·P4, then the points or separatrices of the forced branch.
    std::int16_t DrawPoincareMap(Canvas* canvas1, Canvas* canvas2) override;

    // The frequency of the map, 2·P4 of the last drawing.
    long double ForcingFrequency = 0;

private:
    void SetForcingFrequency();
};

} // namespace tv
