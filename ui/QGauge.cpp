/*
 * Draws a gauge from a range, a progress value and a few display settings. Setters store a changed
 * value and ask for a repaint; paintEvent then shows the image that Render builds. Progress is
 * kept within the range, which holds PercentDone to 0 to 100 and the bar inside the field. That
 * whole percentage decides both the drawing and whether new progress needs a repaint.
 */
#include "ui/QGauge.h"

#include "platform/NumText.h"

#include <QPainter>
#include <limits>

namespace tv {

namespace {
QColor ToQColor(TColor c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}
} // namespace

TQGauge::TQGauge(QWidget* parent) : QWidget(parent) {
    resize(100, 100);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TQGauge::Repaint() {
    ++repaints_;
    update();
}

std::int32_t TQGauge::PercentDone() const {
    if (maxValue_ == minValue_)
        return 0;
    // The product is taken in 64 bits, as a progress of 30000000 times 100 would overflow 32. The
    // division drops the fraction: 30 in the range 10 to 40 gives 20 * 100 / 30 = 66.
    return static_cast<std::int32_t>((std::int64_t(progress_) - minValue_) * 100 /
                                     (std::int64_t(maxValue_) - minValue_));
}

void TQGauge::SetMinValue(std::int32_t value) {
    if (value == minValue_)
        return;
    // Bounds are checked one at a time, so moving 0 to 100 up to 200 to 300 takes the maximum
    // first. Equal bounds pass and make an empty range.
    if (value > maxValue_)
        throw EInvalidOperation(Format("Value must be between %d and %d",
                                       -std::numeric_limits<std::int32_t>::max(),
                                       std::int64_t(maxValue_) - 1));
    minValue_ = value;
    if (progress_ < minValue_)
        progress_ = minValue_;
    Repaint();
}

void TQGauge::SetMaxValue(std::int32_t value) {
    if (value == maxValue_)
        return;
    if (value < minValue_)
        throw EInvalidOperation(Format("Value must be between %d and %d", std::int64_t(minValue_) + 1,
                                       std::numeric_limits<std::int32_t>::max()));
    maxValue_ = value;
    if (progress_ > maxValue_)
        progress_ = maxValue_;
    Repaint();
}

void TQGauge::SetProgress(std::int32_t value) {
    value = std::clamp(value, minValue_, maxValue_);
    if (value == progress_)
        return;
    // In a range of 0 to 1000, going from 500 to 509 is stored but stays at 50 percent, so nothing
    // is redrawn; 510 is.
    const std::int32_t before = PercentDone();
    progress_ = value;
    if (PercentDone() != before)
        Repaint();
}

void TQGauge::SetKind(TQGaugeKind kind) {
    if (kind != kind_) {
        kind_ = kind;
        Repaint();
    }
}

void TQGauge::SetShowText(bool show) {
    if (show != showText_) {
        showText_ = show;
        Repaint();
    }
}

void TQGauge::SetBorderStyle(TQGaugeBorder border) {
    if (border != border_) {
        border_ = border;
        Repaint();
    }
}

void TQGauge::SetForeColor(TColor color) {
    if (color != foreColor_) {
        foreColor_ = color;
        Repaint();
    }
}

void TQGauge::SetBackColor(TColor color) {
    if (color != backColor_) {
        backColor_ = color;
        Repaint();
    }
}

QImage TQGauge::Render() const {
    // At least one pixel each way, since a QImage of zero size is null and cannot be painted on.
    QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    QRect inner = image.rect();
    if (border_ == TQGaugeBorder::Single) {
        image.fill(Qt::black); // leaves the one-pixel frame
        inner.adjust(1, 1, -1, -1);
    }
    if (inner.isEmpty())
        return image;
    const int w = inner.width();
    const int h = inner.height();
    const std::int32_t percent = PercentDone();
    {
        QPainter p(&image);
        const QColor fore = ToQColor(foreColor_);
        const QColor back = ToQColor(backColor_);
        switch (kind_) {
        case TQGaugeKind::qgkText:
            p.fillRect(inner, back);
            break;
        case TQGaugeKind::qgkHorizontalBar: {
            const int f = std::min(w, static_cast<int>(w * (percent * 0.01)));
            p.fillRect(QRect(inner.left(), inner.top(), f, h), fore);
            p.fillRect(QRect(inner.left() + f, inner.top(), w - f, h), back);
            break;
        }
        case TQGaugeKind::qgkVerticalBar: {
            const int f = std::min(h, static_cast<int>(h * (percent * 0.01)));
            // The bar grows from the bottom: an inner height of 98 at 25 percent gives f = 24, and
            // inside the frame it starts at row 1 + 98 - 24 = 75.
            p.fillRect(QRect(inner.left(), inner.top() + h - f, w, f), fore);
            p.fillRect(QRect(inner.left(), inner.top(), w, h - f), back);
            break;
        }
        }
    }
    if (showText_) {
        // The text is drawn white on black apart and combined by exclusive or: it inverts what lies beneath.
        QImage mask(inner.size(), QImage::Format_RGB32);
        mask.fill(Qt::black);
        {
            QPainter p(&mask);
            QFont f = font();
            // Smoothed edges would be grey, and the exclusive or would turn them into stray
            // colours.
            f.setStyleStrategy(QFont::NoAntialias);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(mask.rect(), Qt::AlignCenter, QStringLiteral("%1%").arg(percent));
        }
        for (int y = 0; y < mask.height(); ++y) {
            const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            auto* d = reinterpret_cast<QRgb*>(image.scanLine(y + inner.top())) + inner.left();
            // Black mask pixels change nothing and white ones flip the colour, hex 123456 to
            // EDCBA9; the top byte stays as it is.
            for (int x = 0; x < mask.width(); ++x)
                d[x] ^= (m[x] & 0x00FFFFFFu);
        }
    }
    return image;
}

void TQGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

} // namespace tv
