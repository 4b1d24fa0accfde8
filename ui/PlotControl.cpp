/*
 * Turns Qt's paint, resize, mouse and key events into calls of optional handlers, around a back
 * buffer that follows the widget's size. Each handler is tested before its call, so an owner sets
 * just those it needs. Press and release share pressedInside_, from which a click is worked out.
 */
#include "ui/PlotControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tv {

TRixPaintBox::TRixPaintBox(QWidget* parent)
    : QWidget(parent), back_(std::make_unique<ImageCanvas>(105, 105)) {
    screen_ = std::make_unique<ScreenCanvas>(*back_, this);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background, so paintEvent must cover the whole area it is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    resize(105, 105);
}

TRixPaintBox::~TRixPaintBox() {
    screen_.reset(); // stops watching this widget before it goes
}

void TRixPaintBox::SetColor(TColor color) {
    color_ = color;
    update();
}

void TRixPaintBox::paintEvent(QPaintEvent* event) {
    // The handler runs before the image is read, so what it draws in the back buffer shows in this
    // same paint.
    if (OnPaint)
        OnPaint();
    QPainter p(this);
    const QImage& image = back_->Image();
    const QRect area = event->rect();
    p.fillRect(area, QColor(RedOf(color_), GreenOf(color_), BlueOf(color_)));
    p.drawImage(area.topLeft(), image, area);
}

void TRixPaintBox::resizeEvent(QResizeEvent*) {
    // An empty size keeps the old buffer, and an unchanged one keeps the picture.
    if (width() > 0 && height() > 0 && (width() != back_->Width() || height() != back_->Height())) {
        back_->Resize(width(), height());
        back_->Image().fill(QColor(RedOf(color_), GreenOf(color_), BlueOf(color_)));
        back_->TakeTouched();
    }
    if (OnResize)
        OnResize();
}

void TRixPaintBox::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    pressedInside_ = event->button() == Qt::LeftButton;
    if (OnMouseDown)
        OnMouseDown(*event);
}

void TRixPaintBox::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove)
        OnMouseMove(*event);
}

void TRixPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp)
        OnMouseUp(*event);
    // A click is a left press and release on the control.
    const bool click =
        pressedInside_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressedInside_ = false;
    if (click && OnClick)
        OnClick();
}

// The second press of a double click arrives here and leaves pressedInside_ false, so its release
// makes no second OnClick.
void TRixPaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OnMouseDown)
        OnMouseDown(*event);
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick();
}

void TRixPaintBox::keyPressEvent(QKeyEvent* event) {
    if (OnKeyDown)
        OnKeyDown(*event);
    if (OnKeyPress && !event->text().isEmpty())
        OnKeyPress(event->text().front());
    // One handler is enough to keep a key from the parent widget.
    if (!OnKeyDown && !OnKeyPress)
        QWidget::keyPressEvent(event);
}

void TRixPaintBox::keyReleaseEvent(QKeyEvent* event) {
    if (OnKeyUp)
        OnKeyUp(*event);
    else
        QWidget::keyReleaseEvent(event);
}

} // namespace tv
