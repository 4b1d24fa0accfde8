// Map drawing: orbit and separatrix records checked against the Hénon map in closed form, continuation
// of separatrices, undo, replay, arithmetic and formula faults, the stop request, the menu item and
// EPS output.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <functional>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "MapTestSupport.h"
#include "core/EPSFile.h"
#include "core/Globals.h"
#include "core/SystemDialogsDouble.h"
#include "core/TvConsts.h"
#include "platform/Errors.h"

namespace tv::testing {
namespace {

// The Hénon map as a built-in system computes it; it can also ask to stop after a number of steps.
class TBuiltInHenon : public THenonMap {
public:
    // The first coordinate goes through nx and y[0] is written last, so the step gives the right
    // result even when x and y are the same storage: y[1] still needs the old x[0].
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override {
        const long double nx = 1 - Params[1] * (x[0] * x[0]) + x[1];
        y[1] = Params[2] * x[0];
        y[0] = nx;
        // The count goes up after the image is complete, so the step that raises the flag still
        // delivers a valid point. With StopAfter at -1 the comparison fails for a count that rises
        // from 0.
        if (++Calls == StopAfter)
            StopDrawingFlag = true;
    }
    int Calls = 0;
    // Compared with the running total in Calls, not with the steps of one drawing. A test that has
    // drawn before must add s.Calls to the step it wants.
    int StopAfter = -1;
};

// x' = x - 1, y' = 1 / x: from (2, 0) the third step divides by zero.
class TDividingMap : public THenonMap {
public:
    // The orbit from (2, 0) is (1, 0.5), then (0, 1), and the next step computes 1 / 0. Two good
    // iterates therefore precede the fault, which the record sizes in the tests rely on.
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override {
        const long double nx = x[0] - 1;
        y[1] = 1 / x[0];
        y[0] = nx;
    }
};

using Pair = std::array<long double, 4>;

// The pairs of a separatrix computed in closed form: D points on P0..P1 with P1 = F^m(P0), S iterations.
std::vector<Pair> ModelSeparatrix(long double x0, long double y0, int d, int m, int s, long double& p1x,
                                  long double& p1y) {
    // imgX[k] and imgY[k] hold the end reached so far of the k-th image curve, beginning with
    // F^(k+1)(P0). A new pair starts there, so consecutive pairs on one curve join without a gap.
    std::vector<long double> imgX(m), imgY(m);
    long double x = x0, y = y0;
    for (int k = 0; k < m; ++k) {
        HenonStep(x, y);
        imgX[k] = x;
        imgY[k] = y;
    }
    p1x = x;
    p1y = y;
    std::vector<long double> sx(d), sy(d);
    // The last division point is P1 itself, not the interpolation formula at j = d - 1, so no
    // rounding enters it. With d = 1 it is the sole point and the loop below does nothing.
    sx[d - 1] = p1x;
    sy[d - 1] = p1y;
    for (int j = 0; j <= d - 2; ++j) {
        // Point j lies (j + 1) / d of the way from P0 to P1. For d = 4 the loop gives 1/4, 1/2 and
        // 3/4; P0 is left out because its images already start the curves.
        sx[j] = x0 + (j + 1) * (p1x - x0) / d;
        sy[j] = y0 + (j + 1) * (p1y - y0) / d;
    }
    std::vector<Pair> pairs;
    for (int it = 0; it < s; ++it)
        for (int j = 0; j < d; ++j) {
            long double px = sx[j], py = sy[j];
            // One division point yields m pairs, one per image curve, so a run gives s * d * m
            // pairs in the order iteration, point, image. For d = 3, m = 2, s = 1 that is 6 pairs.
            for (int k = 0; k < m; ++k) {
                HenonStep(px, py);
                pairs.push_back({imgX[k], imgY[k], px, py});
                imgX[k] = px;
                imgY[k] = py;
            }
            // The point moves on by F^m for the next iteration. As P1 = F^m(P0), the curve ends of
            // this iteration are where the next one's first pairs must begin, so the img arrays
            // are not reset between iterations.
            sx[j] = px;
            sy[j] = py;
        }
    return pairs;
}

// A pair takes 40 bytes, four 10-byte extended values: the old end's x and y, then the new end's.
// The caller passes the header length as from, and an incomplete pair at the end is dropped.
std::vector<Pair> PairsIn(const std::vector<unsigned char>& r, std::size_t from) {
    std::vector<Pair> pairs;
    for (std::size_t off = from; off + 40 <= r.size(); off += 40)
        pairs.push_back({ExtIn(r, off), ExtIn(r, off + 10), ExtIn(r, off + 20), ExtIn(r, off + 30)});
    return pairs;
}

// The loops run over the size of a, so b must be at least as large; the tests compare pictures of
// equal size. Positions are added to where without clearing it first.
int DifferingPixels(const QImage& a, const QImage& b, std::set<std::pair<int, int>>* where = nullptr) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                if (where)
                    where->insert({x, y});
            }
    return count;
}

