/*
 * Carries out the rare part of a loop's housekeeping, which the inline tests in the header reach
 * after a repaint, an Esc or a changed percentage. Window work can leave floating-point flags
 * behind, so the gauge update clears them, while the long-loop checkpoint saves and restores them.
 */
#include "core/DrawingLoop.h"

#include <algorithm>
#include <cfenv>
#include <limits>

#include "core/Globals.h"
#include "core/GraphSettings.h"
#include "core/ProgressGauge.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"
#include "platform/FpGuard.h"
#include "platform/Pump.h"

namespace tv {

TDrawingLoop::TDrawingLoop() : Passes_(PumpPasses()) {}

TDrawingLoop::TDrawingLoop(Canvas* canvas1, Canvas* canvas2, TColor colour)
    : Canvas1_(canvas1), Canvas2_(canvas2), Colour_(colour), Pens_(true), Passes_(PumpPasses()) {}

void TDrawingLoop::Repainted() {
    GraphSettings.RepaintedWhileDrawing = false;
    if (Pens_)
        for (Canvas* c : {Canvas1_, Canvas2_})
            if (c)
                c->SetPenColor(Colour_);
}

void TDrawingLoop::Stop() {
    // Cleared before the throw, or the next drawing would stop at its first test.
    StopDrawingFlag = false;
    throw EStopDrawing(SDrawingCanceled);
}

void TDrawingLoop::ShowProgress(std::int32_t percent) {
    Progress_ = percent;
    DrawProgressGauge->SetProgress(percent);
    if (RaisedFpFaults())
        ClearFpFaults();
}

std::int32_t RoundRatio(std::int64_t num, std::int64_t den) {
    std::int64_t q = num / den;
    // Compares twice the remainder with den: 5/2 is a tie on even 2 and stays, 7/2 is a tie on odd
    // 3 and gives 4.
    const std::int64_t r2 = 2 * (num % den);
    if (r2 > den || (r2 == den && (q & 1)))
        ++q;
    return static_cast<std::int32_t>(std::min<std::int64_t>(q, std::numeric_limits<std::int32_t>::max()));
}

void ShowDrawingFault(const std::exception& error) {
    Messages().ShowMessage(error.what());
}

void LongLoopCheckpoint() {
    std::fexcept_t flags{};
    // Restoring this copy afterwards drops the handlers' faults and keeps the computation's own
    // for its later check.
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    ProcessMessages();
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    TDrawingLoop::TestStop();
}

} // namespace tv
