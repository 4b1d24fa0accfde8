// What the basin and uncertainty tests share: maps written in C++ by a rule, plotted on the Map row's
// two axes, and the fixture part that clears the log, resets the formula message handler and sizes the
// picture.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <utility>

#include "core/FormulaProgram.h"
#include "core/OdeTestSupport.h"
#include "core/TvLog.h"
#include "systems/FrBound.h"

namespace tv::testing {

// The names of the Map row's axes x and y.
struct TMapAxisNames {
    const char* X;
    const char* Y;
};

// The Map row's axes on X[1] and X[2], plotted over the given ranges.
inline void NameMapAxes(TSystem& s, long double x0, long double x1, long double y0, long double y1,
                        TMapAxisNames axisNames = {"x1", "x2"}) {
    const char* names[] = {axisNames.X, axisNames.Y};
    const long double low[] = {x0, y0}, high[] = {x1, y1};
    for (int j = 1; j <= 2; ++j) {
        TAxis& a = s.Axis(DrawTypes::Map, j);
        a.Name = names[j - 1];
        a.Min = low[j - 1];
        a.Max = high[j - 1];
        a.Value = &s.X[static_cast<std::size_t>(j)];
        a.PrevValue = &s.XPrev[static_cast<std::size_t>(j)];
        a.Role = j;
        s.CurAxis[static_cast<std::size_t>(j)] = &a;
    }
    s.WindowDim = 2;
}

// A map written in C++ by a rule, with a hook at every application.
class TTestMap final : public TFrBoundMapSystem {
public:
    using TRule = std::function<void(long double& x, long double& y)>;
    TTestMap(TRule rule, long double x0, long double x1, long double y0, long double y1,
             TMapAxisNames axisNames = {"x1", "x2"})
        : Rule(std::move(rule)) {
        Name = "Test map";
        SetDimension(2);
        NameMapAxes(*this, x0, x1, y0, y1, axisNames);
        SetDefaults();
    }
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override {
        ++Calls;
        if (OnCall)
            OnCall(Calls);
        long double a = x[0], b = x[1];
        Rule(a, b);
        y[0] = a;
        y[1] = b;
    }
    TRule Rule;
    long Calls = 0;
    std::function<void(long)> OnCall;
};

// A drawing environment whose log starts empty and whose formula messages go back to the default.
class BasinFixture : public OdeTest {
protected:
    void SetUp() override {
        OdeTest::SetUp();
        DefaultLog().Lines.clear();
    }
    void TearDown() override {
        setFormulaMessageHandler({});
        OdeTest::TearDown();
    }
    void UsePicture(int w, int h) {
        GraphSettings.PictureWidth = w;
        GraphSettings.PictureHeight = h;
        GraphSettings.PlotRect = {0, 0, w - 1, h - 1};
        screen.Resize(w, h);
        picture.Resize(w, h);
    }
};

} // namespace tv::testing
