// The progress gauge: a bar (horizontal or vertical) or a plain field with the percentage drawn inverted
// over it, so the number stays legible over the bar and the background alike.
#pragma once

#include "core/ProgressGauge.h"
#include "platform/Canvas.h"
#include "platform/Errors.h"

#include <QWidget>

namespace tv {

// Setting a gauge's range out of order.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

enum class TQGaugeKind : std::uint8_t { qgkText, qgkHorizontalBar, qgkVerticalBar };
enum class TQGaugeBorder : std::uint8_t { None, Single };

class TQGauge final : public QWidget, public TProgressGauge {
    Q_OBJECT
public:
    explicit TQGauge(QWidget* parent = nullptr);

    std::int32_t MinValue() const { return minValue_; }
    std::int32_t MaxValue() const { return maxValue_; }
    std::int32_t Progress() const override { return progress_; }
    TQGaugeKind Kind() const { return kind_; }
    bool ShowText() const { return showText_; }
    TQGaugeBorder BorderStyle() const { return border_; }
    TColor ForeColor() const { return foreColor_; }
    TColor BackColor() const { return backColor_; }

    // Raises EInvalidOperation "Value must be between %d and %d" for a minimum above the maximum (or a
    // maximum below the minimum) and changes nothing then. Progress follows the range.
    void SetMinValue(std::int32_t value);
    void SetMaxValue(std::int32_t value);
    // Clamped to the range; repaints only when the percentage shown changes.
    void SetProgress(std::int32_t value) override;
    void SetKind(TQGaugeKind kind);
    void SetShowText(bool show);
    void SetBorderStyle(TQGaugeBorder border);
    void SetForeColor(TColor color);
    void SetBackColor(TColor color);

    // The truncated percentage of Progress within the range; 0 for an empty range.
    std::int32_t PercentDone() const;

    // The gauge as painted, at its current size.
    QImage Render() const;
    // How many repaints the gauge asked for, for tests of its cost.
    int RepaintRequests() const { return repaints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Repaint();

    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 100;
    std::int32_t progress_ = 0;
    TQGaugeKind kind_ = TQGaugeKind::qgkHorizontalBar;
    bool showText_ = true;
    TQGaugeBorder border_ = TQGaugeBorder::Single;
    TColor foreColor_ = clBlack;
    TColor backColor_ = clWhite;
    int repaints_ = 0;
};

} // namespace tv
