// The mouse cursor: the hourglass during long operations and the pointer's position on the screen.
#pragma once

#include "platform/Canvas.h"

namespace tv {

class CursorService {
public:
    virtual ~CursorService() = default;
    // The hourglass shows from the first BeginBusy until the matching EndBusy (calls nest).
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
    // The pointer position in global screen coordinates.
    virtual void SetCursorPos(TPoint screen) = 0;
    virtual TPoint CursorPos() const = 0;
};

// The installed cursor service: Qt's unless a test installed another.
CursorService& Cursors();
// Installs `service` (not owned; it must stay alive while installed); nullptr puts Qt's back.
void SetCursorService(CursorService* service);

// Shows the hourglass for its lifetime, also when an exception leaves the scope.
class BusyCursor {
public:
    BusyCursor() : service_(Cursors()) { service_.BeginBusy(); }
    ~BusyCursor() { service_.EndBusy(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    CursorService& service_;
};

} // namespace tv
