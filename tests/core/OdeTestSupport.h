// Shared pieces of the tests of the differential-equation branches: the environment of a drawing (graph
// settings of a 640 × 480 picture, a fresh drawing store, the step methods, scripted dialogs and message
// boxes) and small systems with known solutions.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTemporaryDir>

#include "core/DiffEqSystem.h"
#include "core/ForcedSystem.h"
#include "core/Globals.h"
#include "core/GraphSettings.h"
#include "core/IntegrateMethod.h"
#include "core/MenuItem.h"
#include "core/Saver.h"
#include "core/SystemDialogsDouble.h"
#include "core/TvConsts.h"
#include "platform/ImageCanvas.h"
#include "platform/Pump.h"
#include "platform/TestDoubles.h"

namespace tv::testing {

// Names the plotted axes of a row: x1, x2 (and t on axis 3 for the trajectory row), plotted 1 and 2 on
// [-range, range].
inline void SetPlaneAxes(TDiffEqSystem& s, std::uint8_t drawType, long double range = 2) {
    const char* names[] = {"x1", "x2"};
    for (int j = 1; j <= 2; ++j) {
        TAxis& a = s.Axis(drawType, j);
        a.Name = names[j - 1];
        a.Min = -range;
        a.Max = range;
        a.Value = &s.X[static_cast<std::size_t>(j)];
        a.PrevValue = &s.XPrev[static_cast<std::size_t>(j)];
        a.Role = j;
        s.CurAxis[static_cast<std::size_t>(j)] = &a;
    }
    if (drawType == DrawTypes::Traject) {
        TAxis& t = s.Axis(drawType, 3);
        t.Name = "t";
        t.Min = 0;
        t.Max = 10;
        t.Value = &s.T;
        t.PrevValue = &s.TPrev;
    }
    s.WindowDim = 2;
}

// x1' = x2, x2' = -x1 written in C++, with hooks to count evaluations, stop from inside the right-hand
// side and raise a fault at a given time.
class TOscillator : public TDiffEqSystem {
public:
    TOscillator() {
        SetDimension(2);
        Name = "Oscillator";
        SetPlaneAxes(*this, DrawTypes::Traject);
        X[1] = 1;
        X[2] = 0;
        SetDefaults();
    }
    void RightSide(const long double* x, long double t, long double* dx) override {
        ++Calls;
        if (StopAfter > 0 && Calls == StopAfter)
            StopDrawingFlag = true;
        if (OnCall)
            OnCall(Calls);
        dx[0] = x[1];
        dx[1] = -x[0];
        // A zero division at the chosen time, as a right-hand side with a pole there would make.
        if (t >= FaultAt)
            dx[0] = 1 / Zero;
    }
    long Calls = 0;
    long StopAfter = 0;
    long double FaultAt = INFINITY;
    volatile long double Zero = 0;
    std::function<void(long)> OnCall;
};

// The harmonic oscillator as a user would type it.
inline std::unique_ptr<TDiffEqSystem> MakeUserOscillator() {
    auto s = CreateUserSystem<TDiffEqSystem>();
    s->SetDimension(2);
    s->Name = "User oscillator";
    s->Text = {"x1' = x2", "x2' = -x1"};
    s->SetFormulaText("y1 = x2; y2 = -x1", FormulaTextCapacity);
    SetPlaneAxes(*s, DrawTypes::Traject);
    s->X[1] = 1;
    s->X[2] = 0;
    return s;
}

// x1' = x2, x2' = -k² x1 + A cos(ω t) with k = P1, A = P2 and ω = P3.
class TForcedOscillator : public TDiffEq3_2System {
public:
    TForcedOscillator() {
        SetDimension(2);
        Name = "Forced oscillator";
        NParam = 3;
        Params[1] = 1.5L;
        Params[2] = 0.5L;
        Params[3] = 1;
        SetFrequencyParam(3);
        SetPlaneAxes(*this, DrawTypes::Traject, 3);
        SetPlaneAxes(*this, DrawTypes::Map, 3);
        TimeStep = 0.01L;
        IntegrFault = 1e-6L;
        X[1] = 0.5L;
        X[2] = 0;
        SetDefaults();
    }
    void RightSide(const long double* x, long double t, long double* dx) override {
        ++Calls;
        if (StopAfter > 0 && Calls == StopAfter)
            StopDrawingFlag = true;
        dx[0] = x[1];
        dx[1] = -Params[1] * Params[1] * x[0] + Params[2] * std::cos(Params[3] * t);
    }
    long Calls = 0;
    long StopAfter = 0;
};

// The stroboscopic image of (x, v) under the forced oscillator, from its closed-form solution: one period
// 2π/ω of x(t) = (x0 - B) cos kt + (v0/k) sin kt + B cos ωt with B = A/(k² - ω²).
inline void ExactStroboscopicStep(long double k, long double a, long double w, long double& x,
                                  long double& v) {
    const long double b = a / (k * k - w * w);
    const long double t = 2 * std::acos(-1.0L) / std::fabs(w);
    const long double x0 = x, v0 = v;
    x = (x0 - b) * std::cos(k * t) + v0 / k * std::sin(k * t) + b * std::cos(w * t);
    v = -k * (x0 - b) * std::sin(k * t) + v0 * std::cos(k * t) - b * w * std::sin(w * t);
}

// Calls a function from inside the message pump, as an event handler would run while a drawing pumps.
class TPostedCall : public QObject {
public:
    explicit TPostedCall(std::function<void()> call) : Call_(std::move(call)) {}
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        Call_();
        return true;
    }
    void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }

private:
    std::function<void()> Call_;
};

// The environment of a drawing; every test leaves the globals as it found them.
class OdeTest : public ::testing::Test {
protected:
    // Before the systems that derived fixtures hold are made: they take their method at construction.
    OdeTest() {
        LoadEnglishTexts();
        CreateIntegrateMethods();
    }
    void SetUp() override {
        savedSettings_ = GraphSettings;
        GraphSettings =
            TGraphSettings(clBlue, clWhite, clBlack, 640, 480, TRect{0, 0, 639, 479}, FontSpec{}, FontSpec{});
        savedSaver_ = std::move(DrawingSaver);
        DrawingSaver = std::make_unique<TSaver>();
        StopDrawingFlag = false;
        screen.Resize(640, 480);
        picture.Resize(640, 480);
    }
    void TearDown() override {
        SetPumpClock({});
        StopDrawingFlag = false;
        DrawingSaver = std::move(savedSaver_);
        GraphSettings = savedSettings_;
    }
    // Every look at the pump processes the pending events (the clock moves on by a pump interval each
    // time it is read).
    void PumpEveryStep() {
        SetPumpClock([n = std::int64_t{0}]() mutable { return n += 20'000'000; });
    }
    // Lends the system the four spare items and both separators.
    void Install(TSystem& s) {
        std::array<TMenuItem*, 4> main{&mainItems[0], &mainItems[1], &mainItems[2], &mainItems[3]};
        std::array<TMenuItem*, 4> popup{&popupItems[0], &popupItems[1], &popupItems[2], &popupItems[3]};
        s.InstallMenuItems(main, popup, &mainSeparator, &popupSeparator);
    }
    std::string TempFile(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    TSaver& Store() { return *DrawingSaver; }
    std::vector<unsigned char> Record(std::int32_t index) {
        const unsigned char* p = Store().StreamMemory(index);
        return std::vector<unsigned char>(p, p + Store().StreamSize(index));
    }
    bool SamePicture(const QImage& a, const QImage& b) { return a == b; }
    // Draws the oscillator written in code (record 0) and then `s` (record 1 on `screen` and `picture`),
    // both with `method` over 7 time units with the error bound 1, and expects of `s` the oscillator's
    // record, point, time and pictures.
    void ExpectDrawsWhatTheOscillatorDraws(TDiffEqSystem& s, TIntegrateMethod* method) {
        DrawingSaver->Clear();
        ImageCanvas codeScreen(640, 480), codePicture(640, 480);
        TOscillator reference;
        for (TDiffEqSystem* system : {static_cast<TDiffEqSystem*>(&reference), &s}) {
            system->Method = method;
            system->TimeInterval = 7;
            system->IntegrFault = 1;
        }
        ASSERT_EQ(reference.Draw(&codeScreen, &codePicture), 1);
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        EXPECT_EQ(Record(1), Record(0));
        EXPECT_EQ(s.X, reference.X);
        EXPECT_EQ(s.T, reference.T);
        EXPECT_TRUE(picture.Image() == codePicture.Image());
        EXPECT_TRUE(screen.Image() == codeScreen.Image());
    }

    TestUi ui;
    ScriptedDialogs forms;
    ImageCanvas screen;
    ImageCanvas picture;
    std::array<TMemoryMenuItem, 4> mainItems;
    std::array<TMemoryMenuItem, 4> popupItems;
    TMemoryMenuItem mainSeparator;
    TMemoryMenuItem popupSeparator;
    QTemporaryDir dir;

private:
    TGraphSettings savedSettings_;
    std::unique_ptr<TSaver> savedSaver_;
};

} // namespace tv::testing