class MapSystemTest : public MapFixture {
public:
    // An orbit of `iterations` from (0.1, 0), then a new separatrix near the fixed point, with the
    // separatrix item left checked.
    void DrawOrbitAndSeparatrix(TBuiltInHenon& s, std::int32_t iterations) {
        Install(s);
        Prepare(s);
        s.Iterations = iterations;
        s.X[1] = 0.1L;
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        SetSeparatrixMode(s, true);
        s.StartNewSeparatrix = true;
        s.X[1] = HenonFixedX() + 0.01L;
        // On the fixed point y = b * x, since the map sets y' = b * x. Keeping that y and moving x
        // by 0.01 puts the start close to the saddle but not on it.
        s.X[2] = HenonB * HenonFixedX();
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
    }
    // Draws and then replays elsewhere: the pictures differ at most in the start pixel, which a
    // separatrix paints only as the first pixel of its first segment.
    void ExpectReplayedAsDrawn(TMapSystem& s) {
        // Taken before Draw, while the state still holds the chosen start point; a drawing may
        // move the state on.
        const TPoint start = s.GetScreenPos();
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        // A deep copy, so that later painting on picture can't change the reference image.
        const QImage drawn = picture.Image().copy();
        ImageCanvas other(640, 480);
        // The replay goes to a blank canvas of its own, so a pixel that agrees was really painted
        // again and not left over from the drawing. The null screen means that just this one
        // canvas is painted.
        s.Redraw(nullptr, &other);
        std::set<std::pair<int, int>> where;
        DifferingPixels(drawn, other.Image(), &where);
        for (const auto& [x, y] : where)
            EXPECT_EQ(TPoint({x, y}), start);
    }
};

TEST_F(MapSystemTest, OrbitRecordHoldsColourStartPointAndEveryIterate) {
    auto s = MakeUserHenon();
    Install(*s);
    Prepare(*s);
    s->Iterations = 6;
    s->X[1] = 0.1L;
    s->X[2] = 0.2L;
    GraphSettings.DrawColor = clRed;
    EXPECT_EQ(s->Draw(&screen, &picture), 1);
    ASSERT_EQ(DrawingSaver->Count(), 1);
    const auto r = RecordBytes(0);
    // Four bytes of colour and the kind letter make 5, then 20 bytes for the start point and 20
    // for an iterate: 5 + 20 + 120 = 145 bytes for 6 iterations.
    ASSERT_EQ(r.size(), 5u + 20u + 6u * 20u);
    EXPECT_EQ(Int32In(r, 0), clRed);
    EXPECT_EQ(r[4], 'P');
    long double x = 0.1L, y = 0.2L;
    for (int i = 0; i <= 6; ++i) {
        // Point i has its x at 5 + 20 * i and its y ten bytes further on; i = 0 is the start
        // point, so seven points are compared for six iterations.
        EXPECT_NEAR(ExtIn(r, 5 + 20 * i), x, 1e-17L) << i;
        EXPECT_NEAR(ExtIn(r, 15 + 20 * i), y, 1e-17L) << i;
        // No step after the last comparison, so that x and y stay at iterate 6, which the state
        // must hold when Draw returns.
        if (i < 6)
            HenonStep(x, y);
    }
    EXPECT_NEAR(s->X[1], x, 1e-17L);
    EXPECT_EQ(s->XPrev[1], s->X[1]);
    EXPECT_TRUE(formulaMessages.empty());
    EXPECT_TRUE(ui.NothingShown());
}

TEST_F(MapSystemTest, FixedPointStaysAndZeroIteratesDrawOnePixel) {
    auto s = MakeUserHenon();
    Install(*s);
    Prepare(*s);
    const long double xs = HenonFixedX();
    s->X[1] = xs;
    s->X[2] = HenonB * xs;
    // A saddle: rounding errors grow by about 2 per step, so a short orbit stays within 1e-15.
    s->Iterations = 12;
    ASSERT_EQ(s->Draw(&screen, &picture), 1);
    const auto r = RecordBytes(0);
    for (std::size_t off = 5; off < r.size(); off += 20) {
        EXPECT_NEAR(ExtIn(r, off), xs, 1e-15L);
        EXPECT_NEAR(ExtIn(r, off + 10), HenonB * xs, 1e-15L);
    }

    // The store is emptied so that index 0 is the new record, and the picture is prepared again so
    // that the single new pixel can be told from what was there before.
    DrawingSaver->Clear();
    Prepare(*s);
    const QImage before = picture.Image().copy();
    s->Iterations = 0;
    s->X[1] = 0.25L;
    s->X[2] = 0.125L;
    ASSERT_EQ(s->Draw(&screen, &picture), 1);
    // Header and start point alone: 5 + 20 bytes.
    EXPECT_EQ(RecordBytes(0).size(), 25u);
    std::set<std::pair<int, int>> changed;
    EXPECT_EQ(DifferingPixels(before, picture.Image(), &changed), 1);
    // With no iterates the state has not moved, so the screen position after Draw is still that of
    // the start point.
    const TPoint at = s->GetScreenPos();
    EXPECT_EQ(changed.count({at.X, at.Y}), 1u);
}

TEST_F(MapSystemTest, PointPixelsRoundAsTheScreenPointDoes) {
    THenonMap s;
    s.CurAxis[1]->Min = 0;
    s.CurAxis[1]->Max = 639; // one pixel per unit
    s.CurAxis[2]->Min = 0;
    s.CurAxis[2]->Max = 479;
    s.SetScale();
    // The halves are the telling values: rounding to even takes 2.5 to 2 and 3.5 to 4, rounding up
    // takes them to 3 and 4. The test asks that both methods agree, not which rule they follow.
    for (const long double v : {2.5L, 3.5L, 100.49999L, 7.5000001L, 0.5L, 1.5L, 320.0L, 12.25L}) {
        s.X[1] = v;
        s.X[2] = v;
        std::int32_t x = 0, y = 0, gx = 0, gy = 0;
        s.PointPixel(x, y);
        s.GetScreenPoint(gx, gy);
        EXPECT_EQ(x, gx) << static_cast<double>(v);
        EXPECT_EQ(y, gy) << static_cast<double>(v);
    }
    s.X[1] = std::numeric_limits<long double>::quiet_NaN();
    std::int32_t x = 0, y = 0;
    // A coordinate that is not a number has no pixel, so the conversion must raise an exception
    // and not return an arbitrary position.
    EXPECT_THROW(s.PointPixel(x, y), EInvalidOp);
}

