// What every computing loop does between its steps, and how a fault ends a drawing.
//
// A loop that draws (an orbit, a trajectory, a separatrix, a section, a basin or exponent picture, an
// escape-time picture) keeps one TDrawingLoop and calls Step() once per step or per pixel:
//
//     TDrawingLoop loop(canvas1, canvas2, colour);
//     for (...) {
//         ... one step, its faults checked ...
//         if (loop.Step())            // events processed, Esc tested
//             ... a repaint replayed the picture: take the state again from the record ...
//         loop.Progress(percent);
//     }
//
// Step() processes pending window events (at most every PumpInterval, so the steps stay fast), forgets
// the floating-point faults that event handlers left behind (they are none of the computation's
// business), sets the drawing's pen again when a repaint replayed the picture meanwhile, and raises
// EStopDrawing ("Drawing canceled") when Esc was pressed.
//
// The faults that end a drawing, one policy for every loop (EndDrawingOnFault):
// - a division by zero, an overflow or an underflow: the state goes back to the previous point, the
//   fault's message is shown, and the drawing's result is 0; its record keeps what it holds;
// - a formula run-time error: it would come back at every further step. Where the formula library has
//   shown its message already (maps run their formulas so), the state goes back and the result is 0 as
//   above, without a second message; otherwise it passes to the caller, which shows it once;
// - Esc, an invalid operation, a formula that does not compile, a precision error: passed to the caller.
#pragma once

#include <cstdint>
#include <exception>

#include "core/FormulaProgram.h"
#include "core/Globals.h"
#include "core/GraphSettings.h"
#include "platform/Canvas.h"
#include "platform/Errors.h"
#include "platform/FpGuard.h"
#include "platform/Pump.h"

namespace tv {

class TDrawingLoop {
public:
    // Without pens to set again (the loop paints with explicit colours, or not at all).
    TDrawingLoop();
    // The pen of both canvases (either may be null) is `colour` again after a repaint.
    TDrawingLoop(Canvas* canvas1, Canvas* canvas2, TColor colour);

    // The calls are made once per step of the fastest loops: what they do at almost every step is
    // inline, the rest is not.

    // Processes pending events; true when a pass was made since the last look. The fault flags are left
    // alone: for a loop that must first tell its own faults from the handlers' ones.
    bool PumpEvents() {
        ProcessMessages();
        if (PumpPasses() == Passes_) [[likely]]
            return false;
        Passes_ = PumpPasses();
        return true;
    }
    // PumpEvents, forgetting the faults of a pass; true when a repaint replayed the picture meanwhile
    // (the flag is cleared and the pens are set again).
    bool Pump() {
        if (PumpEvents()) [[unlikely]]
            ClearFpFaults();
        if (!GraphSettings.RepaintedWhileDrawing) [[likely]]
            return false;
        Repainted();
        return true;
    }
    // Raises EStopDrawing when Esc was pressed, clearing the flag.
    static void TestStop() {
        if (StopDrawingFlag) [[unlikely]]
            Stop();
    }
    // Pump, then TestStop; true as Pump.
    bool Step() {
        const bool repainted = Pump();
        TestStop();
        return repainted;
    }
    // The same for a step inside a step (the integration steps of one forcing period or one section
    // step): events and Esc, but a repaint is left for the drawing loop around to notice.
    void InnerStep() {
        if (PumpEvents()) [[unlikely]]
            ClearFpFaults();
        TestStop();
    }
    // Shows a percentage on the drawing gauge when it changed, forgetting the faults its repaint left.
    void Progress(std::int32_t percent) {
        if (percent != Progress_) [[unlikely]]
            ShowProgress(percent);
    }

private:
    void Repainted();
    [[noreturn]] static void Stop();
    void ShowProgress(std::int32_t percent);

    Canvas* Canvas1_ = nullptr;
    Canvas* Canvas2_ = nullptr;
    TColor Colour_ = 0;
    bool Pens_ = false;
    std::uint64_t Passes_;
    std::int32_t Progress_ = -1;
};

// Round(num / den) with halves to even, for a non-negative num and a positive den, held within the
// 32-bit range: the progress of a loop as an exact share.
std::int32_t RoundRatio(std::int64_t num, std::int64_t den);

// What a drawing's faults are told: whether the formula library has shown the message of a formula
// run-time error already, and where the drawing notes that it ended on one.
struct TFormulaFaults {
    bool Shown = false;
    bool* Failed = nullptr;
};

// Shows the fault that ended a drawing in a message box (its own text, no icon).
void ShowDrawingFault(const std::exception& error);

// Runs a drawing's loop under the policy above: 1 when `body` ended normally, 0 when a fault ended it
// (after `back` has put the state back).
template <class Body, class Back>
std::int16_t EndDrawingOnFault(Body&& body, Back&& back, TFormulaFaults formula = {}) {
    const auto ended = [&back](const std::exception* shown) -> std::int16_t {
        back();
        if (shown)
            ShowDrawingFault(*shown);
        return 0;
    };
    try {
        body();
    } catch (const EZeroDivide& e) {
        return ended(&e);
    } catch (const EOverflow& e) {
        return ended(&e);
    } catch (const EUnderflow& e) {
        return ended(&e);
    } catch (const EFormulaRuntime&) {
        if (!formula.Shown)
            throw;
        if (formula.Failed)
            *formula.Failed = true;
        return ended(nullptr);
    }
    return 1;
}

// How many steps an inner loop that otherwise never looks at the pump (one escape orbit) may take
// before it does: a few million steps take a few milliseconds.
inline constexpr std::int64_t LongLoopCheckSteps = std::int64_t{1} << 22;

// One look at the pump from inside a long inner loop. The fault flags raised so far by the computation
// survive the event pass; Esc raises EStopDrawing ("Drawing canceled").
[[gnu::noinline]] void LongLoopCheckpoint();

} // namespace tv
