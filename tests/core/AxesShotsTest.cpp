// Pictures of the axes for a person to look at: with TAVREL_SHOTS_DIR set, plain and boxed plane axes, the
// oblique view and the fractal edges are painted with a curve on the off-screen picture and saved there as
// PNG files, and written as EPS files beside them. Without the variable the test is skipped.
#include <QDir>
#include <QImage>
#include <cmath>
#include <functional>
#include <string>

#include "SystemTestSupport.h"
#include "core/EPSFile.h"
#include "platform/ImageCanvas.h"

namespace tv {
namespace {

using testing::GraphSettingsTest;
using testing::TTestSystem;

class AxesShots : public GraphSettingsTest {
protected:
    void SetUp() override {
        GraphSettingsTest::SetUp();
        dir_ = qEnvironmentVariable("TAVREL_SHOTS_DIR");
        if (dir_.isEmpty())
            GTEST_SKIP() << "TAVREL_SHOTS_DIR is not set";
        QDir().mkpath(dir_);
    }

    // Paints the axes and the curve t -> point(t), t in 0..1, as segments, and saves the picture.
    void Shoot(TTestSystem& s, const std::string& file, const std::function<void(long double)>& point) {
        ImageCanvas picture(640, 480);
        picture.SetPenColor(clBlue);
        s.DrawAxes(true, nullptr, &picture);
        point(0);
        const int steps = 600;
        for (int i = 1; i <= steps; ++i) {
            s.XPrev = s.X;
            point(static_cast<long double>(i) / steps);
            s.DrawSegmentOnCanvases(nullptr, &picture);
        }
        const QString path = dir_ + "/" + QString::fromStdString(file) + ".png";
        EXPECT_TRUE(picture.Image().save(path, "PNG")) << path.toStdString();

        // The same picture as EPS, texts measured on the picture's canvas.
        TEPSFile eps((dir_ + "/" + QString::fromStdString(file) + ".eps").toStdString(), 640, 480, 96);
        s.DrawAxesEPS(true, eps, picture);
        eps.SetColor(clBlue);
        point(0);
        for (int i = 1; i <= steps; ++i) {
            s.XPrev = s.X;
            point(static_cast<long double>(i) / steps);
            s.DrawSegmentEPSClipped(eps);
        }
        eps.Close();
    }

    QString dir_;
};

TEST_F(AxesShots, PlaneAxesPlainAndBoxed) {
    for (const bool boxed : {false, true}) {
        GraphSettings.BoxedAxes = boxed;
        TTestSystem s;
        s.SetRange(1, -2, 2);
        s.SetRange(2, -1.5L, 1.5L, 0.5L);
        auto lissajous = [&](long double t) {
            s.X[1] = 2.3L * std::sin(2 * M_PIl * 3 * t);
            s.X[2] = 1.2L * std::cos(2 * M_PIl * 2 * t);
        };
        Shoot(s, boxed ? "axes_2d_boxed" : "axes_2d_plain", lissajous);
    }
}

TEST_F(AxesShots, ObliqueAxes) {
    for (const bool boxed : {false, true}) {
        GraphSettings.BoxedAxes = boxed; // the oblique view has one layout whatever this says
        TTestSystem s(3);
        s.SetRange(1, -2, 2);
        s.SetRange(2, 0, 10);
        s.SetRange(3, -1, 3);
        auto helix = [&](long double t) {
            s.X[1] = 1.5L * std::cos(2 * M_PIl * 4 * t);
            s.X[2] = 10 * t;
            s.X[3] = 1 + 1.5L * std::sin(2 * M_PIl * 4 * t);
        };
        Shoot(s, boxed ? "axes_3d_boxed" : "axes_3d_plain", helix);
    }
}

TEST_F(AxesShots, FractalEdges) {
    TTestSystem s;
    s.DrawType = DrawTypes::Fractal;
    for (int j = 1; j <= 2; ++j) {
        s.CurAxis[j] = &s.Axis(DrawTypes::Fractal, j);
        s.CurAxis[j]->Name = j == 1 ? "Re" : "Im";
        s.CurAxis[j]->Value = &s.X[j];
        s.CurAxis[j]->PrevValue = &s.XPrev[j];
    }
    s.SetRange(1, -2, 1);
    s.SetRange(2, -1.5L, 1.5L);
    auto cardioid = [&](long double t) {
        const long double a = 2 * M_PIl * t;
        s.X[1] = 0.5L * std::cos(a) - 0.25L * std::cos(2 * a);
        s.X[2] = 0.5L * std::sin(a) - 0.25L * std::sin(2 * a);
    };
    Shoot(s, "axes_fractal", cardioid);
}

} // namespace
} // namespace tv
