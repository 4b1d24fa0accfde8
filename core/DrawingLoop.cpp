#include "core/DrawingLoop.h"

#include <cfenv>

#include "core/Globals.h"
#include "core/TvConsts.h"
#include "platform/Errors.h"
#include "platform/Pump.h"

namespace tv {

void LongLoopCheckpoint() {
    std::fexcept_t flags{};
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    ProcessMessages();
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    if (StopDrawingFlag) {
        StopDrawingFlag = false;
        throw EStopDrawing(SDrawingCanceled);
    }
}

} // namespace tv
