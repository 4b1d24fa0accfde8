// The environment of the parabolic-system tests: graph settings of a 640 x 480 picture, a fresh drawing
// store, scripted message boxes, a memory status with plenty to spare, and small helpers that fill grids
// from formulas.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "core/Globals.h"
#include "core/GraphSettings.h"
#include "core/Saver.h"
#include "core/TvConsts.h"
#include "pde/PDEInteg.h"
#include "pde/PDESys.h"
#include "platform/ImageCanvas.h"
#include "platform/MemoryStatus.h"
#include "platform/Pump.h"
#include "platform/TestDoubles.h"

namespace tv::testing {

class PdeTest : public ::testing::Test {
protected:
    PdeTest() {
        LoadEnglishTexts();
        CreatePDEIntegrateMethods();
    }
    void SetUp() override {
        savedSettings_ = GraphSettings;
        GraphSettings = TGraphSettings(clBlue, clWhite, clBlack, 640, 480, TRect{60, 10, 630, 440},
                                       FontSpec{}, FontSpec{});
        savedSaver_ = std::move(DrawingSaver);
        DrawingSaver = std::make_unique<TSaver>();
        StopDrawingFlag = false;
        memory.Status = {1e15L, 1e15L};
        SetMemoryStatusService(&memory);
        screen.Resize(640, 480);
        picture.Resize(640, 480);
    }
    void TearDown() override {
        SetMemoryStatusService(nullptr);
        SetPumpClock({});
        StopDrawingFlag = false;
        DrawingSaver = std::move(savedSaver_);
        GraphSettings = savedSettings_;
    }
    TSaver& Store() { return *DrawingSaver; }

    TestUi ui;
    FakeMemoryStatus memory;
    ImageCanvas screen;
    ImageCanvas picture;

private:
    TGraphSettings savedSettings_;
    std::unique_ptr<TSaver> savedSaver_;
};

// Field k of a two-dimensional system := f(i, j) at every node.
inline void Fill(TParabolic2DSystem& s, std::int32_t k, const std::function<long double(int, int)>& f) {
    for (int i = 1; i <= s.NodeCount; ++i)
        for (int j = 1; j <= s.NodeCount; ++j)
            s.CurrentGrids.At(k, i, j) = f(i, j);
}
inline void Fill(TParabolic1DSystem& s, std::int32_t k, const std::function<long double(int)>& f) {
    for (int i = 1; i <= s.NodeCount; ++i)
        s.CurrentGrids.At(k, i) = f(i);
}

constexpr long double Pi = 3.141592653589793238462643383279502884L;

} // namespace tv::testing
