#include "systems/EscapeTimeRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    const std::size_t width = static_cast<std::size_t>(g_.Right - g_.Left);
    const int from = left - g_.Left - 1;
    const int to = right - g_.Left - 1;
    if (to <= from)
        return;
    const int r0 = top - g_.Top;
    const int r1 = bottom - g_.Top;
    // Most blocks are a few pixels wide: stores of eight and four bytes, not a library call a row.
    const std::size_t n = static_cast<std::size_t>(to - from);
    const std::uint64_t eight = 0x0101010101010101u * static_cast<std::uint8_t>(slot);
    for (int r = r0; r < r1; ++r) {
        const std::size_t at = static_cast<std::size_t>(r);
        std::uint8_t* p = coarse_.data() + at * width + static_cast<std::size_t>(from);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8)
            std::memcpy(p + i, &eight, 8);
        if (i + 4 <= n) {
            std::memcpy(p + i, &eight, 4);
            i += 4;
        }
        for (; i < n; ++i)
            p[i] = static_cast<std::uint8_t>(slot);
        pendingFrom_[at] = std::min(pendingFrom_[at], from);
        pendingTo_[at] = std::max(pendingTo_[at], to);
    }
    pendingTop_ = std::min(pendingTop_, r0);
    pendingBottom_ = std::max(pendingBottom_, r1);
}

void TEscapeTimeRenderer::PaintCoarse() {
    for (int r = pendingTop_; r < pendingBottom_; ++r)
        PaintCoarseRow(r);
    pendingTop_ = g_.Bottom - g_.Top;
    pendingBottom_ = 0;
}

// The columns between the pending blocks of a row hold what the canvases have already.
void TEscapeTimeRenderer::PaintCoarseRow(int r) {
    const std::size_t at = static_cast<std::size_t>(r);
    const int from = pendingFrom_[at];
    const int to = pendingTo_[at];
    if (from >= to)
        return;
    const std::size_t width = static_cast<std::size_t>(g_.Right - g_.Left);
    const std::span<const std::uint8_t> slots(coarse_.data() + at * width + static_cast<std::size_t>(from),
                                              static_cast<std::size_t>(to - from));
    for (Canvas* c : {canvas1_, canvas2_})
        if (c)
            c->SetPaletteRow(g_.Left + 1 + from, g_.Top + r, slots);
    DropCoarseRow(r);
}

void TEscapeTimeRenderer::DropCoarseRow(int r) {
    pendingFrom_[static_cast<std::size_t>(r)] = g_.Right - g_.Left;
    pendingTo_[static_cast<std::size_t>(r)] = 0;
}

void TEscapeTimeRenderer::PaintRow(int row, const std::int32_t* rowSlots, const long double* columnX,
                                   long double y, int count) {
    if (count <= 0)
        return;
    // A row painted over the whole of its pending coarse part needs that part no more; a shorter one
    // (the drawing ends in it) shows it beyond its last pixel.
    const int r = row - g_.Top;
    if (r >= pendingTop_ && r < pendingBottom_) {
        if (pendingTo_[static_cast<std::size_t>(r)] > count)
            PaintCoarseRow(r);
        else
            DropCoarseRow(r);
        if (r == pendingTop_)
            pendingTop_ = r + 1;
    }
    rowEntries_.resize(static_cast<std::size_t>(count));
    std::uint8_t* entries = rowEntries_.data();
    int k = 0;
#if defined(__SSE2__)
    // Sixteen slots at a time; they lie in 0..255, so the saturating packs keep them as they are.
    for (; k + 16 <= count; k += 16) {
        const auto* in = reinterpret_cast<const __m128i*>(rowSlots + k);
        const __m128i low = _mm_packs_epi32(_mm_loadu_si128(in), _mm_loadu_si128(in + 1));
        const __m128i high = _mm_packs_epi32(_mm_loadu_si128(in + 2), _mm_loadu_si128(in + 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(entries + k), _mm_packus_epi16(low, high));
    }
#endif
    for (; k < count; ++k)
        entries[k] = static_cast<std::uint8_t>(rowSlots[k]);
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
