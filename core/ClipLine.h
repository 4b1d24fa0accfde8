// Cuts a segment to the plot rectangle before it is painted or written to EPS. The frame's y axis
// points up (callers negate screen y before and after the call).
#pragma once

namespace tv {

// Clips (x1, y1)-(x2, y2) to xMin <= x <= xMax, yMin <= y <= yMax (points on an edge are inside).
// True when part of the segment is visible; the visible part is then (x1o, y1o)-(x2o, y2o), possibly
// with its ends exchanged. The outputs are unspecified when the result is false. Reentrant.
bool ClipSegment(long double& x1o, long double& y1o, long double& x2o, long double& y2o, long double xMin,
                 long double yMax, long double xMax, long double yMin, long double x1, long double y1,
                 long double x2, long double y2);

} // namespace tv