TEST_F(MapSystemTest, SeparatrixRecordsMatchTheMapInClosedForm) {
    struct Case {
        int d, m, s;
    };
    // The cases cover a plain separatrix, one of higher order, a single division point, where P1
    // alone is mapped, and several points, images and iterations together.
    for (const Case c : {Case{4, 1, 2}, Case{3, 2, 1}, Case{1, 1, 3}, Case{2, 3, 2}}) {
        SCOPED_TRACE(::testing::Message() << "D=" << c.d << " m=" << c.m << " S=" << c.s);
        DrawingSaver->Clear();
        auto s = MakeUserHenon();
        Install(*s);
        Prepare(*s);
        SetSeparatrixMode(*s, true);
        s->StartNewSeparatrix = true;
        s->Division = c.d;
        s->SubHarmonic = c.m;
        s->SeparIterations = c.s;
        const long double x0 = 0.63L, y0 = 0.19L;
        s->X[1] = x0;
        s->X[2] = y0;
        ASSERT_EQ(s->Draw(&screen, &picture), 1);
        const auto r = RecordBytes(0);
        // The header is 5 bytes of colour and kind, 8 for D and m, and 40 for P0 and P1, which
        // makes 53. For D = 4, m = 1, S = 2 the eight pairs bring the record to 373 bytes.
        ASSERT_EQ(r.size(), 53u + 40u * c.d * c.m * c.s);
        EXPECT_EQ(r[4], 'S');
        EXPECT_EQ(Int32In(r, 5), c.d);
        EXPECT_EQ(Int32In(r, 9), c.m);
        long double p1x = 0, p1y = 0;
        const auto model = ModelSeparatrix(x0, y0, c.d, c.m, c.s, p1x, p1y);
        // P0 is stored as it was given and must match exactly. P1 has gone through the formula, so
        // a last-digit difference from the model is allowed.
        EXPECT_EQ(ExtIn(r, 13), x0);
        EXPECT_EQ(ExtIn(r, 23), y0);
        EXPECT_NEAR(ExtIn(r, 33), p1x, 1e-16L);
        EXPECT_NEAR(ExtIn(r, 43), p1y, 1e-16L);
        const auto pairs = PairsIn(r, 53);
        ASSERT_EQ(pairs.size(), model.size());
        // The tolerance is wider than for P1 because rounding differences grow as the map is
        // applied again and again.
        for (std::size_t i = 0; i < pairs.size(); ++i)
            for (int v = 0; v < 4; ++v)
                EXPECT_NEAR(pairs[i][v], model[i][v], 1e-14L) << "pair " << i << " value " << v;
        // Draw uses up the request for a new separatrix and keeps D points, from which the next
        // drawing can go on.
        EXPECT_FALSE(s->StartNewSeparatrix);
        EXPECT_EQ(s->SeparatrixX.size(), static_cast<std::size_t>(c.d));
    }
}

TEST_F(MapSystemTest, ContinuationGoesOnExactlyAsOneLongerSeparatrix) {
    for (const auto& [d, m] : {std::pair{4, 1}, std::pair{3, 2}}) {
        SCOPED_TRACE(::testing::Message() << "D=" << d << " m=" << m);
        // Three drawings of one iteration each...
        DrawingSaver->Clear();
        auto s = MakeUserHenon();
        Install(*s);
        Prepare(*s);
        SetSeparatrixMode(*s, true);
        s->StartNewSeparatrix = true;
        s->Division = d;
        s->SubHarmonic = m;
        s->SeparIterations = 1;
        s->X[1] = 0.63L;
        s->X[2] = 0.19L;
        // This first piece is the only one with P0 and P1 in its header; the next two calls leave
        // StartNewSeparatrix alone and so continue it.
        ASSERT_EQ(s->Draw(&screen, &picture), 1);
        s->Division = 10; // the dialog's values give way to those of the separatrix being continued
        s->SubHarmonic = 5;
        ASSERT_EQ(s->Draw(&screen, &picture), 1);
        ASSERT_EQ(s->Draw(&screen, &picture), 1);
        // Taken out before the store is cleared below, since the comparison needs the pieces
        // afterwards.
        const auto pieces = AllRecords();
        ASSERT_EQ(pieces.size(), 3u);
        EXPECT_EQ(s->Division, d);
        EXPECT_EQ(s->SubHarmonic, m);
        for (int i = 1; i <= 2; ++i) {
            EXPECT_EQ(pieces[i][4], 'C');
            // A continuation has a 13-byte header: colour, kind, D and m, without P0 and P1. For D
            // = 3, m = 2 the record is 13 + 240 = 253 bytes.
            EXPECT_EQ(pieces[i].size(), 13u + 40u * d * m);
            EXPECT_EQ(Int32In(pieces[i], 5), d);
            EXPECT_EQ(Int32In(pieces[i], 9), m);
        }
        // ... hold the same bytes as one drawing of three iterations.
        DrawingSaver->Clear();
        // Division and SubHarmonic need no new values here: the continuation has put them back to
        // d and m, as checked above.
        s->StartNewSeparatrix = true;
        s->SeparIterations = 3;
        s->X[1] = 0.63L;
        s->X[2] = 0.19L;
        ASSERT_EQ(s->Draw(&screen, &picture), 1);
        const auto whole = RecordBytes(0);
        std::vector<unsigned char> joined(pieces[0]);
        for (int i = 1; i <= 2; ++i)
            joined.insert(joined.end(), pieces[i].begin() + 13, pieces[i].end());
        // Equality to the byte is possible because the header doesn't hold the number of
        // iterations, and it demands that the points carried between drawings lose no precision.
        EXPECT_EQ(joined, whole);
    }
}

