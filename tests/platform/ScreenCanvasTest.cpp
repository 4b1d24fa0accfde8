/*
 * Checks a canvas that paints into an ImageCanvas back buffer and asks for a screen update of what
 * it touched. Two tests collect the requests in a list, the third lets a real widget answer them
 * through Qt's event loop. What was asked for stays pending as one rectangle, and a new request
 * goes out only when painting makes it grow. Painted() empties it, so the tests call it wherever
 * the next request should cover new painting alone.
 */
#include "platform/ScreenCanvas.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tv {
namespace {

struct Requests {
    std::vector<TRect> rects;
    // The returned function keeps a pointer to this object, so declare Requests before the canvas
    // that uses it and do not move it.
    ScreenCanvas::UpdateRequest Sink() {
        return [this](const TRect& r) { rects.push_back(r); };
    }
};

TEST(ScreenCanvas, RequestsTheTouchedRectangleOnce) {
    ImageCanvas back(100, 80);
    Requests requests;
    ScreenCanvas screen(back, requests.Sink());

    screen.SetPixel(10, 20, clRed);
    ASSERT_EQ(requests.rects.size(), 1u);
    EXPECT_EQ(requests.rects.back(), (TRect{10, 20, 11, 21}));
    EXPECT_EQ(back.GetPixel(10, 20), clRed);
    EXPECT_EQ(screen.GetPixel(10, 20), clRed);

    // Growing the area asks for the union; painting inside what is pending asks nothing.
    screen.FillRect({5, 5, 30, 30});
    ASSERT_EQ(requests.rects.size(), 2u);
    // The pixel pending from before lies inside the filled area, so the union is just that area.
    EXPECT_EQ(requests.rects.back(), (TRect{5, 5, 30, 30}));
    // x and y both run from 5 to 29, and the right and bottom edges of 30 are exclusive, so no
    // pixel leaves the pending area.
    for (int i = 0; i < 1000; ++i)
        screen.SetPixel(5 + i % 25, 5 + i / 40, clBlue);
    screen.MoveTo(6, 6);
    screen.LineTo(20, 25);
    EXPECT_EQ(requests.rects.size(), 2u);

    // Once shown, new painting is requested again, and only its own rectangle.
    screen.Painted();
    screen.MoveTo(40, 50);
    screen.LineTo(60, 55);
    ASSERT_EQ(requests.rects.size(), 3u);
    // The line's last point 60,55 counts as touched, hence 61 and 56 as exclusive edges.
    EXPECT_EQ(requests.rects.back(), (TRect{40, 50, 61, 56}));

    // Painting that lands outside the picture asks nothing.
    screen.Painted();
    screen.SetPixel(-3, 5, clRed);
    screen.FillRect({200, 200, 300, 300});
    EXPECT_EQ(requests.rects.size(), 3u);
    EXPECT_EQ(screen.Requested(), TRect{});

    screen.SetBrushColor(clGreen);
    screen.FrameRect({90, 70, 120, 120});
    ASSERT_EQ(requests.rects.size(), 4u);
    // Cut to the 100 by 80 picture: 120 becomes 100 on the right and 80 at the bottom.
    EXPECT_EQ(requests.rects.back(), (TRect{90, 70, 100, 80}));
}

TEST(ScreenCanvas, TextAndRecolourAreRequested) {
    // A copy, because LogicalPalette() hands out the live table that this test changes and that
    // later tests share.
    const PaletteTable saved = LogicalPalette();
    ImageCanvas back(200, 50);
    Requests requests;
    ScreenCanvas screen(back, requests.Sink());
    EXPECT_FALSE(screen.RecolourFromPalette());
    EXPECT_TRUE(requests.rects.empty());

    screen.TextOut(10, 10, "text");
    ASSERT_EQ(requests.rects.size(), 1u);
    const TRect t = requests.rects.back();
    EXPECT_LE(t.Left, 10);
    EXPECT_LE(t.Top, 10);
    EXPECT_GE(t.Right, 10 + screen.TextWidth("text"));
    EXPECT_GE(t.Bottom, 10 + screen.TextHeight("text"));

    screen.Painted();
    // The pixel is painted by palette index, so changing entry 4 can still recolour it afterwards;
    // the request then covers the whole picture.
    screen.SetPixel(1, 1, PaletteIndexColor(4));
    LogicalPalette()[4] = clRed;
    EXPECT_TRUE(screen.RecolourFromPalette());
    EXPECT_EQ(requests.rects.back(), (TRect{0, 0, 200, 50}));
    EXPECT_EQ(back.GetPixel(1, 1), clRed);
    LogicalPalette() = saved;
}

// A plot widget whose paint event only copies the back buffer, as the main window's does.
class PlotWidget : public QWidget {
public:
    // The widget is as large as the buffer, so paint rectangles serve unchanged as source
    // rectangles. It holds only a reference: the buffer must outlive it.
    explicit PlotWidget(const ImageCanvas& back) : back_(back) { resize(back.Width(), back.Height()); }
    std::vector<QRect> painted;

protected:
    void paintEvent(QPaintEvent* event) override {
        painted.push_back(event->rect());
        QPainter p(this);
        p.drawImage(event->rect(), back_.Image(), event->rect());
    }

private:
    const ImageCanvas& back_;
};

TEST(ScreenCanvas, WidgetShowsWhatWasPaintedAfterTheEventPass) {
    ImageCanvas back(120, 90);
    auto widget = std::make_unique<PlotWidget>(back);
    ScreenCanvas screen(back, widget.get());
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    QCoreApplication::processEvents();
    // Showing the window causes paint events of its own; they are dropped so that only those after
    // FillRect count.
    widget->painted.clear();

    screen.SetBrushColor(clBlue);
    screen.FillRect({20, 30, 40, 50});
    EXPECT_EQ(screen.Requested(), (TRect{20, 30, 40, 50}));
    EXPECT_TRUE(widget->painted.empty()) << "nothing is painted outside the paint event";
    for (int i = 0; i < 50 && widget->painted.empty(); ++i)
        QTest::qWait(10);
    ASSERT_FALSE(widget->painted.empty());
    // Qt may deliver the area in several pieces, so their union is checked. QRect takes width and
    // height: 20,30,20,20 is the TRect 20,30,40,50.
    QRect all;
    for (const QRect& r : widget->painted)
        all |= r;
    EXPECT_TRUE(all.contains(QRect(20, 30, 20, 20)));
    EXPECT_EQ(screen.Requested(), TRect{}) << "the paint event resets what is pending";

    // The widget may go first; the canvas then only paints its back buffer.
    widget.reset();
    screen.SetPixel(1, 1, clRed);
    EXPECT_EQ(back.GetPixel(1, 1), clRed);
}

} // namespace
} // namespace tv
