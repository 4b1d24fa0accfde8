// The axes of the PDE pictures: the colour plane's frame, or the common axes kept as the background of
// the spatial and time plots; every painting restarts the floating horizon.
#include "core/GraphSettings.h"
#include "pde/Horizon.h"
#include "pde/PDESys.h"
#include "pde/PictureCopy.h"

namespace tv {

void TParabolicSystem::KeepAxesBackground(Canvas* canvas2) {
    const int w = GraphSettings.PictureWidth, h = GraphSettings.PictureHeight;
    if (!AxesBackground)
        AxesBackground = std::make_unique<ImageCanvas>();
    if (ImageCanvas* source = ImageBehind(canvas2); source && source->Width() == w && source->Height() == h)
        AxesBackground->CopyFrom(*source);
    else if (AxesBackground->Width() != w || AxesBackground->Height() != h)
        AxesBackground->Resize(w, h);
}

void TParabolicSystem::PutAxesBackground(Canvas* canvas) {
    CopyPicture(canvas, AxesBackground.get());
}

namespace {

// Pens back to their colour, and labels opaque again, whatever the frame does.
class FrameStateKeeper {
public:
    FrameStateKeeper(Canvas* c1, Canvas* c2, bool restoreOpaque)
        : c1_(c1), c2_(c2), restoreOpaque_(restoreOpaque), pen_(c1   ? c1->PenColor()
                                                                : c2 ? c2->PenColor()
                                                                     : GraphSettings.DrawColor) {}
    ~FrameStateKeeper() {
        for (Canvas* c : {c1_, c2_})
            if (c) {
                if (restoreOpaque_)
                    c->SetTransparentText(false);
                c->SetPenColor(pen_);
            }
    }
    FrameStateKeeper(const FrameStateKeeper&) = delete;
    FrameStateKeeper& operator=(const FrameStateKeeper&) = delete;

private:
    Canvas* c1_;
    Canvas* c2_;
    bool restoreOpaque_;
    TColor pen_;
};

} // namespace

std::int16_t TParabolic2DSystem::DrawAxes(bool erase, Canvas* canvas1, Canvas* canvas2) {
    DrawCanvas1 = canvas1;
    DrawCanvas2 = canvas2;
    InitHorizons(GraphSettings.PlotRect);
    if (DrawRegime != 0) {
        const std::int16_t r = TSystem::DrawAxes(erase, canvas1, canvas2);
        KeepAxesBackground(canvas2);
        return r;
    }
    const int w = GraphSettings.PictureWidth, h = GraphSettings.PictureHeight;
    FrameStateKeeper keep(canvas1, canvas2, !erase);
    for (Canvas* c : {canvas1, canvas2}) {
        if (!c)
            continue;
        c->SetBrushColor(GraphSettings.BackColor);
        FontSpec font = c->Font();
        font.Color = GraphSettings.AxesColor;
        c->SetFont(font);
        if (erase)
            c->FillRect({0, 0, w + 1, h + 1});
        c->SetPenColor(GraphSettings.AxesColor);
        // Labels over an existing picture leave the cells around them visible.
        if (!erase)
            c->SetTransparentText(true);
    }
    GraphSettings.PlotRect = {0, 0, w - 1, h - 1};
    if (WindowDim == 2 && CurAxis[1] && CurAxis[2]) {
        int l = 0, b = 0;
        for (Canvas* c : {canvas1, canvas2})
            if (c)
                DrawColorPlaneFrame(*CurAxis[1], *CurAxis[2], *c, l, b, 0, w - 1, h);
        if (canvas1 || canvas2) {
            GraphSettings.PlotRect = {l, 0, w - 1, b};
            SetScale();
        }
    }
    return 1;
}

std::int16_t TParabolic1DSystem::DrawAxes(bool erase, Canvas* canvas1, Canvas* canvas2) {
    DrawCanvas1 = canvas1;
    DrawCanvas2 = canvas2;
    const std::int16_t r = TSystem::DrawAxes(erase, canvas1, canvas2);
    // After the painter, which may narrow the plot rectangle.
    InitHorizons(GraphSettings.PlotRect);
    KeepAxesBackground(canvas2);
    return r;
}

} // namespace tv