TEST_F(MapSystemTest, ContinuationOnlyAfterACompleteSeparatrixRecord) {
    struct Case {
        const char* history;
        std::function<void(TBuiltInHenon&, MapSystemTest&)> steps;
        // The kind letter expected of the drawing that follows the history: S for a new
        // separatrix, C for a continuation.
        char next;
    };
    // StartNewSeparatrix is left alone here, so what kind of record follows is decided by Draw
    // from the history and not by the test.
    const auto separatrix = [](TBuiltInHenon& s, MapSystemTest& t) {
        t.SetSeparatrixMode(s, true);
        ASSERT_EQ(s.Draw(&t.screen, &t.picture), 1);
    };
    const auto orbit = [](TBuiltInHenon& s, MapSystemTest& t) {
        t.SetSeparatrixMode(s, false);
        ASSERT_EQ(s.Draw(&t.screen, &t.picture), 1);
    };
    const auto undo = [](TBuiltInHenon& s, MapSystemTest& t) { s.Undo(&t.screen, &t.picture); };
    const Case cases[] = {
        {"empty store", [](TBuiltInHenon&, MapSystemTest&) {}, 'S'},
        {"separatrix", separatrix, 'C'},
        {"points between separatrices",
         [&](TBuiltInHenon& s, MapSystemTest& t) {
             separatrix(s, t);
             orbit(s, t);
         },
         'S'},
        {"undo leaving a separatrix",
         [&](TBuiltInHenon& s, MapSystemTest& t) {
             separatrix(s, t);
             orbit(s, t);
             undo(s, t);
             EXPECT_TRUE(s.SeparatrixChecked());
         },
         'C'},
        {"undo leaving points",
         [&](TBuiltInHenon& s, MapSystemTest& t) {
             orbit(s, t);
             separatrix(s, t);
             undo(s, t);
             EXPECT_FALSE(s.SeparatrixChecked());
             EXPECT_FALSE(s.StartNewSeparatrix);
         },
         'S'},
        {"separatrix stopped halfway",
         [&](TBuiltInHenon& s, MapSystemTest& t) {
             t.SetSeparatrixMode(s, true);
             // With order 1 and Division 6 the stop comes at call 4: one call for the image of P0
             // and three of the six division points. The record then exists but lacks half its
             // pairs.
             s.StopAfter = s.Calls + 1 + s.Division / 2;
             EXPECT_THROW(s.Draw(&t.screen, &t.picture), EStopDrawing);
             // Switched off again, so that a later call can't run into an old stop request.
             s.StopAfter = -1;
         },
         'S'},
        {"separatrix without iterations",
         [&](TBuiltInHenon& s, MapSystemTest& t) {
             // The record gets its header but no pairs, and such a record can't be continued. The
             // count goes back to 1 afterwards because the size check below expects one iteration.
             s.SeparIterations = 0;
             separatrix(s, t);
             s.SeparIterations = 1;
         },
         'S'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.history);
        DrawingSaver->Clear();
        TBuiltInHenon s;
        Install(s);
        Prepare(s);
        s.Division = 6;
        s.X[1] = 0.63L;
        s.X[2] = 0.19L;
        c.steps(s, *this);
        // The number of records left by the history is also the index of the next one; it differs
        // between cases, as undo removes records and a stopped drawing keeps its own.
        const std::int32_t before = DrawingSaver->Count();
        SetSeparatrixMode(s, true);
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        ASSERT_EQ(DrawingSaver->Count(), before + 1);
        const auto r = RecordBytes(before);
        EXPECT_EQ(static_cast<char>(r[4]), c.next);
        // One iteration gives D * m pairs behind either header. With D = 6 and m = 1 that is 293
        // bytes for S and 253 for C.
        EXPECT_EQ(r.size(),
                  (c.next == 'S' ? 53u : 13u) + 40u * static_cast<unsigned>(s.Division * s.SubHarmonic));
    }
}

