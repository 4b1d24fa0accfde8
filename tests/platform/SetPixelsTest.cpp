// Pixels painted in batches: on every canvas the same as SetPixel for each point in turn (the pixels,
// the palette indexes, the touched rectangle, what is asked to be shown, what is recorded).
#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <vector>

#include "platform/ImageCanvas.h"
#include "platform/RecordingCanvas.h"
#include "platform/ScreenCanvas.h"

namespace tv {
namespace {

// Points inside, on the edges, outside on every side and far outside, some painted twice.
const std::vector<TPoint> Points{{0, 0},    {99, 79}, {50, 40}, {50, 40},     {-1, 10},
                                 {100, 10}, {10, -1}, {10, 80}, {INT_MIN, 5}, {5, INT_MAX},
                                 {98, 1},   {3, 77},  {60, 20}, {0, 79},      {99, 0}};

TEST(SetPixels, ImageCanvasPaintsAsPixelByPixel) {
    for (const TColor colour : {clRed, PaletteIndexColor(7)}) {
        for (const bool touchedBefore : {false, true}) {
            SCOPED_TRACE(colour);
            SCOPED_TRACE(touchedBefore);
            ImageCanvas one(100, 80), batch(100, 80);
            for (ImageCanvas* c : {&one, &batch}) {
                c->TakeTouched();
                if (touchedBefore)
                    c->SetPixel(20, 30, clBlue);
            }
            for (const TPoint& p : Points)
                one.SetPixel(p.X, p.Y, colour);
            batch.SetPixels(Points, colour);
            EXPECT_TRUE(one.Image() == batch.Image());
            EXPECT_EQ(one.TakeTouched(), batch.TakeTouched());
            for (const TPoint& p : Points)
                EXPECT_EQ(one.PaletteIndexAt(p.X, p.Y), batch.PaletteIndexAt(p.X, p.Y));
        }
    }
    // Nothing to paint touches nothing.
    ImageCanvas c(100, 80);
    c.TakeTouched();
    c.SetPixels({}, clRed);
    c.SetPixels(std::vector<TPoint>{{-5, -5}, {200, 3}}, clRed);
    EXPECT_EQ(c.TakeTouched(), TRect{});
}

TEST(SetPixels, ScreenCanvasAsksToShowWhatPixelByPixelWould) {
    ImageCanvas backOne(100, 80), backBatch(100, 80);
    std::vector<TRect> one, batch;
    ScreenCanvas screenOne(backOne, [&](const TRect& r) { one.push_back(r); });
    ScreenCanvas screenBatch(backBatch, [&](const TRect& r) { batch.push_back(r); });
    for (const TPoint& p : Points)
        screenOne.SetPixel(p.X, p.Y, clGreen);
    screenBatch.SetPixels(Points, clGreen);
    EXPECT_TRUE(backOne.Image() == backBatch.Image());
    EXPECT_EQ(screenOne.Requested(), screenBatch.Requested());
    ASSERT_FALSE(batch.empty());
    EXPECT_EQ(batch.back(), screenOne.Requested());
}

TEST(SetPixels, RecordingCanvasRecordsEachPixel) {
    RecordingCanvas one, batch;
    for (const TPoint& p : Points)
        one.SetPixel(p.X, p.Y, clRed);
    batch.SetPixels(Points, clRed);
    EXPECT_EQ(one.Lines(), batch.Lines());
    EXPECT_EQ(batch.Count("pixel"), Points.size());
}

} // namespace
} // namespace tv
