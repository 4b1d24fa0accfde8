// Systems for the tests of the file, print and palette commands: systems of the real branches whose
// slides and EPS pictures are the program's own (the Hénon map as a map, a forced linear oscillator seen
// through its stroboscopic map), and an escape-time-like picture painted through the palette.
#pragma once

#include "core/ForcedSystem.h"
#include "core/GraphSettings.h"
#include "core/MapSystem.h"
#include "core/Saver.h"
#include "core/System.h"
#include "platform/Errors.h"

#include <cmath>
#include <span>

namespace tv::test {

// Names the two plotted axes of a draw type's row, x1 on [xMin, xMax] and x2 on [yMin, yMax].
inline void NamePlaneAxes(TSystem& s, std::uint8_t drawType, long double xMin, long double xMax,
                          long double yMin, long double yMax) {
    const char* names[] = {"x1", "x2"};
    const long double mins[] = {xMin, yMin};
    const long double maxs[] = {xMax, yMax};
    for (int j = 1; j <= 2; ++j) {
        TAxis& a = s.Axis(drawType, j);
        a.Name = names[j - 1];
        a.Min = mins[j - 1];
        a.Max = maxs[j - 1];
        a.Value = &s.X[std::size_t(j)];
        a.PrevValue = &s.XPrev[std::size_t(j)];
        a.Role = j;
        if (s.DrawType == drawType)
            s.CurAxis[std::size_t(j)] = &a;
    }
    s.WindowDim = 2;
}

// x' = 1 - a x² + y, y' = b x with a = 1.4, b = 0.3.
class THenonMapSystem : public TMapSystem {
public:
    THenonMapSystem() {
        Name = "Henon map";
        Text = {"x1 = 1-p1*x1^2+x2", "x2 = p2*x1"};
        NParam = 2;
        Params[1] = 1.4L;
        Params[2] = 0.3L;
        NamePlaneAxes(*this, DrawTypes::Map, -1.5L, 1.5L, -0.5L, 0.5L);
        SetDefaults();
        Iterations = 3000;
    }
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override {
        y[0] = 1 - Params[1] * x[0] * x[0] + x[1];
        y[1] = Params[2] * x[0];
    }
    // A failure in the middle of writing a slide, as a full disk would give.
    bool FailSlideWrites = false;
    std::int16_t WriteCountParams() override {
        if (FailSlideWrites)
            throw Exception("No space left on device");
        return TMapSystem::WriteCountParams();
    }
};

// x1' = x2, x2' = -k² x1 + A cos(ω t), k = P1, A = P2, ω = P3, shown as its stroboscopic map.
class TForcedOscillatorSystem : public TDiffEq3_2System {
public:
    TForcedOscillatorSystem() {
        SetDimension(2);
        Name = "Forced oscillator";
        Text = {"x1' = x2", "x2' = -p1^2*x1 + p2*cos(p3*t)"};
        NParam = 3;
        // k/ω irrational enough for the points to spread over an ellipse around (A/(k²-ω²), 0).
        Params[1] = 1.2345L;
        Params[2] = 0.2L;
        Params[3] = 1;
        SetFrequencyParam(3);
        DrawType = DrawTypes::Map;
        NamePlaneAxes(*this, DrawTypes::Traject, -1, 1, -1, 1);
        NamePlaneAxes(*this, DrawTypes::Map, -1, 1, -1, 1);
        TimeStep = 0.05L;
        IntegrFault = 1e-6L;
        X[1] = 0.9L;
        X[2] = 0;
        SetDefaults();
        DrawType = DrawTypes::Map;
        NamePlaneAxes(*this, DrawTypes::Map, -1, 1, -1, 1);
    }
    void RightSide(const long double* x, long double t, long double* dx) override {
        dx[0] = x[1];
        dx[1] = -Params[1] * Params[1] * x[0] + Params[2] * std::cos(Params[3] * t);
    }
};

// A picture of draw type Fractal painted through the palette: a band of every cycled entry, one entry
// per column, in the middle of the plot; the axes around it are plain colours.
class TPaletteTestSystem : public TSystem {
public:
    TPaletteTestSystem() {
        Name = "Palette test";
        SetDimension(2);
        NAvailDrawTypes = 1;
        AvailDrawTypes[0] = DrawTypes::Fractal;
        DrawType = DrawTypes::Fractal;
        NamePlaneAxes(*this, DrawTypes::Fractal, -2, 2, -1.5L, 1.5L);
    }

    // The entry of column x of the band.
    static int EntryOfColumn(int x) { return 2 + x % 254; }
    TRect Band() const {
        const int w = GraphSettings.PictureWidth;
        const int h = GraphSettings.PictureHeight;
        return {w / 4, h / 4, 3 * w / 4, 3 * h / 4};
    }

    std::int16_t Draw(Canvas* canvas1, Canvas* canvas2) override {
        DrawingSaver->AddStream(0);
        WriteInt32(*DrawingSaver, GraphSettings.DrawColor);
        Paint(canvas1, canvas2);
        return 1;
    }
    std::int16_t Redraw(Canvas* canvas1, Canvas* canvas2) override {
        DrawAxes(true, canvas1, canvas2);
        if (DrawingSaver->Count() > 0)
            Paint(canvas1, canvas2);
        return 1;
    }
    std::int16_t Undo(Canvas* canvas1, Canvas* canvas2) override {
        DrawingSaver->DeleteLast();
        return Redraw(canvas1, canvas2);
    }
    std::int16_t EditCountParams() override { return 1; }
    std::int16_t EditParameters() override { return 1; }

private:
    void Paint(Canvas* canvas1, Canvas* canvas2) {
        const TRect band = Band();
        for (Canvas* c : {canvas1, canvas2})
            if (c)
                for (int y = band.Top; y < band.Bottom; ++y)
                    for (int x = band.Left; x < band.Right; ++x)
                        c->SetPixel(x, y, PaletteIndexColor(EntryOfColumn(x)));
    }
};

} // namespace tv::test