TEST_F(MapSystemTest, UndoGoesBackToTheFirstDrawing) {
    TBuiltInHenon s;
    Install(s);
    Prepare(s);
    s.X[1] = 0.1L;
    s.X[2] = 0.1L;
    s.Iterations = 2000;
    GraphSettings.DrawColor = clRed;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const QImage first = picture.Image().copy();
    // The filler at index 0 lets the coordinates be read with the same indices 1 and 2 as in X.
    const std::array<long double, 3> lastPoint{0, s.X[1], s.X[2]};

    GraphSettings.DrawColor = clGreen;
    SetSeparatrixMode(s, true);
    s.StartNewSeparatrix = true;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The second Draw in this mode continues the separatrix, so the store gets an orbit, a
    // separatrix, its continuation and another orbit. Undo has to pass through records of
    // different kinds.
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    SetSeparatrixMode(s, false);
    s.X[1] = -0.3L;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    ASSERT_EQ(DrawingSaver->Count(), 4);
    // Makes sure the later drawings left visible traces; otherwise the equality after undo would
    // prove nothing.
    EXPECT_NE(DifferingPixels(first, picture.Image()), 0);

    for (int i = 0; i < 3; ++i)
        s.Undo(&screen, &picture);
    ASSERT_EQ(DrawingSaver->Count(), 1);
    EXPECT_EQ(DifferingPixels(first, picture.Image()), 0);
    EXPECT_EQ(DifferingPixels(first, screen.Image()), 0);
    // The state returns to the end of the first orbit, not to its start, so a further drawing
    // would go on from where that orbit ended. Colour and menu mark likewise follow the record
    // that is now last.
    EXPECT_EQ(s.X[1], lastPoint[1]);
    EXPECT_EQ(s.X[2], lastPoint[2]);
    EXPECT_EQ(GraphSettings.DrawColor, clRed);
    EXPECT_FALSE(s.SeparatrixChecked());

    // Undo of the only drawing empties the store; the next separatrix starts anew.
    s.Undo(&screen, &picture);
    EXPECT_EQ(DrawingSaver->Count(), 0);
    SetSeparatrixMode(s, true);
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(RecordBytes(0)[4], 'S');
}

TEST_F(MapSystemTest, ReplayedOrbitsArePixelForPixelTheDrawnOnes) {
    TBuiltInHenon s;
    Install(s);
    Prepare(s);
    const QImage axesOnly = picture.Image().copy();
    s.Iterations = 5000;
    s.X[1] = 0.1L;
    s.X[2] = 0.0L;
    GraphSettings.DrawColor = clRed;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The second orbit starts at the y where the first one ended, as X[2] isn't set again. The
    // replay must therefore take the start points from the records.
    s.X[1] = -0.5L;
    GraphSettings.DrawColor = clBlue;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const QImage drawn = picture.Image().copy();
    // Guards against an empty comparison: two pictures showing nothing but axes would also be
    // equal.
    EXPECT_GT(DifferingPixels(drawn, axesOnly), 100);

    ImageCanvas other(640, 480);
    s.Redraw(nullptr, &other);
    EXPECT_EQ(DifferingPixels(drawn, other.Image()), 0);
    EXPECT_EQ(DifferingPixels(drawn, screen.Image()), 0);
}

TEST_F(MapSystemTest, ReplayedSeparatrixDiffersOnlyByTheStartPixel) {
    TBuiltInHenon s;
    Install(s);
    Prepare(s);
    SetSeparatrixMode(s, true);
    s.StartNewSeparatrix = true;
    s.Division = 40;
    s.SeparIterations = 4;
    s.X[1] = HenonFixedX() + 0.01L;
    s.X[2] = HenonB * HenonFixedX();
    ExpectReplayedAsDrawn(s);
}

TEST_F(MapSystemTest, DivisionByZeroEndsTheDrawingAtTheLastGoodPoint) {
    TDividingMap s;
    Install(s);
    Prepare(s);
    s.Iterations = 10;
    s.X[1] = 2;
    s.X[2] = 0;
    // The fault in the third step is reported by a result of 0 and one message, not by an
    // exception leaving Draw. The state stays at (0, 1), the last point computed without fault.
    EXPECT_EQ(s.Draw(&screen, &picture), 0);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], "Floating point division by zero");
    EXPECT_EQ(s.X[1], 0);
    EXPECT_EQ(s.X[2], 1);
    EXPECT_EQ(RecordBytes(0).size(), 5u + 20u * 3u); // start and two good iterates stay stored
}

TEST_F(MapSystemTest, FailedFormulaRunEndsTheDrawingWithTheLibrarysOneMessage) {
    auto s = MakeUserHenon("y1=x1-1; y2=1/x1");
    Install(*s);
    Prepare(*s);
    s->Iterations = 10;
    s->X[1] = 2;
    s->X[2] = 0;
    EXPECT_EQ(s->Draw(&screen, &picture), 0);
    // The formula library has already reported the fault through its own channel, so Draw must not
    // add a message of its own to ui.
    ASSERT_EQ(formulaMessages.size(), 1u);
    EXPECT_EQ(formulaMessages[0], "Formula runtime: Error: division by zero");
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(s->X[1], 0);
    EXPECT_EQ(s->X[2], 1);
    EXPECT_EQ(RecordBytes(0).size(), 5u + 20u * 3u);

    // In separatrix mode likewise: one message, the record kept.
    formulaMessages.clear();
    SetSeparatrixMode(*s, true);
    s->StartNewSeparatrix = true;
    // The first division point is (0.5, 0.5), halfway from (1, 0) to (0, 1). Its image (-0.5, 2)
    // gives one pair, then the image of (0, 1) divides by zero, which leaves 53 + 40 bytes.
    s->Division = 2; // P1 = F(1, 0) = (0, 1) is the second division point
    s->X[1] = 1;
    s->X[2] = 0;
    EXPECT_EQ(s->Draw(&screen, &picture), 0);
    EXPECT_EQ(formulaMessages.size(), 1u);
    ASSERT_EQ(DrawingSaver->Count(), 2);
    EXPECT_EQ(RecordBytes(1).size(), 53u + 40u);
}

TEST_F(MapSystemTest, FormulaThatDoesNotCompileStopsTheDrawing) {
    auto s = MakeUserHenon("y1=q*x1; y2=x2");
    Install(*s);
    Prepare(*s);
    // Unlike a fault at run time, which ends Draw with 0, a formula with the unknown name q raises
    // an exception. It is caught by hand so that its text can be compared too.
    try {
        s->Draw(&screen, &picture);
        FAIL() << "no exception";
    } catch (const ECouldnotCompile& e) {
        EXPECT_EQ(std::string(e.what()), SCouldNotCompile);
    }
    EXPECT_EQ(formulaMessages.size(), 1u);
    EXPECT_FALSE(s->Compiled);
}

