// The floating-horizon renderer: draws a family of curves, front to back, so that a curve is hidden where
// it passes between the highest and the lowest of everything drawn before it. Work is done in whole
// screen columns of the plot rectangle; one picture at a time (module state, user-interface thread).
//
// Coordinates inside the module: column x = screen x - Left + 1 (1 at the left edge, W + 1 at the right
// edge, which the segment providers clip to inclusively), height h = Bottom - screen y + 1 (1 on the
// bottom row, growing upward).
#pragma once

#include "platform/Canvas.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace tv {

// The two canvases every hidden-line segment goes to: the plot control's and the off-screen picture's.
// Set by the main window at start; not owned; their pens are used as they are.
extern Canvas* HorizonScreenCanvas;
extern Canvas* HorizonBitmapCanvas;

// The segments of one curve, left to right: fills X1, Y1, X2, Y2 (screen pixels, X1 <= X2) and returns 1,
// returns 0 when the piece fell outside the plot rectangle (asked again), -1 when the curve is complete.
// A non-owning reference to a callable, so drawing a curve allocates nothing.
class TSegmentSource {
public:
    template <class F>
    TSegmentSource(F& f) // NOLINT(google-explicit-constructor): passed as a lambda
        : object_(&f), call_([](void* o, int& x1, int& y1, int& x2, int& y2) {
              return (*static_cast<F*>(o))(x1, y1, x2, y2);
          }) {}
    int operator()(int& x1, int& y1, int& x2, int& y2) const { return call_(object_, x1, y1, x2, y2); }

private:
    void* object_;
    int (*call_)(void*, int&, int&, int&, int&);
};

// Round half to even to a 32-bit pixel coordinate, values beyond the range held at its ends. Faster than
// the library's nearbyint, which saves and restores the floating-point environment at every call.
inline std::int32_t RoundPixel(long double v) {
    if (!(v > -2147483648.0L))
        return INT32_MIN;
    if (!(v < 2147483647.0L))
        return INT32_MAX;
    auto t = static_cast<std::int64_t>(v); // toward zero
    const long double frac = v - static_cast<long double>(t);
    if (frac > 0.5L || (frac == 0.5L && (t & 1)))
        ++t;
    else if (frac < -0.5L || (frac == -0.5L && (t & 1)))
        --t;
    return static_cast<std::int32_t>(t);
}

// Starts a picture in `rect` (the plot rectangle): no point is hidden, the next curve is drawn whole.
void InitHorizons(const TRect& rect);
// Draws one curve behind those drawn since InitHorizons. A source that has no segment at once leaves
// everything as it was and does not count as a curve.
void DrawHiddenLineCurve(TSegmentSource getSegment);

// The pieces of the method, in columns and heights; public for the tests.
namespace FloatHor {

struct TColumnPoint {
    std::int32_t X = 0;
    std::int32_t H = 0;
    friend bool operator==(const TColumnPoint&, const TColumnPoint&) = default;
};

// -1 below, 0 hidden (strictly between the horizons), 1 above (on or over the upper horizon).
int PointVisibility(std::int32_t x, std::int32_t h);
void MergeIntoHorizons(std::int32_t x1, std::int32_t h1, std::int32_t x2, std::int32_t h2);
void MergeIntoNewHorizons(std::int32_t x1, std::int32_t h1, std::int32_t x2, std::int32_t h2);
void CarryHorizons(std::int32_t x1, std::int32_t x2);
// Where the segment meets the upper (or lower) horizon, taken as straight between the segment's end
// columns; rounded half to even, and kept between the segment's end columns.
TColumnPoint HorizonCrossing(std::int32_t x1, std::int32_t h1, std::int32_t x2, std::int32_t h2, bool upper);
void DrawHorizonSegment(std::int32_t x1, std::int32_t h1, std::int32_t x2, std::int32_t h2);

// The horizons, entry x for column x (entry 0 unused); W + 1 columns.
const std::vector<std::int32_t>& UpperHorizon();
const std::vector<std::int32_t>& LowerHorizon();
const std::vector<std::int32_t>& NewUpperHorizon();
const std::vector<std::int32_t>& NewLowerHorizon();
std::int32_t Columns(); // W + 1
std::int32_t Height();  // H

} // namespace FloatHor

} // namespace tv
