// Phase spaces with angles: the first coordinate (cylinder) or the first two (torus) are periodic with
// period 2π. After every step the angle is brought back into [−π, π], and a drawn segment whose ends lie
// on both sides of the seam is cut there: one piece leaves the picture at one edge, the other comes back
// at the opposite edge, instead of one stroke across the whole picture.
//
//   TMapOnCylinder2PiSystem   map, X[1] periodic, with basins     ("Map on cylinder(2Pi)")
//   TDiffEq3_2OnCyl2PiSystem  forced ODE, X[1] periodic, basins   ("Diff. eq. with 3/2 deg. on cyl.(2Pi)")
//   TDiffEq3_2OnTorus2PiSystem forced ODE, X[1] and X[2] periodic ("Diff. eq. with 3/2 deg. on torus (2Pi)")
//
// A subclass keeps its angle in X[1] (and X[2] on the torus) and plots it on an axis of about [−π, π].
#pragma once

#include <numbers>

#include "core/ForcedSystem.h"
#include "systems/FrBound.h"

namespace tv {

class TEPSFile;

// π as the nearest 80-bit value: the seam lies exactly there.
inline constexpr long double SeamPi = std::numbers::pi_v<long double>;

// Brings one periodic coordinate into [−π, π]; true when it changed. With k = x/π cut toward zero, an
// even k takes k·π away, an odd one (π + x) − k·π or (−π + x) − k·π, so 3.2 becomes 3.2 − 2π and −π
// stays. A value that is not a finite number, or one whose k does not fit a 64-bit integer, is a
// floating-point fault: EInvalidOp or EOverflow, unless a division by zero or an overflow still pending
// in the flags made it what it is (that fault is raised instead).
bool WrapAngle(long double& x);

class TMapOnCylinder2PiSystem : public TFrBoundMapSystem {
public:
    // The user-defined "Map on cylinder(2Pi)".
    void CreateUser() override;
    // X[1] into [−π, π].
    bool WrapPoint() override;
    // The segment from XPrev to X (after WrapPoint), cut at the seam of X[1].
    void DrawSegment(Canvas* canvas1, Canvas* canvas2) override;
    void DrawSegmentEPS(TEPSFile& eps) override;
};

class TDiffEq3_2OnCyl2PiSystem : public TDiffEq3_2FrBoundSystem {
public:
    // The user-defined "Diff. eq. with 3/2 deg. on cyl.(2Pi)".
    void CreateUser() override;
    bool WrapPoint() override;
    void DrawSegment(Canvas* canvas1, Canvas* canvas2) override;
    void DrawSegmentEPS(TEPSFile& eps) override;
};

class TDiffEq3_2OnTorus2PiSystem : public TDiffEq3_2System {
public:
    // The user-defined "Diff. eq. with 3/2 deg. on torus (2Pi)".
    void CreateUser() override;
    // X[1], then X[2], each into [−π, π].
    bool WrapPoint() override;
    // Cut at the seam of X[1]; only when that one is not crossed, at the seam of X[2]. A segment across
    // both seams is therefore cut once.
    void DrawSegment(Canvas* canvas1, Canvas* canvas2) override;
    void DrawSegmentEPS(TEPSFile& eps) override;
};

} // namespace tv
