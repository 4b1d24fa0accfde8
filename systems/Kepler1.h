// "Kepler1": radial Kepler motion x'' = z²/x³ − P1/x² with a drag P2·F on the radial velocity y and on
// the angular momentum z, F = P3 − (P4 + sin(P5·t))/x forced with the frequency ω = P5:
//   x' = y,  y' = z²/x³ − P1/x² − P2·y·F,  z' = −P2·z·F.
// Without drag (P2 = 0, the default) z is constant and y²/2 + z²/(2x²) − P1/x is conserved; x = z²/P1 at
// rest is the circular orbit. Its Map is the stroboscopic map of the forced branch with all three
// coordinates, points only, under the one menu item "&Reverse Time".
#pragma once

#include <cstdint>

#include "core/ForcedSystem.h"

namespace tv {

class TKepler1System : public TCompiledRightSide<TKepler1System, TDiffEq3_2System> {
public:
    TKepler1System();
    void RightSide(const long double* x, long double t, long double* dx) override;
    // A point of the map is (x, y, z).
    std::int32_t MapComponents() const override { return 3; }
    // "&Reverse Time" alone, the separators shown.
    TSpareItemTable SpareItems() const override;
};

} // namespace tv
