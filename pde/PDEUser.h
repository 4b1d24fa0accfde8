// The difference functions that the formulas of user-defined parabolic systems call. They act on the
// system shown in the main window (CurrentSystem), which is the one being computed during a Draw, at its
// current node; for any other system they give 0.
#pragma once

namespace tv {

long double PDEFuncDelta(long double k);
long double PDEFuncDX(long double k);
long double PDEFuncDY(long double k);
long double PDEFuncD2X(long double k);
long double PDEFuncD2Y(long double k);

} // namespace tv
