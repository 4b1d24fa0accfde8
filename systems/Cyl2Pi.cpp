#include "systems/Cyl2Pi.h"

#include <cfenv>
#include <cmath>

#include "platform/Errors.h"
#include "platform/FpGuard.h"

namespace tv {

namespace {

constexpr long double TwoPi = 2 * SeamPi;

// The fault of a coordinate that cannot be wrapped. A zero division or an overflow still pending is what
// made the value useless, so it takes precedence over the flag raised here.
[[noreturn]] void RaiseWrapFault(int flag) {
    std::feraiseexcept(flag);
    CheckFpFaults();
    throw EInvalidOp(); // not reached: the flag was just set
}

// Puts a value in place of a cell for the lifetime of the object.
class TCellSwap {
public:
    TCellSwap(long double& cell, long double value) : Cell_(cell), Saved_(cell) { cell = value; }
    ~TCellSwap() { Cell_ = Saved_; }
    TCellSwap(const TCellSwap&) = delete;
    TCellSwap& operator=(const TCellSwap&) = delete;

private:
    long double& Cell_;
    long double Saved_;
};

// The segment from (ap, bp) to (a, b), where a is periodic and both ends are wrapped: when it leaves
// through the seam at +π or −π (previous end strictly between 0 and ±π, a jump of at least π), paints
// the two pieces up to the seam and from the opposite seam, with the cut point b linear in a across the
// seam, and returns true. The cells change only while a piece is painted.
template <class Paint>
bool CutAtSeam(long double& a, long double& b, long double& ap, long double& bp, Paint paint) {
    long double seam = 0, bc = 0;
    if (0 < ap && ap < SeamPi && std::fabs(a - ap) >= SeamPi) {
        bc = (b - bp) / (TwoPi + a - ap) * (SeamPi - ap) + bp;
        seam = SeamPi;
    } else if (-SeamPi < ap && ap < 0 && std::fabs(a - ap) >= SeamPi) {
        bc = (b - bp) / (-TwoPi + a - ap) * (-SeamPi - ap) + bp;
        seam = -SeamPi;
    } else {
        return false;
    }
    {
        TCellSwap cutA(a, seam), cutB(b, bc);
        paint();
    }
    {
        TCellSwap cutA(ap, -seam), cutB(bp, bc);
        paint();
    }
    return true;
}

// WrapPoint, then the segment cut at the seam of X[1] or (torus) of X[2], or the plain segment.
template <class Paint, class Plain> void DrawCut(TSystem& s, bool torus, Paint piece, Plain plain) {
    s.WrapPoint();
    if (CutAtSeam(s.X[1], s.X[2], s.XPrev[1], s.XPrev[2], piece))
        return;
    if (torus && CutAtSeam(s.X[2], s.X[1], s.XPrev[2], s.XPrev[1], piece))
        return;
    plain();
}

} // namespace

bool WrapAngle(long double& x) {
    if (std::fabs(x) <= SeamPi)
        return false;
    if (!std::isfinite(x))
        RaiseWrapFault(FE_INVALID);
    const long double k = std::trunc(x / SeamPi);
    if (std::fabs(k) >= 0x1p63L)
        RaiseWrapFault(FE_OVERFLOW);
    if (std::fmod(k, 2.0L) == 0)
        x = x - k * SeamPi;
    else if (k < 0)
        x = (SeamPi + x) - k * SeamPi;
    else
        x = (-SeamPi + x) - k * SeamPi;
    return true;
}

// ---- Map on the cylinder ----

void TMapOnCylinder2PiSystem::CreateUser() {
    TFrBoundMapSystem::CreateUser();
    TypeName = "Map on cylinder(2Pi)";
}

bool TMapOnCylinder2PiSystem::WrapPoint() {
    return WrapAngle(X[1]);
}

void TMapOnCylinder2PiSystem::DrawSegment(Canvas* canvas1, Canvas* canvas2) {
    DrawCut(
        *this, false, [&] { DrawSegmentOnCanvases(canvas1, canvas2); },
        [&] { TFrBoundMapSystem::DrawSegment(canvas1, canvas2); });
}

void TMapOnCylinder2PiSystem::DrawSegmentEPS(TEPSFile& eps) {
    DrawCut(
        *this, false, [&] { DrawSegmentEPSClipped(eps); }, [&] { TFrBoundMapSystem::DrawSegmentEPS(eps); });
}

// ---- Forced equation on the cylinder ----

void TDiffEq3_2OnCyl2PiSystem::CreateUser() {
    TDiffEq3_2FrBoundSystem::CreateUser();
    TypeName = "Diff. eq. with 3/2 deg. on cyl.(2Pi)";
}

bool TDiffEq3_2OnCyl2PiSystem::WrapPoint() {
    return WrapAngle(X[1]);
}

void TDiffEq3_2OnCyl2PiSystem::DrawSegment(Canvas* canvas1, Canvas* canvas2) {
    DrawCut(
        *this, false, [&] { DrawSegmentOnCanvases(canvas1, canvas2); },
        [&] { TDiffEq3_2FrBoundSystem::DrawSegment(canvas1, canvas2); });
}

void TDiffEq3_2OnCyl2PiSystem::DrawSegmentEPS(TEPSFile& eps) {
    DrawCut(
        *this, false, [&] { DrawSegmentEPSClipped(eps); },
        [&] { TDiffEq3_2FrBoundSystem::DrawSegmentEPS(eps); });
}

// ---- Forced equation on the torus ----

void TDiffEq3_2OnTorus2PiSystem::CreateUser() {
    TDiffEq3_2System::CreateUser();
    TypeName = "Diff. eq. with 3/2 deg. on torus (2Pi)";
}

bool TDiffEq3_2OnTorus2PiSystem::WrapPoint() {
    const bool first = WrapAngle(X[1]);
    const bool second = WrapAngle(X[2]);
    return first || second;
}

void TDiffEq3_2OnTorus2PiSystem::DrawSegment(Canvas* canvas1, Canvas* canvas2) {
    DrawCut(
        *this, true, [&] { DrawSegmentOnCanvases(canvas1, canvas2); },
        [&] { TDiffEq3_2System::DrawSegment(canvas1, canvas2); });
}

void TDiffEq3_2OnTorus2PiSystem::DrawSegmentEPS(TEPSFile& eps) {
    DrawCut(
        *this, true, [&] { DrawSegmentEPSClipped(eps); }, [&] { TDiffEq3_2System::DrawSegmentEPS(eps); });
}

} // namespace tv
