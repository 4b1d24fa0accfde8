// The state over space: a cut or a surface of a two-dimensional grid, the profile or the waterfall of a
// one-dimensional one. Surfaces and waterfalls go through the floating-horizon renderer.
#include "core/ClipLine.h"
#include "core/GraphSettings.h"
#include "pde/Horizon.h"
#include "pde/NodeRange.h"
#include "pde/PDESys.h"
#include "pde/PictureCopy.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

// PrevTime := Time while a frame is drawn, so a shown time axis puts every segment at the current time.
class TimeFrame {
public:
    TimeFrame(long double& prev, long double now) : prev_(prev), kept_(prev) { prev = now; }
    ~TimeFrame() { prev_ = kept_; }
    TimeFrame(const TimeFrame&) = delete;
    TimeFrame& operator=(const TimeFrame&) = delete;

private:
    long double& prev_;
    long double kept_;
};

void SetPens(Canvas* c1, Canvas* c2, TColor color) {
    for (Canvas* c : {c1, c2})
        if (c)
            c->SetPenColor(color);
}

// The screen segment between the previous and the current point of the shown axes, clipped to the plot
// rectangle and rounded, left end first; 0 when nothing of it is visible.
int ClippedScreenSegment(TSystem& system, int& x1, int& y1, int& x2, int& y2) {
    long double px = 0, py = 0, sx = 0, sy = 0;
    system.GetPrevScreenPointF(px, py);
    system.GetScreenPointF(sx, sy);
    const TRect& plot = GraphSettings.PlotRect;
    long double ox1 = 0, oy1 = 0, ox2 = 0, oy2 = 0;
    if (!ClipSegment(ox1, oy1, ox2, oy2, plot.Left, -plot.Top, plot.Right, -plot.Bottom, px, -py, sx, -sy))
        return 0;
    x1 = RoundPixel(ox1);
    y1 = RoundPixel(-oy1);
    x2 = RoundPixel(ox2);
    y2 = RoundPixel(-oy2);
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    return 1;
}

// A plane frame: the kept axes and the profile painted off screen, then shown in one block copy, so the
// run shows no half-drawn frames.
template <class Profile>
void ProfileFrame(TParabolicSystem& s, Canvas* canvas1, Canvas* canvas2, Profile draw) {
    Canvas* target = canvas2 ? canvas2 : canvas1;
    s.PutAxesBackground(target);
    draw(target);
    CopyPicture(canvas1, target);
}

} // namespace

std::int16_t TParabolicSystem::RedrawSpatialPlot(Canvas*, Canvas*) {
    return 1;
}

// ---- Two dimensions ----

void TParabolic2DSystem::DrawCutProfile(Canvas* canvasA, Canvas* canvasB) {
    const std::int32_t f = FixedIndex[1], v = FixedIndexValue[1], n = NodeCount;
    // A cut needs a fixed index axis and a node on it; otherwise the frame keeps only its axes.
    if ((f != 1 && f != 2) || v < 1 || v > n)
        return;
    const std::size_t free = f == 1 ? 2 : 1;
    IndexValues[static_cast<std::size_t>(f)] = IndexPrevValues[static_cast<std::size_t>(f)] = v;
    for (std::int32_t m = 1; m <= n; ++m) {
        const std::int32_t prev = m == 1 ? 1 : m - 1;
        IndexValues[free] = m;
        IndexPrevValues[free] = prev;
        for (std::int32_t k = 1; k <= Dimension; ++k) {
            const auto kk = static_cast<std::size_t>(k);
            X[kk] = f == 1 ? CurrentGrids.At(k, v, m) : CurrentGrids.At(k, m, v);
            XPrev[kk] = f == 1 ? CurrentGrids.At(k, v, prev) : CurrentGrids.At(k, prev, v);
        }
        DrawSegmentOnCanvases(canvasA, canvasB);
    }
}

int TParabolic2DSystem::NextSurfaceSegment(int& x1, int& y1, int& x2, int& y2) {
    const TNodeRange columns = NodesShown(*CurAxis[1], NodeCount);
    if (SurfaceColumn > columns.Last)
        return -1;
    const std::int32_t c = SurfaceColumn, prev = c == 1 ? c : c - 1;
    *CurAxis[1]->Value = c;
    *CurAxis[1]->PrevValue = prev;
    *CurAxis[2]->Value = *CurAxis[2]->PrevValue = SurfaceRow;
    // The first shown axis is "i" or "j": the grid is read the other way round for "j".
    const bool iFirst = CurAxis[1] == IndexAxes[1].get();
    for (std::int32_t k = 1; k <= Dimension; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        X[kk] = iFirst ? CurrentGrids.At(k, c, SurfaceRow) : CurrentGrids.At(k, SurfaceRow, c);
        XPrev[kk] = iFirst ? CurrentGrids.At(k, prev, SurfaceRow) : CurrentGrids.At(k, SurfaceRow, prev);
    }
    ++SurfaceColumn;
    return ClippedScreenSegment(*this, x1, y1, x2, y2);
}

