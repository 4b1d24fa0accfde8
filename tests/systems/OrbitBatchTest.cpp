// Map orbits drawn in batches of steps against the same orbits drawn step by step (batch size 1): the
// same result, record bytes, point, previous point, messages and pixels, for clean orbits and for orbits
// that end on a fault somewhere inside a batch. Where a fault ends an orbit, its step comes from the
// map in closed form.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/MapTestSupport.h"
#include "core/OnePassSupport.h"
#include "core/PixelTransform.h"
#include "platform/Errors.h"
#include "platform/FpGuard.h"
#include "platform/Pump.h"
#include "systems/Chirikov.h"
#include "systems/Henon.h"
#include "systems/Henon2.h"

namespace tv::testing {
namespace {

// What a drawing leaves behind.
struct TDrawn {
    std::int16_t Result = -1;
    std::vector<unsigned char> Record;
    std::array<long double, TSystem::MaxDimension + 1> X{}, XPrev{};
    std::vector<std::string> Messages, FormulaMessages;
    std::string Raised; // the fault the drawing passed on to its caller
    QImage Screen, Picture;
};

// One orbit: how its system is made and set up (parameters, axes, start point), how many iterates it
// asks for, and what ends it.
struct TOrbitCase {
    const char* Label;
    std::function<std::unique_ptr<TMapSystem>()> Make;
    std::function<void(TMapSystem&)> SetUp;
    std::int32_t Iterations;
    std::int16_t Result;         // 1 clean, 0 ended on a fault, -1 a fault passed on to the caller
    std::string Message;         // shown by the drawing, or by the formula library
    std::int64_t StoredIterates; // iterates in the record after the start point; -1 not known ahead
};

class OrbitBatchTest : public MapFixture {
public:
    TDrawn Draw(const TOrbitCase& c, std::int32_t batch) {
        const std::unique_ptr<TMapSystem> s = c.Make();
        Install(*s);
        c.SetUp(*s);
        s->Iterations = c.Iterations;
        s->PointsBatch = batch;
        DrawingSaver->Clear();
        screen.Resize(640, 480);
        picture.Resize(640, 480);
        Prepare(*s);
        ui.Messages.clear();
        formulaMessages.clear();
        TDrawn d;
        try {
            d.Result = s->Draw(&screen, &picture);
        } catch (const EInvalidOp& e) {
            d.Raised = e.what();
        }
        d.Record = RecordBytes(0);
        d.X = s->X;
        d.XPrev = s->XPrev;
        d.Messages = ui.Messages;
        d.FormulaMessages = formulaMessages;
        d.Screen = screen.Image().copy();
        d.Picture = picture.Image().copy();
        s->RemoveMenuItems();
        return d;
    }
};

// The same numbers to the bit (a NaN equal to itself), each number's ten bytes compared.
bool SameBits(const std::array<long double, TSystem::MaxDimension + 1>& a,
              const std::array<long double, TSystem::MaxDimension + 1>& b) {
    for (std::size_t j = 0; j < a.size(); ++j)
        if (std::memcmp(&a[j], &b[j], 10) != 0)
            return false;
    return true;
}

template <class System> std::unique_ptr<TMapSystem> Make() {
    return std::make_unique<System>();
}

// Henon 2 from (x, 0): iterates until the square of x overflows; the number of good iterates.
std::int64_t HenonTwoGoodIterates(long double x) {
    const FpGuard guard; // the overflow found stays here
    long double y = 0;
    for (std::int64_t k = 0;; ++k) {
        const long double nx = -1.4L * (x * x) + y + 1;
        if (!std::isfinite(x * x) || !std::isfinite(nx))
            return k;
        y = 0.3L * x;
        x = nx;
    }
}

// x' = x - 1/64, y' = atan(1/x) / 10: from x = 500/64 (exactly) step 501 divides by zero, but the
// arctangent of the infinite quotient is a finite number: only the flag tells the fault.
class TSlopeMap : public THenonMap {
public:
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override {
        const long double nx = x[0] - 1.0L / 64;
        y[1] = std::atan(1 / x[0]) / 10;
        y[0] = nx;
    }
};

// x1 counts up by 1/1024 from -1000/1024 (exactly), x2 stays on the picture; step 1000 divides by
// x1 + 1/1024 = 0.
const char* CountingFormula = "y1 = x1 + 1/1024; y2 = 0.4*sin(37*x1) + 0.001/(x1 + 1/1024)";

std::vector<TOrbitCase> Cases() {
    return {
        {"Henon 2, the attractor", Make<THenon2System>, [](TMapSystem& s) { s.X[1] = 0.1L; }, 5000, 1, "",
         5000},
        {"Henon 2, a window on part of the attractor", Make<THenon2System>,
         [](TMapSystem& s) {
             s.PlottedAxis(1).Min = 0.2L;
             s.PlottedAxis(1).Max = 0.9L;
             s.PlottedAxis(2).Min = -0.1L;
             s.PlottedAxis(2).Max = 0.3L;
             s.X[1] = 0.1L;
         },
         5000, 1, "", 5000},
        {"Henon 2 with y across and x up", Make<THenon2System>,
         [](TMapSystem& s) {
             std::swap(s.CurAxis[1], s.CurAxis[2]);
             s.X[1] = 0.1L;
         },
         5000, 1, "", 5000},
        // Nearly every point lies millions of picture widths away from the window.
        {"Henon 2, a window a billionth wide", Make<THenon2System>,
         [](TMapSystem& s) {
             s.PlottedAxis(1).Min = 0.6L;
             s.PlottedAxis(1).Max = 0.6L + 1e-9L;
             s.PlottedAxis(2).Min = 0.1L;
             s.PlottedAxis(2).Max = 0.1L + 1e-9L;
             s.X[1] = 0.1L;
         },
         5000, 1, "", 5000},
        // Arithmetic on a quiet NaN raises nothing, but an ordered comparison with one does, a step
        // later finds it, and an invalid operation goes on to the caller. (Where exactly depends on
        // which comparisons the compiler makes of a point that is not on the picture.)
        {"Henon 2 from a point that is no number", Make<THenon2System>,
         [](TMapSystem& s) { s.X[1] = std::numeric_limits<long double>::quiet_NaN(); }, 1000, -1,
         "Invalid floating point operation", -1},
        {"Chirikov, orbits wrapped on the cylinder", Make<TChirikovSystem>,
         [](TMapSystem& s) {
             s.Params[1] = 1.5L;
             s.X[1] = 0.5L;
             s.X[2] = 2.5L;
         },
         3000, 1, "", 3000},
        {"Henon 2, an overflow", Make<THenon2System>,
         [](TMapSystem& s) {
             s.X[1] = 2;
             s.X[2] = 0;
         },
         1000, 0, "Floating point overflow", HenonTwoGoodIterates(2)},
        {"Henon 1 with P1 = 0, a division by zero at the first step", Make<THenonSystem>,
         [](TMapSystem& s) {
             s.Params[1] = 0;
             s.X[1] = 0.1L;
             s.X[2] = 0.2L;
         },
         1000, 0, "Floating point division by zero", 0},
        {"a division by zero at step 501 that leaves a finite point", Make<TSlopeMap>,
         [](TMapSystem& s) {
             s.X[1] = 500.0L / 64;
             s.X[2] = 0;
         },
         1000, 0, "Floating point division by zero", 500},
        {"a user formula dividing by zero at step 1000",
         [] {
             std::unique_ptr<TMapSystem> s = MakeUserHenon(CountingFormula);
             return s;
         },
         [](TMapSystem& s) {
             s.X[1] = -1000.0L / 1024;
             s.X[2] = 0;
         },
         5000, 0, "Formula runtime: Error: division by zero", 999},
        // x1 squares from 2: 2^(2^13) is the last finite iterate, step 14 overflows, and the step after
        // (reached only by a batch) divides 0 by 1/inf = 0. The overflow alone is reported.
        {"a user formula failing one step after an overflow",
         [] { return MakeUserHenon("y1 = x1*x1 + 0/(1/x1); y2 = 0.1"); },
         [](TMapSystem& s) {
             s.X[1] = 2;
             s.X[2] = 0.1L;
         },
         1000, 0, "Floating point overflow", 13},
    };
}

TEST_F(OrbitBatchTest, BatchesDrawWhatStepByStepDraws) {
    for (const TOrbitCase& c : Cases()) {
        SCOPED_TRACE(c.Label);
        const TDrawn single = Draw(c, 1);
        ASSERT_EQ(single.Result, c.Result);
        if (c.StoredIterates >= 0)
            ASSERT_EQ(single.Record.size(), 5u + 20u * static_cast<std::size_t>(c.StoredIterates + 1));
        else
            ASSERT_LT(single.Record.size(), 5u + 20u * static_cast<std::size_t>(c.Iterations + 1));
        const std::vector<std::string> none;
        const std::vector<std::string> message{c.Message};
        const bool formula = c.Message.starts_with("Formula");
        EXPECT_EQ(single.Messages, c.Result == 0 && !formula ? message : none);
        EXPECT_EQ(single.FormulaMessages, formula ? message : none);
        EXPECT_EQ(single.Raised, c.Result == -1 ? c.Message : "");
        EXPECT_TRUE(SameBits(single.X, single.XPrev));
        for (const std::int32_t batch : {256, 64, 7, 2}) {
            SCOPED_TRACE(batch);
            const TDrawn batched = Draw(c, batch);
            EXPECT_EQ(batched.Result, single.Result);
            EXPECT_EQ(batched.Record, single.Record);
            EXPECT_TRUE(SameBits(batched.X, single.X));
            EXPECT_TRUE(SameBits(batched.XPrev, single.XPrev));
            EXPECT_EQ(batched.Messages, single.Messages);
            EXPECT_EQ(batched.FormulaMessages, single.FormulaMessages);
            EXPECT_EQ(batched.Raised, single.Raised);
            EXPECT_TRUE(batched.Screen == single.Screen);
            EXPECT_TRUE(batched.Picture == single.Picture);
        }
    }
}

TEST_F(OrbitBatchTest, TheCountingFormulaStopsAtItsOwnLastGoodPoint) {
    // The point put back is the 999th iterate, (-1/1024, 0.4 sin(-37/1024) + 0.001 / 0), short of the
    // failing division: x1 exactly.
    const std::vector<TOrbitCase> cases = Cases();
    const auto counting = std::find_if(cases.begin(), cases.end(), [](const TOrbitCase& c) {
        return std::string(c.Label) == "a user formula dividing by zero at step 1000";
    });
    ASSERT_NE(counting, cases.end());
    const TDrawn d = Draw(*counting, 256);
    EXPECT_EQ(d.X[1], -1.0L / 1024);
    EXPECT_EQ(GetExtended(d.Record.data() + 5 + 20 * 999), -1.0L / 1024);
}

TEST_F(OrbitBatchTest, EscAskedForByAStepEndsTheDrawingAtThatStep) {
    // A map whose step asks to stop, as a key press seen inside a long step would: the record ends
    // with that step's iterate whatever the batch.
    class TStoppingHenon : public THenon2System {
    public:
        void ApplyMap(std::span<const long double, MaxDimension> x,
                      std::span<long double, MaxDimension> y) override {
            THenon2System::ApplyMap(x, y);
            if (++Calls == 300)
                StopDrawingFlag = true;
        }
        int Calls = 0;
    };
    for (const std::int32_t batch : {1, 256, 7}) {
        SCOPED_TRACE(batch);
        TStoppingHenon s;
        Install(s);
        Prepare(s);
        s.PointsBatch = batch;
        s.Iterations = 1000;
        s.X[1] = 0.1L;
        DrawingSaver->Clear();
        EXPECT_THROW(s.Draw(&screen, &picture), EStopDrawing);
        EXPECT_EQ(s.Calls, 300);
        EXPECT_EQ(RecordBytes(0).size(), 5u + 20u * 301u);
        s.RemoveMenuItems();
    }
}

// An event pass in the middle of an orbit that zooms the view, or that leaves the pictures white (as a
// resize does): the iterates stored before it are painted where the old view puts them, those after it
// where the view of their time does, whatever the batch. A batch paints only the pixels it did not paint
// since the last pass, so after a wipe every later iterate is painted anew, also where the orbit had been.
TEST_F(OrbitBatchTest, IteratesAfterAPassLandWhereTheViewOfTheirTimePutsThem) {
    constexpr std::size_t header = 5, pointBytes = 20;
    struct TCase {
        const char* Name;
        bool Zoom, Wipe;
    };
    for (const TCase c : {TCase{"zoom", true, false}, TCase{"wipe", false, true}})
        for (const std::int32_t batch : {1, 256, 7}) {
            SCOPED_TRACE(std::string(c.Name) + ", batch " + std::to_string(batch));
            THenon2System s;
            Install(s);
            s.X[1] = 0.1L;
            s.Iterations = 20000;
            s.PointsBatch = batch;
            DrawingSaver->Clear();
            screen.Resize(640, 480);
            picture.Resize(640, 480);
            Prepare(s);
            // What the pictures held before the pass painted on them, or after it wiped them.
            QImage screenBase = screen.Image().copy();
            QImage pictureBase = picture.Image().copy();
            const TPlanePixels oldView(s);
            TPlanePixels newView = oldView;
            std::size_t storedAtPass = 0;
            {
                // The one pass comes at the first look at the clock after 5000 points are stored.
                const TOnePass pass(
                    [] { return DrawingSaver->Count() > 0 && DrawingSaver->StreamSize(0) > 5 + 20 * 5000; },
                    [&] {
                        storedAtPass = static_cast<std::size_t>(DrawingSaver->StreamSize(0));
                        if (c.Zoom) {
                            s.PlottedAxis(1).Min = -0.4L;
                            s.PlottedAxis(1).Max = 0.6L;
                            s.PlottedAxis(2).Min = -0.15L;
                            s.PlottedAxis(2).Max = 0.15L;
                            s.SetScale();
                            newView = TPlanePixels(s);
                        }
                        if (c.Wipe) {
                            Wipe({&screen, &picture});
                            screenBase = screen.Image().copy();
                            pictureBase = picture.Image().copy();
                        }
                    });
                ASSERT_EQ(s.Draw(&screen, &picture), 1);
            }
            ASSERT_GT(storedAtPass, header);
            const std::vector<unsigned char> record = RecordBytes(0);
            ASSERT_EQ(record.size(), header + pointBytes * 20001u);
            const std::size_t before = (storedAtPass - header) / pointBytes;
            ASSERT_LT(before, 20001u);

            // Every point's pixel in the view it was drawn in; those after the pass must be painted.
            std::set<std::pair<int, int>> expected, early, after;
            for (std::size_t i = 0; i < 20001; ++i) {
                const std::size_t at = header + pointBytes * i;
                TPoint p;
                if ((i < before ? oldView : newView).Of(ExtIn(record, at), ExtIn(record, at + 10), p) !=
                    TPointPixel::Inside)
                    continue;
                expected.insert({p.X, p.Y});
                (i < before ? early : after).insert({p.X, p.Y});
            }
            ASSERT_GT(after.size(), 200u);
            if (c.Wipe) {
                const auto again = std::count_if(after.begin(), after.end(),
                                                 [&](const auto& p) { return early.contains(p); });
                ASSERT_GT(again, 200) << "the orbit must come back to where it was before the pass";
            }
            const QRgb ink = qRgb(RedOf(clBlue), GreenOf(clBlue), BlueOf(clBlue));
            for (const auto& [image, base] : {std::pair{screen.Image().copy(), screenBase},
                                              std::pair{picture.Image().copy(), pictureBase}}) {
                std::size_t unexplained = 0, missing = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (image.pixel(x, y) != base.pixel(x, y) && !expected.contains({x, y}))
                            ++unexplained;
                for (const auto& [x, y] : after)
                    if (image.pixel(x, y) != ink)
                        ++missing;
                EXPECT_EQ(unexplained, 0u);
                EXPECT_EQ(missing, 0u);
            }
            s.RemoveMenuItems();
        }
}

} // namespace
} // namespace tv::testing
