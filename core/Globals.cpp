/*
 * Defines the shared state as it is at start: no system, no stop requested.
 */
#include "core/Globals.h"

namespace tv {

TSystem* CurrentSystem = nullptr;
bool StopDrawingFlag = false;
bool StopSavingFlag = false;

} // namespace tv
