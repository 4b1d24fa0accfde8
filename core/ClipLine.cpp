#include "core/ClipLine.h"

#include <utility>

namespace tv {

namespace {

enum : unsigned { kLeft = 1, kRight = 2, kBottom = 4, kTop = 8 };

struct Point {
    long double X, Y;
};

struct Rect {
    long double XMin, XMax, YMin, YMax;
};

unsigned OutCode(const Point& p, const Rect& r) {
    unsigned code = 0;
    if (p.X < r.XMin)
        code |= kLeft;
    if (p.X > r.XMax)
        code |= kRight;
    if (p.Y < r.YMin)
        code |= kBottom;
    if (p.Y > r.YMax)
        code |= kTop;
    return code;
}

} // namespace

bool ClipSegment(long double& x1o, long double& y1o, long double& x2o, long double& y2o, long double xMin,
                 long double yMax, long double xMax, long double yMin, long double x1, long double y1,
                 long double x2, long double y2) {
    const Rect r{xMin, xMax, yMin, yMax};
    Point a{x1, y1};
    Point b{x2, y2};
    // Edges in the order left, right, bottom, top; each is visited once, so at most four moves.
    constexpr unsigned kEdges[4] = {kLeft, kRight, kBottom, kTop};
    for (const unsigned edge : kEdges) {
        const unsigned codeA = OutCode(a, r);
        const unsigned codeB = OutCode(b, r);
        if ((codeA | codeB) == 0)
            break;
        if ((codeA & codeB) != 0)
            return false;
        if (((codeA ^ codeB) & edge) == 0)
            continue; // both on the same side of this edge
        if ((codeA & edge) == 0)
            std::swap(a, b); // a is the point outside this edge
        // The ratio lies in [0, 1], so the cut point is found without a slope that could be infinite
        // or zero; a vertical or horizontal segment keeps its constant coordinate exactly.
        if (edge == kLeft || edge == kRight) {
            const long double e = edge == kLeft ? r.XMin : r.XMax;
            a.Y += (e - a.X) / (b.X - a.X) * (b.Y - a.Y);
            a.X = e;
        } else {
            const long double e = edge == kBottom ? r.YMin : r.YMax;
            a.X += (e - a.Y) / (b.Y - a.Y) * (b.X - a.X);
            a.Y = e;
        }
    }
    x1o = a.X;
    y1o = a.Y;
    x2o = b.X;
    y2o = b.Y;
    return true;
}

} // namespace tv
