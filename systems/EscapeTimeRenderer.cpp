#include "systems/EscapeTimeRenderer.h"

#include <cmath>
#include <span>

#include "core/ColorCycler.h"
#include "core/GraphSettings.h"
#include "core/System.h"

namespace tv {

std::vector<std::int32_t> CoarseBlockSizes(std::int32_t width) {
    std::vector<std::int32_t> sizes;
    if (width <= 0)
        return sizes;
    for (std::int64_t b = Round(static_cast<long double>(width) / 10); b > 2;
         b = Round(static_cast<long double>(b) / 2))
        sizes.push_back(static_cast<std::int32_t>(b));
    return sizes;
}

TEscapeTimeRenderer::TEscapeTimeRenderer(TSystem& system, Canvas* canvas1, Canvas* canvas2)
    : system_(system), canvas1_(canvas1), canvas2_(canvas2) {
    if (canvas1_)
        brush1_ = canvas1_->BrushColor();
    if (canvas2_)
        brush2_ = canvas2_->BrushColor();
}

// The canvases get their brushes back: the blocks leave a palette colour in them.
TEscapeTimeRenderer::~TEscapeTimeRenderer() {
    if (canvas1_)
        canvas1_->SetBrushColor(brush1_);
    if (canvas2_)
        canvas2_->SetBrushColor(brush2_);
}

bool TEscapeTimeRenderer::Begin() {
    const TRect& plot = GraphSettings.PlotRect;
    g_.Left = plot.Left;
    g_.Top = plot.Top;
    g_.Right = plot.Right;
    g_.Bottom = plot.Bottom;
    // Nothing to compute on a plot without pixels (and no pixel size to divide by).
    if (g_.Right <= g_.Left || g_.Bottom <= g_.Top)
        return false;
    axis1_ = &system_.PlottedAxis(1);
    axis2_ = &system_.PlottedAxis(2);
    const long double w = g_.Right - g_.Left;
    const long double h = g_.Bottom - g_.Top;
    g_.Dx = std::abs((axis1_->Max - axis1_->Min) / w);
    g_.Dy = std::abs((axis2_->Max - axis2_->Min) / h);
    g_.Min1 = axis1_->Min;
    g_.Max2 = axis2_->Max;
    loop_ = TDrawingLoop();
    RealizePalette();
    // Faults of the set-up (a range too wide for a pixel size) are the picture's own.
    CheckFpFaults();
    return true;
}

void TEscapeTimeRenderer::RealizePalette() {
    if (ColorCycler)
        ColorCycler->RealizeInto(canvas1_);
}

// Only an event pass can take the palette away or leave faults behind that are not ours; the palette is
// realised again after each, so every point and block is painted with the cycler's palette in force.
void TEscapeTimeRenderer::AfterEvents() {
    ClearFpFaults();
    RealizePalette();
}

void TEscapeTimeRenderer::AddBlock(int left, int right, int top, int bottom, int slot) {
    blocksTop_ = top;
    blocksBottom_ = bottom;
    blockRuns_.push_back({left, right, PaletteIndexColor(slot)});
}

void TEscapeTimeRenderer::PaintBlocks() {
    if (blockRuns_.empty())
        return;
    for (Canvas* c : {canvas1_, canvas2_})
        if (c)
            c->FillRuns(blocksTop_, blocksBottom_, blockRuns_);
    blockRuns_.clear();
}

void TEscapeTimeRenderer::PaintRow(int row, const std::int32_t* rowSlots, const long double* columnX,
                                   long double y, int count) {
    if (count <= 0)
        return;
    rowEntries_.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        rowEntries_[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(rowSlots[k]);
    const std::span<const std::uint8_t> slots(rowEntries_);
    for (Canvas* c : {canvas1_, canvas2_})
        if (c)
            c->SetPaletteRow(g_.Left + 1, row, slots);
    if (axis1_->Value)
        *axis1_->Value = columnX[count - 1];
    if (axis2_->Value)
        *axis2_->Value = y;
}

void TEscapeTimeRenderer::Fault() {
    CheckFpFaults();
    throw EInvalidOp();
}

void TEscapeTimeRenderer::CoarsePassDone(int pass, std::int32_t passes) {
    if (passes > 0)
        DrawProgressGauge->SetProgress(static_cast<std::int32_t>(std::int64_t{pass} * 50 / passes));
}

void TEscapeTimeRenderer::RowDone(int row) {
    DrawProgressGauge->SetProgress(
        static_cast<std::int32_t>(std::int64_t{row} * 50 / (g_.Bottom - g_.Top) + 50));
}

long double TEscapeTimeRenderer::ColumnX(int x) const {
    return (static_cast<long double>(x) - GraphSettings.PlotRect.Left) * system_.InvScale[1] + axis1_->Min;
}

long double TEscapeTimeRenderer::RowY(int y) const {
    return axis2_->Max - (static_cast<long double>(y) - GraphSettings.PlotRect.Top) * system_.InvScale[2];
}

} // namespace tv
