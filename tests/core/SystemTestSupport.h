// A small concrete system and a guard of the global graph settings, shared by the tests of the system
// object, its coordinates and its axes.
#pragma once

#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/GraphSettings.h"
#include "core/System.h"

namespace tv::testing {

// Three state variables x, y, z plotted on axes 1..3 of the Map row (z only in the oblique view), plus a
// time t that no axis plots.
class TTestSystem : public TSystem {
public:
    explicit TTestSystem(int windowDim = 2) {
        SetDimension(3);
        Name = "Test";
        DrawType = DrawTypes::Map;
        WindowDim = windowDim;
        AvailDrawTypes[0] = DrawTypes::Map;
        NAvailDrawTypes = 1;
        const char* names[] = {"x", "y", "z"};
        for (int j = 1; j <= 3; ++j) {
            TAxis& a = Axis(DrawTypes::Map, j);
            a.Name = names[j - 1];
            a.Min = -1;
            a.Max = 1;
            a.Value = &X[j];
            a.PrevValue = &XPrev[j];
            a.Role = j <= windowDim ? j : 0;
            CurAxis[j] = &a;
        }
        SetDefaults();
    }

    void SetRange(int i, long double min, long double max, long double mark = 0) {
        CurAxis[i]->Min = min;
        CurAxis[i]->Max = max;
        CurAxis[i]->Mark = mark;
    }
    void SetPoint(long double x, long double y, long double z = 0) {
        X[1] = x;
        X[2] = y;
        X[3] = z;
    }
    void SetPrevPoint(long double x, long double y, long double z = 0) {
        XPrev[1] = x;
        XPrev[2] = y;
        XPrev[3] = z;
    }
};

// Every test gets the graph settings of a 640 × 480 picture with black axes on white and its plot
// rectangle the whole picture, and leaves the global settings as it found them.
class GraphSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = GraphSettings;
        GraphSettings =
            TGraphSettings(clBlue, clWhite, clBlack, 640, 480, TRect{0, 0, 639, 479}, FontSpec{}, FontSpec{});
    }
    void TearDown() override { GraphSettings = saved_; }

private:
    TGraphSettings saved_;
};

} // namespace tv::testing
