// One event pass in the middle of a drawing, at a moment the test chooses, with a handler of its own; and
// pictures left white by a pass, as a resize leaves them.
#pragma once

#include <QCoreApplication>

#include <functional>
#include <initializer_list>
#include <utility>

#include "platform/ImageCanvas.h"
#include "platform/Pump.h"

namespace tv::testing {

// While it lives, the pump's clock stands still until `due()` holds and then jumps far ahead: the first
// look at the clock after that makes one event pass, in which `handler` runs. The system's clock comes
// back when it goes.
class TOnePass {
public:
    TOnePass(std::function<bool()> due, std::function<void()> handler) {
        SetPumpClock([due = std::move(due)]() -> std::int64_t { return due() ? 1'000'000'000 : 0; });
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(handler), Qt::QueuedConnection);
    }
    // A handler that found no pass is dropped with the clock.
    ~TOnePass() {
        SetPumpClock({});
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }
    TOnePass(const TOnePass&) = delete;
    TOnePass& operator=(const TOnePass&) = delete;
};

inline void Wipe(std::initializer_list<ImageCanvas*> canvases) {
    for (ImageCanvas* c : canvases) {
        c->SetBrushColor(clWhite);
        c->FillRect({0, 0, c->Width(), c->Height()});
    }
}

} // namespace tv::testing
