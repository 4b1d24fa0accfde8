// What every computing loop does between its steps: look at the message pump, forget the floating-point
// faults that event handling left behind, and end the drawing when Esc was pressed.
#pragma once

#include <cstdint>

namespace tv {

// How many steps an inner loop that otherwise never looks at the pump (one escape orbit) may take
// before it does: a few million steps take a few milliseconds.
inline constexpr std::int64_t LongLoopCheckSteps = std::int64_t{1} << 22;

// One look at the pump from inside a long inner loop. The fault flags raised so far by the computation
// survive the event pass; Esc raises EStopDrawing ("Drawing canceled").
[[gnu::noinline]] void LongLoopCheckpoint();

} // namespace tv