TEST_F(MapSystemTest, EscReachesTheImagesOfANewSeparatrixAndOrbitsOfTheLargestCount) {
    // A new separatrix applies the map m times before its first division point; an orbit of the largest
    // count the dialog gives runs 2^31 - 1 iterates. Esc must end both within a step of the request.
    const struct {
        const char* what;
        bool separatrix;
        std::int32_t count;
    } cases[] = {
        {"images of P0", true, 1'000'000},
        {"orbit", false, std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DrawingSaver->Clear();
        TBuiltInHenon s;
        Install(s);
        Prepare(s);
        SetSeparatrixMode(s, c.separatrix);
        s.StartNewSeparatrix = true;
        s.Division = 1;
        s.SubHarmonic = c.count;
        s.Iterations = c.count;
        s.X[1] = 0.1L;
        s.StopAfter = 10;
        EXPECT_THROW(s.Draw(&screen, &picture), EStopDrawing);
        // The request is taken back by the time the exception arrives, or the next drawing would
        // stop at once.
        EXPECT_FALSE(StopDrawingFlag);
        // Exactly the call that raised the flag is the last one: no further application of the map
        // follows it.
        EXPECT_EQ(s.Calls, 10);
    }
}

TEST_F(MapSystemTest, RepaintKeepsTheStartPointOfTheNextDrawing) {
    // A point chosen in the dialog or by the mouse stays the start of the next drawing whatever the
    // window replays meanwhile (a resize or a zoom replays every record through the state).
    TBuiltInHenon s;
    DrawOrbitAndSeparatrix(s, 50);
    SetSeparatrixMode(s, false);
    const std::function<void()> replays[] = {
        [&] { s.Redraw(&screen, &picture); },
        [&] {
            TEPSFile eps(Path("keep.eps"), 640, 480);
            s.ReplayMapEPS(eps, picture);
        },
    };
    for (const auto& replay : replays) {
        // Set anew before each replay, so that a change made by the first can't hide or cause a
        // failure of the second. The values differ from the end points of the stored drawings.
        s.X[1] = 0.3L;
        s.X[2] = -0.2L;
        s.XPrev[1] = 0.25L;
        replay();
        EXPECT_EQ(s.X[1], 0.3L);
        EXPECT_EQ(s.X[2], -0.2L);
        EXPECT_EQ(s.XPrev[1], 0.25L);
    }
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The helper stored records 0 and 1, so this is the new orbit, and its start point must be the
    // one chosen before the last replay.
    const auto r = RecordBytes(2);
    EXPECT_EQ(ExtIn(r, 5), 0.3L);
    EXPECT_EQ(ExtIn(r, 15), -0.2L);
}

TEST_F(MapSystemTest, RestoredStateTakesTheLastWholeFinitePointAndDrawableCounts) {
    // Records as a slide's [Data] may bring them: the state after loading follows the last record only
    // where that record holds values a drawing could have written.
    const auto ext = [](long double v) {
        std::vector<unsigned char> b(10);
        PutExtended(v, b.data());
        return b;
    };
    // Builds a record byte by byte: colour, kind, for separatrices also D at offset 5 and m at
    // offset 9, then the values. The extra bytes of 0x7F stand for the beginning of a value that
    // was cut off.
    const auto record = [&](char kind, std::initializer_list<long double> values, std::size_t extra,
                            std::int32_t d = 0, std::int32_t m = 0) {
        std::vector<unsigned char> r{0, 0, 0xFF, 0, static_cast<unsigned char>(kind)};
        if (kind != 'P') {
            r.resize(13);
            std::memcpy(r.data() + 5, &d, 4);
            std::memcpy(r.data() + 9, &m, 4);
        }
        for (const long double v : values) {
            const auto b = ext(v);
            r.insert(r.end(), b.begin(), b.end());
        }
        r.resize(r.size() + extra, 0x7F);
        return r;
    };
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        long double x1, x2;
        std::int32_t division, subHarmonic;
    } cases[] = {
        {"whole points", record('P', {0.5L, 0.25L, 0.75L, -0.125L}, 0), 0.75L, -0.125L, 7, 3},
        {"a point cut short", record('P', {0.5L, 0.25L, 0.75L, -0.125L}, 7), 0.75L, -0.125L, 7, 3},
        {"a point cut short after the start", record('P', {0.5L, 0.25L}, 19), 0.5L, 0.25L, 7, 3},
        {"an infinite last point", record('P', {0.5L, 0.25L, inf, 1}, 0), 9, 8, 7, 3},
        {"a last point not a number", record('P', {0.5L, 0.25L, 1, nan}, 3), 9, 8, 7, 3},
        {"a separatrix of 2·10^9 points", record('S', {0.5L, 0.25L, 0.6L, 0.3L}, 0, 2'000'000'000, 1), 9, 8,
         7, 3},
        {"a separatrix of order 2^31 - 1",
         record('S', {0.5L, 0.25L, 0.6L, 0.3L}, 0, 4, std::numeric_limits<std::int32_t>::max()), 9, 8, 7, 3},
        {"a drawable separatrix", record('S', {0.5L, 0.25L, 0.6L, 0.3L}, 0, 4, 2), 9, 8, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DrawingSaver->Clear();
        TBuiltInHenon s;
        Install(s);
        // The values 9, 8, 7 and 3 occur in none of the records, so finding them afterwards shows
        // that the state was left alone.
        s.X[1] = 9;
        s.X[2] = 8;
        s.Division = 7;
        s.SubHarmonic = 3;
        DrawingSaver->AddStream(0);
        DrawingSaver->Write(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()));
        s.RestoreLastDrawingState();
        EXPECT_EQ(s.X[1], c.x1);
        EXPECT_EQ(s.X[2], c.x2);
        // D and m are taken together or not at all: for 2·10^9 points with order 1 the order stays
        // 3 as well, though 1 by itself would do. X is not changed by a separatrix record.
        EXPECT_EQ(s.Division, c.division);
        EXPECT_EQ(s.SubHarmonic, c.subHarmonic);
    }
}

TEST_F(MapSystemTest, CountingDialogStaysOpenOnASeparatrixItCanNotDraw) {
    // As the dialogs of the differential equations: OK on such a row beeps and shows the dialog again
    // with what was typed; nothing is applied until the rows can be drawn.
    ScriptedDialogs dialogs;
    const struct {
        const char* what;
        // Typed text by row: 0 is the number of division points, 1 the iterations and 2 the order.
        // The valid 9 in row 1 shows that one bad row keeps the good ones from being applied.
        std::map<std::int32_t, std::string> typed;
    } cases[] = {
        {"no division point", {{0, "0"}, {1, "9"}}},
        {"subharmonic 0", {{1, "9"}, {2, "0"}}},
        {"2^31 - 1 division points", {{0, "2147483647"}, {1, "9"}}},
        {"order 2^31 - 1", {{1, "9"}, {2, "2147483647"}}},
        {"D·m beyond memory", {{0, "4096"}, {1, "9"}, {2, "4096"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TBuiltInHenon s;
        Install(s);
        SetSeparatrixMode(s, true);
        s.Division = 7;
        s.SeparIterations = 3;
        s.SubHarmonic = 2;
        const int beeps = ui.Beeps;
        const int calls = dialogs.CountParam.Calls;
        dialogs.CountParam.AnswerOk(c.typed);
        // This second answer closes the dialog when it comes back after the refused OK. Cancel
        // also returns 1, so the result doesn't tell the two apart.
        dialogs.CountParam.AnswerCancel();
        EXPECT_EQ(s.EditCountParams(), 1);
        EXPECT_EQ(ui.Beeps, beeps + 1);
        EXPECT_EQ(dialogs.CountParam.Calls, calls + 2) << "shown again after the refused OK";
        EXPECT_EQ(s.Division, 7);
        EXPECT_EQ(s.SeparIterations, 3);
        EXPECT_EQ(s.SubHarmonic, 2);
    }
    // Typed again into the dialog shown anew, the good rows are taken.
    TBuiltInHenon s;
    Install(s);
    SetSeparatrixMode(s, true);
    dialogs.CountParam.AnswerOk({{0, "0"}, {1, "9"}});
    // Only row 0 is typed again. The 9 iterations come from the first answer, which shows that the
    // dialog came back with the typed text and not with the old values.
    dialogs.CountParam.AnswerOk({{0, "5"}});
    s.EditCountParams();
    EXPECT_EQ(s.Division, 5);
    EXPECT_EQ(s.SeparIterations, 9);
}

TEST_F(MapSystemTest, RepaintDuringASeparatrixKeepsItsColour) {
    // A repaint replays the records through the pens; the separatrix being drawn goes on in its own
    // colour, so that the picture is the one its replay paints (the start pixel aside).
    class TRepaintedHenon : public TBuiltInHenon {
    public:
        void ApplyMap(std::span<const long double, MaxDimension> x,
                      std::span<long double, MaxDimension> y) override {
            TBuiltInHenon::ApplyMap(x, y);
            // True for a single call, so the pens are disturbed once, in the middle of the
            // drawing. The flag then tells the drawing that it can no longer rely on the pen
            // colour it set.
            if (Calls == RepaintAt) {
                for (Canvas* c : Canvases)
                    c->SetPenColor(clRed); // as the replay of a red record leaves them
                GraphSettings.RepaintedWhileDrawing = true;
            }
        }
        int RepaintAt = -1;
        // Borrowed pointers to the canvases of the fixture, the same two that Draw paints on.
        std::vector<Canvas*> Canvases;
    };
    TRepaintedHenon s;
    s.Canvases = {&screen, &picture};
    Install(s);
    Prepare(s);
    SetSeparatrixMode(s, true);
    s.StartNewSeparatrix = true;
    s.Division = 40;
    s.SeparIterations = 2;
    s.X[1] = HenonFixedX() + 0.01L;
    s.X[2] = HenonB * HenonFixedX();
    GraphSettings.DrawColor = clBlue;
    // With 40 points and 2 iterations the tenth call comes early, so a lost colour would spoil
    // most of the curve and show up far beyond the start pixel.
    s.RepaintAt = 10;
    ExpectReplayedAsDrawn(s);
}

TEST_F(MapSystemTest, EscStopsTheLoopAndKeepsWhatWasComputed) {
    TBuiltInHenon s;
    Install(s);
    Prepare(s);
    s.Iterations = 100;
    s.X[1] = 0.1L;
    s.StopAfter = 7;
    EXPECT_THROW(s.Draw(&screen, &picture), EStopDrawing);
    EXPECT_FALSE(StopDrawingFlag);
    // The start and seven iterates, 5 + 160 bytes: the point of the step during which the stop was
    // requested is still stored.
    EXPECT_EQ(RecordBytes(0).size(), 5u + 20u * 8u);
}

TEST_F(MapSystemTest, SeparatrixItemFollowsDimensionAndDrawType) {
    TBuiltInHenon s;
    Install(s);
    EXPECT_EQ(mainItems[1].Caption(), "Draw &Separatrices");
    EXPECT_EQ(popupItems[1].Caption(), "Draw &Separatrices");
    EXPECT_TRUE(mainItems[1].Visible());
    EXPECT_TRUE(popupItems[1].Visible());
    EXPECT_TRUE(mainSeparator.Visible());
    EXPECT_FALSE(mainItems[0].Visible()) << "only the second spare item is used";
    EXPECT_FALSE(mainItems[1].Checked());

    mainItems[1].Click();
    EXPECT_TRUE(mainItems[1].Checked());
    EXPECT_TRUE(popupItems[1].Checked());
    EXPECT_TRUE(s.SeparatrixChecked());
    // The two marks are made unequal on purpose. The click then turns main off and popup on,
    // whereas copying one mark to the other would leave both the same.
    popupItems[1].SetChecked(false);
    popupItems[1].Click(); // each item's mark is inverted on its own
    EXPECT_FALSE(mainItems[1].Checked());
    EXPECT_TRUE(popupItems[1].Checked());

    s.SetRussianCaptions();
    EXPECT_EQ(mainItems[1].Caption(), MenuCaption(SeparatricesCaptionId, true));
    EXPECT_NE(mainItems[1].Caption(), "Draw &Separatrices");
    s.SetEnglishCaptions();
    EXPECT_EQ(popupItems[1].Caption(), "Draw &Separatrices");

    s.RemoveMenuItems();
    EXPECT_FALSE(mainItems[1].Visible());
    EXPECT_FALSE(popupItems[1].Visible());
    EXPECT_FALSE(mainSeparator.Visible());
    EXPECT_FALSE(popupSeparator.Visible());
    // The items outlast the system, so a handler left behind would call into an object that may be
    // gone.
    EXPECT_FALSE(mainItems[1].HasClickHandler());

    TBuiltInHenon threeD;
    // The dimension must be set before Install, which decides whether the separatrix item is
    // shown. With dimension 3 it stays hidden, and removing the items still succeeds.
    threeD.SetDimension(3);
    Install(threeD);
    EXPECT_FALSE(mainItems[1].Visible());
    EXPECT_FALSE(mainSeparator.Visible());
    EXPECT_EQ(threeD.RemoveMenuItems(), 1);
}

TEST_F(MapSystemTest, CountingDialogEditsTheRowsOfTheMode) {
    ScriptedDialogs dialogs;
    TBuiltInHenon s;
    Install(s);
    // The sign of a typed count is dropped, so -250 becomes 250 iterations. Outside separatrix
    // mode the dialog has this one row.
    dialogs.CountParam.AnswerOk({{0, "-250"}});
    EXPECT_EQ(s.EditCountParams(), 1);
    EXPECT_EQ(s.Iterations, 250);
    ASSERT_EQ(dialogs.CountParam.Shown.size(), 1u);
    EXPECT_EQ(dialogs.CountParam.Shown[0].Name, SNumberOfDots);
    EXPECT_FALSE(dialogs.CountParam.ShownMethodPanel);

    SetSeparatrixMode(s, true);
    // The same dialog now has three rows, and the sign rule holds for the iterations as well: -3
    // gives 3.
    dialogs.CountParam.AnswerOk({{0, "7"}, {1, "-3"}, {2, "2"}});
    EXPECT_EQ(s.EditCountParams(), 1);
    ASSERT_EQ(dialogs.CountParam.Shown.size(), 3u);
    EXPECT_EQ(dialogs.CountParam.Shown[2].Name, SSubharmonicOrder);
    EXPECT_EQ(s.Division, 7);
    EXPECT_EQ(s.SeparIterations, 3);
    EXPECT_EQ(s.SubHarmonic, 2);

    // A separatrix needs at least one subinterval and one map application per step.
    const int beeps = ui.Beeps;
    dialogs.CountParam.AnswerOk({{0, "0"}, {2, "0"}});
    s.EditCountParams();
    EXPECT_EQ(s.Division, 7);
    EXPECT_EQ(s.SubHarmonic, 2);
    EXPECT_GT(ui.Beeps, beeps);

    dialogs.CountParam.AnswerCancel();
    EXPECT_EQ(s.EditCountParams(), 1);
    EXPECT_EQ(s.Division, 7);
}

TEST_F(MapSystemTest, EpsPictureOfOrbitsAndSeparatricesIsValidPostScript) {
    const QString gs = QStandardPaths::findExecutable("gs");
    TBuiltInHenon s;
    DrawOrbitAndSeparatrix(s, 3000);
    const std::string file = Path("henon.eps");
    ASSERT_EQ(s.SaveEPS(file, picture, 640, 480), 1);
    const std::string eps = ReadText(file);
    EXPECT_EQ(eps.rfind("%!PS-Adobe", 0), 0u);
    // Skipped only after the file was written and its first bytes checked, so these checks count
    // even where no interpreter is installed.
    if (gs.isEmpty())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    QProcess run;
    // The bbox device paints nothing and writes the bounding box to standard error. That stream
    // therefore carries both the expected result and any error report, and is searched for both.
    run.start(gs, {"-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox", QString::fromStdString(file)});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString errors = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains("%%HiResBoundingBox")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("Error")) << errors.toStdString();
}

} // namespace
} // namespace tv::testing
