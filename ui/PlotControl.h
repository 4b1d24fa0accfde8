// The plot control: a focusable widget that shows its back buffer and hands its mouse and key events to
// the owner's handlers. Systems paint on Canvas(), which goes to the back buffer and asks for a repaint; the
// paint event runs OnPaint (where the owner may refresh the back buffer) and then copies the back buffer.
#pragma once

#include "platform/ImageCanvas.h"
#include "platform/ScreenCanvas.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace tv {

class TRixPaintBox final : public QWidget {
    Q_OBJECT
public:
    explicit TRixPaintBox(QWidget* parent = nullptr);
    ~TRixPaintBox() override;

    ImageCanvas& BackBuffer() { return *back_; }
    // The canvas "on the screen". A handler that paints while the control is being painted should paint
    // the back buffer directly: painting through this canvas would ask for one more paint.
    ScreenCanvas& Canvas() { return *screen_; }

    // The colour of the area outside the back buffer, and of a back buffer made anew by a resize.
    TColor Color() const { return color_; }
    void SetColor(TColor color);

    std::function<void()> OnPaint;
    std::function<void()> OnResize; // after the back buffer took the new size
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(QMouseEvent&)> OnMouseDown;
    std::function<void(QMouseEvent&)> OnMouseMove;
    std::function<void(QMouseEvent&)> OnMouseUp;
    std::function<void(QKeyEvent&)> OnKeyDown;
    std::function<void(QKeyEvent&)> OnKeyUp;
    std::function<void(QChar)> OnKeyPress;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<ImageCanvas> back_;
    std::unique_ptr<ScreenCanvas> screen_;
    TColor color_ = clWhite;
    bool pressedInside_ = false;
};

} // namespace tv