namespace {

// The surface, one hidden-line curve per row from the front; only when the first two shown axes are the
// two index axes and no time axis is shown.
void DrawSurface(TParabolic2DSystem& s) {
    const bool indexes = s.IsIndexAxis(1) && s.IsIndexAxis(2) && s.CurAxis[1] != s.CurAxis[2] &&
                         s.CurAxis[1]->Value && s.CurAxis[2]->Value && s.CurAxis[1]->PrevValue &&
                         s.CurAxis[2]->PrevValue;
    if (!indexes || s.ShowsTime())
        return;
    InitHorizons(GraphSettings.PlotRect);
    const TNodeRange rows = NodesShown(*s.CurAxis[2], s.NodeCount);
    const TNodeRange columns = NodesShown(*s.CurAxis[1], s.NodeCount);
    auto next = [&s](int& x1, int& y1, int& x2, int& y2) { return s.NextSurfaceSegment(x1, y1, x2, y2); };
    for (s.SurfaceRow = rows.First; s.SurfaceRow <= rows.Last; ++s.SurfaceRow) {
        s.SurfaceColumn = columns.First;
        DrawHiddenLineCurve(next);
    }
}

} // namespace

std::int16_t TParabolic2DSystem::DrawSpatialPlot(Canvas* canvas1, Canvas* canvas2) {
    SetPens(canvas1, canvas2, GraphSettings.DrawColor);
    TimeFrame frame(PrevTime, Time);
    if (WindowDim == 2) {
        ProfileFrame(*this, canvas1, canvas2, [this](Canvas* c) { DrawCutProfile(nullptr, c); });
    } else if (WindowDim == 3) {
        PutAxesBackground(canvas1);
        PutAxesBackground(canvas2);
        DrawSurface(*this);
    }
    return 1;
}

std::int16_t TParabolic2DSystem::RedrawSpatialPlot(Canvas* canvas1, Canvas* canvas2) {
    if (WindowDim == 2) {
        ProfileFrame(*this, canvas1, canvas2, [this](Canvas* c) { DrawCutProfile(nullptr, c); });
    } else if (WindowDim == 3) {
        DrawSurface(*this);
    }
    return 1;
}

// ---- One dimension ----

void TParabolic1DSystem::DrawCurrentProfile(Canvas* canvasA, Canvas* canvasB) {
    for (std::int32_t m = 1; m <= NodeCount; ++m) {
        const std::int32_t prev = m == 1 ? 1 : m - 1;
        IndexValues[1] = m;
        IndexPrevValues[1] = prev;
        for (std::int32_t k = 1; k <= Dimension; ++k) {
            X[static_cast<std::size_t>(k)] = CurrentGrids.At(k, m);
            XPrev[static_cast<std::size_t>(k)] = CurrentGrids.At(k, prev);
        }
        DrawSegmentOnCanvases(canvasA, canvasB);
    }
}

int TParabolic1DSystem::NextProfileSegment(int& x1, int& y1, int& x2, int& y2) {
    const TNodeRange nodes = NodesShown(*IndexAxes[1], NodeCount);
    if (SurfaceColumn > nodes.Last)
        return -1;
    const std::int32_t c = SurfaceColumn, prev = c == 1 ? c : c - 1;
    IndexValues[1] = c;
    IndexPrevValues[1] = prev;
    for (std::int32_t k = 1; k <= Dimension; ++k) {
        X[static_cast<std::size_t>(k)] = CurrentGrids.At(k, c);
        XPrev[static_cast<std::size_t>(k)] = CurrentGrids.At(k, prev);
    }
    ++SurfaceColumn;
    return ClippedScreenSegment(*this, x1, y1, x2, y2);
}

std::int16_t TParabolic1DSystem::DrawSpatialPlot(Canvas* canvas1, Canvas* canvas2) {
    SetPens(canvas1, canvas2, GraphSettings.DrawColor);
    TimeFrame frame(PrevTime, Time);
    if (WindowDim == 2) {
        ProfileFrame(*this, canvas1, canvas2, [this](Canvas* c) { DrawCurrentProfile(nullptr, c); });
    } else if (WindowDim == 3) {
        // One more profile behind those drawn since the last DrawAxes: the horizon is not restarted.
        SurfaceColumn = NodesShown(*IndexAxes[1], NodeCount).First;
        auto next = [this](int& x1, int& y1, int& x2, int& y2) { return NextProfileSegment(x1, y1, x2, y2); };
        DrawHiddenLineCurve(next);
    }
    return 1;
}

std::int16_t TParabolic1DSystem::RedrawSpatialPlot(Canvas* canvas1, Canvas* canvas2) {
    // The waterfall is kept nowhere: with a time axis shown only the axes remain.
    for (int p = 1; p <= std::min(WindowDim, 3); ++p)
        if (dynamic_cast<const TTimeAxis*>(CurAxis[static_cast<std::size_t>(p)]))
            return 1;
    DrawAxes(true, canvas1, canvas2);
    DrawCurrentProfile(canvas1, canvas2);
    return 1;
}

} // namespace tv
