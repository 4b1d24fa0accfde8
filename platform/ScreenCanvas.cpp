/*
 * Painting calls go straight to the back buffer, and Show then turns the touched rectangle into a
 * repaint request. requested_ holds the area asked for but not yet painted, and Show stays quiet
 * while new painting falls inside it. With a widget, PaintWatcher passes the requests on and
 * clears requested_ at the next paint event. Without one, the caller's function gets them and the
 * caller must call Painted(), or Show keeps skipping what lies inside the old area.
 */
#include "platform/ScreenCanvas.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace tv {

// Sees the widget's paint events before the widget does: from then on, painting must be requested again.
class ScreenCanvas::PaintWatcher : public QObject {
public:
    PaintWatcher(ScreenCanvas& owner, QWidget* widget) : owner_(owner), widget_(widget) {
        if (widget)
            widget->installEventFilter(this);
    }
    ~PaintWatcher() override {
        if (widget_)
            widget_->removeEventFilter(this);
    }
    void Update(const TRect& r) {
        if (widget_)
            widget_->update(r.Left, r.Top, r.Width(), r.Height());
    }
    // requested_ is cleared before the widget handles the event; returning false lets the event go
    // on to it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint)
            owner_.Painted();
        return false;
    }

private:
    ScreenCanvas& owner_;
    // Turns null when the widget is destroyed first, so Update and the destructor then skip it.
    QPointer<QWidget> widget_;
};

ScreenCanvas::ScreenCanvas(ImageCanvas& backBuffer, QWidget* widget)
    : back_(backBuffer), watcher_(std::make_unique<PaintWatcher>(*this, widget)) {
    request_ = [w = watcher_.get()](const TRect& r) { w->Update(r); };
    back_.TakeTouched();
}

ScreenCanvas::ScreenCanvas(ImageCanvas& backBuffer, UpdateRequest request)
    : back_(backBuffer), request_(std::move(request)) {
    back_.TakeTouched();
}

// Defined here because destroying watcher_ needs the complete PaintWatcher.
ScreenCanvas::~ScreenCanvas() = default;

void ScreenCanvas::Show() {
    const TRect t = back_.TakeTouched();
    if (t.Right <= t.Left || t.Bottom <= t.Top)
        return;
    const TRect& q = requested_;
    const bool requestedEmpty = q.Right <= q.Left || q.Bottom <= q.Top;
    if (!requestedEmpty && t.Left >= q.Left && t.Top >= q.Top && t.Right <= q.Right && t.Bottom <= q.Bottom)
        return;
    // The union may take in untouched area: {0,0,10,10} requested and {5,5,20,8} touched give
    // {0,0,20,10}.
    if (requestedEmpty)
        requested_ = t;
    else
        requested_ = {std::min(q.Left, t.Left), std::min(q.Top, t.Top), std::max(q.Right, t.Right),
                      std::max(q.Bottom, t.Bottom)};
    if (request_)
        request_(requested_);
}

void ScreenCanvas::InvalidateAll() {
    // The full request covers the touched area; left in place, it could cause a second request
    // after the paint.
    back_.TakeTouched();
    requested_ = {0, 0, back_.Width(), back_.Height()};
    if (request_ && back_.Width() > 0 && back_.Height() > 0)
        request_(requested_);
}

bool ScreenCanvas::RecolourFromPalette() {
    const bool any = back_.RecolourFromPalette();
    if (any)
        InvalidateAll();
    return any;
}

void ScreenCanvas::LineTo(int x, int y) {
    back_.LineTo(x, y);
    Show();
}

void ScreenCanvas::Polyline(std::span<const TPoint> points) {
    back_.Polyline(points);
    Show();
}

void ScreenCanvas::SetPixel(int x, int y, TColor color) {
    back_.SetPixel(x, y, color);
    Show();
}

void ScreenCanvas::SetPixels(std::span<const TPoint> points, TColor color) {
    back_.SetPixels(points, color);
    Show();
}

void ScreenCanvas::SetPixelRow(int x, int y, std::span<const TColor> colors) {
    back_.SetPixelRow(x, y, colors);
    Show();
}

void ScreenCanvas::SetPaletteRow(int x, int y, std::span<const std::uint8_t> entries) {
    back_.SetPaletteRow(x, y, entries);
    Show();
}

void ScreenCanvas::FillRect(const TRect& rect) {
    back_.FillRect(rect);
    Show();
}

void ScreenCanvas::FrameRect(const TRect& rect) {
    back_.FrameRect(rect);
    Show();
}

void ScreenCanvas::TextOut(int x, int y, const std::string& text) {
    back_.TextOut(x, y, text);
    Show();
}

} // namespace tv
