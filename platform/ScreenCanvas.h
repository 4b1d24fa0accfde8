// The canvas "on the screen": Qt lets a widget paint only inside its paint event, so painting goes into
// the widget's back buffer and the widget is asked to show the touched part; its paint event only copies.
#pragma once

#include "platform/ImageCanvas.h"

#include <functional>
#include <memory>

class QWidget;

namespace tv {

// A proxy over the back buffer of the plot widget. Every painting call goes to the back buffer (pen,
// brush and font are the back buffer's own); afterwards the touched rectangle is requested for repainting,
// unless it lies inside what was already requested since the widget last painted, so drawing a million
// points costs a handful of requests per event pass. What is painted shows after the next event pass.
class ScreenCanvas : public Canvas {
public:
    using UpdateRequest = std::function<void(const TRect&)>;

    // `widget` (may be null) gets update() calls for the touched rectangles; the canvas watches its paint
    // events to know what it has shown. The widget may be destroyed before the canvas.
    ScreenCanvas(ImageCanvas& backBuffer, QWidget* widget);
    // Without a widget: `request` receives the rectangles to show; call Painted() when they were shown.
    ScreenCanvas(ImageCanvas& backBuffer, UpdateRequest request);
    ~ScreenCanvas() override;
    ScreenCanvas(const ScreenCanvas&) = delete;
    ScreenCanvas& operator=(const ScreenCanvas&) = delete;

    ImageCanvas& BackBuffer() { return back_; }
    // The requested area was painted: later painting is requested anew.
    void Painted() { requested_ = {}; }
    // Asks for the whole back buffer to be shown (after the owner changed it directly).
    void InvalidateAll();
    // Colour cycling of what is on the screen: recolours the back buffer and asks for it to be shown.
    bool RecolourFromPalette();
    // The union of the rectangles requested since the last Painted().
    TRect Requested() const { return requested_; }

    int Width() const override { return back_.Width(); }
    int Height() const override { return back_.Height(); }

    void SetPenColor(TColor color) override { back_.SetPenColor(color); }
    TColor PenColor() const override { return back_.PenColor(); }
    void SetPenWidth(int width) override { back_.SetPenWidth(width); }
    int PenWidth() const override { return back_.PenWidth(); }
    void SetBrushColor(TColor color) override { back_.SetBrushColor(color); }
    TColor BrushColor() const override { return back_.BrushColor(); }
    void SetFont(const FontSpec& font) override { back_.SetFont(font); }
    const FontSpec& Font() const override { return back_.Font(); }
    void SetTransparentText(bool transparent) override { back_.SetTransparentText(transparent); }
    bool TransparentText() const override { return back_.TransparentText(); }

    void MoveTo(int x, int y) override { back_.MoveTo(x, y); }
    TPoint PenPos() const override { return back_.PenPos(); }
    void LineTo(int x, int y) override;
    void Polyline(std::span<const TPoint> points) override;
    void SetPixel(int x, int y, TColor color) override;
    void SetPixels(std::span<const TPoint> points, TColor color) override;
    void SetPixelRow(int x, int y, std::span<const TColor> colors) override;
    void SetPaletteRow(int x, int y, std::span<const std::uint8_t> entries) override;
    TColor GetPixel(int x, int y) const override { return back_.GetPixel(x, y); }
    void FillRect(const TRect& rect) override;
    void FrameRect(const TRect& rect) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override { return back_.TextWidth(text); }
    int TextHeight(const std::string& text) override { return back_.TextHeight(text); }

private:
    class PaintWatcher;
    void Show();

    ImageCanvas& back_;
    UpdateRequest request_;
    std::unique_ptr<PaintWatcher> watcher_;
    TRect requested_;
};

} // namespace tv
