// The coarse-to-fine renderer of escape-time pictures. A coarse stage computes one point per block and
// fills the block, the blocks starting at a tenth of the plot's width and halving while they are wider
// than two pixels, so a complete rough picture stands after every pass; a fine stage then computes every
// pixel once. Colours are palette-relative, so colour cycling recolours the picture without computing it
// again. The first half of the progress scale belongs to the coarse passes, the second half to the rows
// of the fine stage.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/DrawingLoop.h"
#include "core/Globals.h"
#include "core/ProgressGauge.h"
#include "core/TvConsts.h"
#include "platform/Canvas.h"
#include "platform/Errors.h"
#include "platform/FpGuard.h"
#include "platform/NumText.h"
#include "platform/Pump.h"

namespace tv {

class TSystem;
class TAxis;

// The palette entry of an escape index: 0 (inside, black) stays 0 and 1..255 are themselves. Later
// escapes, possible with more than 256 steps, wrap into 1..255, so they stay inside the palette and
// never take the colour of the inside.
constexpr int PaletteSlot(std::int32_t index) {
    return index <= 0 ? 0 : index <= 255 ? index : (index - 1) % 255 + 1;
}

// The escape index of an orbit that turned into not a number: the picture has no colour for it.
inline constexpr std::int32_t NoIndex = -1;

// The block sizes of the coarse passes of a plot `width` pixels wide: Round(width / 10), then halved
// (halves to even) while above 2 pixels. Empty for a plot of at most 25 pixels.
std::vector<std::int32_t> CoarseBlockSizes(std::int32_t width);

// Paints one picture for one system. IndexOf(x, y, coarse) gives the escape index of the point (x, y) of
// the plane, 0 for a point that does not escape, NoIndex for an orbit that is not a number; `coarse`
// tells the stage it is asked from. An IndexOf(x, y) without the stage gives the same index in both
// stages, so the fine stage takes the index of a pixel whose point a coarse pass sampled from there.
class TEscapeTimeRenderer {
public:
    TEscapeTimeRenderer(TSystem& system, Canvas* canvas1, Canvas* canvas2);
    ~TEscapeTimeRenderer();
    TEscapeTimeRenderer(const TEscapeTimeRenderer&) = delete;
    TEscapeTimeRenderer& operator=(const TEscapeTimeRenderer&) = delete;

    // Computes and paints the picture over the plot rectangle of the graph settings. A plot without
    // width or height paints nothing. Esc raises EStopDrawing; an arithmetic fault of the map raises
    // its EMathError (EInvalidOp for an orbit that is not a number without a fault of its own); in both
    // cases the picture stays as far as it was painted, the faulty point unpainted. The system's point
    // is left at the last pixel painted.
    template <class IndexOf> void Render(IndexOf&& indexOf);

private:
    struct Geometry {
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
        long double Dx = 0, Dy = 0; // world units per pixel of the coarse samples
        long double Min1 = 0, Max2 = 0;
    };
    // False when the plot has no width or height.
    bool Begin();
    void RealizePalette();
    // The coarse passes paint into coarse_, a palette slot for each pixel of the plot; the canvases get
    // it only right before an event pass (the only time the window can show them) and when the drawing
    // ends or stops, and then only the rows the fine stage has not painted over. What an event pass or
    // the end finds on the canvases is what painting every block at once would have left there, but a
    // pixel is written to the canvases once, not once a pass.
    void AddBlock(int left, int right, int top, int bottom, int slot);
    // Puts every pending part of the coarse picture on the canvases.
    void PaintCoarse();
    // Puts the pending part of plot row `r` (0 = top) on the canvases.
    void PaintCoarseRow(int r);
    // Row r has no pending part any more (painted, or painted over).
    void DropCoarseRow(int r);
    void CoarsePassDone(int pass, std::int32_t passes);
    void RowDone(int row);
    // Pending window messages, the stop request, and what an event pass may have changed.
    void AfterPoint() {
        if (loop_.PumpEvents())
            AfterEvents();
        TDrawingLoop::TestStop();
    }
    void AfterEvents();
    // The error of a point that raised a fault or is not a number: the fault in the flags, else
    // EInvalidOp.
    [[noreturn]] static void Fault();
    // Paints the first `count` pixels of plot row `row` (palette slots) on both canvases, a row at a
    // time, and leaves the system's point at the last of them (world x of each pixel in columnX, world y).
    void PaintRow(int row, const std::int32_t* rowSlots, const long double* columnX, long double y,
                  int count);
    // A fine row: the world x of each pixel, the row's world y, the coarse samples of the row with the
    // sample column of each pixel (null for none), and the slots computed.
    struct FineRow {
        const long double* ColumnX;
        long double Y;
        const std::int32_t* Samples;
        const std::int32_t* SampleColumn;
        std::int32_t* Slots;
    };
    enum class RowStop { End, Events, Esc, NoNumber };
    // The steps of a fine row's orbits between two pump calls, an escape index counting as the steps its
    // orbit took: pixels that escape in a few steps share a call, and a pixel whose orbit took this many
    // steps, or whose index tells nothing of them (0: it did not escape), has a call of its own. Events
    // wait for a few hundred nanoseconds of work more at most, while a call costs about what a step does.
    static constexpr std::int32_t FineStepsPerLook = 128;
    // The pixels of a fine row from `done` on, with a look at the stop flag after each one computed and a
    // pump call after every FineStepsPerLook steps of their orbits, until the row ends, an event pass was
    // made, Esc was pressed or an orbit turned into not a number (that pixel not done). `done` follows
    // every pixel, for an exception that leaves in the middle. A function of its own, so that its few
    // values stay in registers around the orbit.
    template <class IndexOf>
    [[gnu::noinline]] static RowStop ComputeRow(IndexOf& indexOf, const FineRow& row, int width, int& done,
                                                TDrawingLoop& loop);
    // Whether two numbers are the same to the last bit (and sign).
    static bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }
    // Whether a computation raised a fault since the flags were last cleared.
    static bool FaultsRaised() { return RaisedFpFaults() != 0; }

    // The world point of pixel column x or row y, exactly as ScreenToPoint computes it.
    long double ColumnX(int x) const;
    long double RowY(int y) const;

    TSystem& system_;
    TAxis* axis1_ = nullptr;
    TAxis* axis2_ = nullptr;
    Canvas* canvas1_;
    Canvas* canvas2_;
    TColor brush1_ = clWhite;
    TColor brush2_ = clWhite;
    Geometry g_;
    std::vector<std::uint8_t> coarse_;
    // For each plot row, its columns [from, to) whose coarse pixels the canvases do not have yet; the
    // rows with such columns lie in [pendingTop_, pendingBottom_).
    std::vector<std::int32_t> pendingFrom_, pendingTo_;
    int pendingTop_ = 0, pendingBottom_ = 0;
    std::vector<std::uint8_t> rowEntries_; // PaintRow's slots as palette entries
    TDrawingLoop loop_;
    FpGuard guard_;
};

template <class IndexOf> void TEscapeTimeRenderer::Render(IndexOf&& indexOfPoint) {
    // Whether a coarse sample's index is the index of its pixel in the fine stage.
    constexpr bool sameInBothStages = std::is_invocable_v<IndexOf&, long double, long double>;
    const auto indexOf = [&](long double x, long double y, [[maybe_unused]] bool coarse) -> std::int32_t {
        if constexpr (sameInBothStages)
            return indexOfPoint(x, y);
        else
            return indexOfPoint(x, y, coarse);
    };
    if (!Begin())
        return;
    const PaintBeforeEventPasses painter([this] { PaintCoarse(); });
    const Geometry g = g_;
    const int width = g.Right - g.Left;
    const int height = g.Bottom - g.Top;

    // Coarse stage: one sample per block at the block's top-left corner; the block lies to its right.
    const std::vector<std::int32_t> sizes = CoarseBlockSizes(width);
    const std::int32_t passes =
        sizes.empty() ? 0
                      : static_cast<std::int32_t>(Trunc(std::log2(static_cast<long double>(sizes.front()))));
    // The indexes of the previous pass. When the blocks halve exactly, every block lies inside a block of
    // the previous pass: a block whose sample is that block's sample has its index already, and a block
    // of the same index as the one it lies in is that colour already and needs no painting.
    std::vector<std::int32_t> previous, current;
    int previousSize = 0, previousColumns = 0;
    pendingTop_ = height;
    pendingBottom_ = 0;
    if (!sizes.empty()) {
        coarse_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        pendingFrom_.assign(static_cast<std::size_t>(height), width);
        pendingTo_.assign(static_cast<std::size_t>(height), 0);
    }
    // On every way out the rows the fine stage has not painted keep the coarse picture: the blocks before
    // the one that ended the drawing stand, as they would painted one by one.
    try {
        for (std::size_t pass = 0; pass < sizes.size(); ++pass) {
            const int b = sizes[pass];
            const bool nested = previousSize == 2 * b;
            const int columns = width / b + 1;
            current.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(height / b + 1), 0);
            for (int py = g.Top, j = 0; py <= g.Bottom; py += b, ++j) {
                const int y1 = py + b > g.Bottom ? g.Bottom : py + b;
                const long double y = g.Max2 - static_cast<long double>(py - g.Top) * g.Dy;
                for (int px = g.Left, i = 0; px <= g.Right; px += b, ++i) {
                    std::int32_t slot = 0;
                    std::int32_t covering = -1;
                    if (nested) {
                        covering = previous[static_cast<std::size_t>(j / 2) *
                                                static_cast<std::size_t>(previousColumns) +
                                            static_cast<std::size_t>(i / 2)];
                    }
                    if (nested && i % 2 == 0 && j % 2 == 0) {
                        slot = covering;
                    } else {
                        const long double x = g.Min1 + static_cast<long double>(px - g.Left) * g.Dx;
                        const std::int32_t index = indexOf(x, y, true);
                        FpKeep(index);
                        if (index == NoIndex || FaultsRaised())
                            Fault();
                        slot = PaletteSlot(index);
                        if (slot != covering)
                            AddBlock(px + 1, px + b > g.Right ? g.Right : px + 1 + b, py, y1, slot);
                    }
                    current[static_cast<std::size_t>(j) * static_cast<std::size_t>(columns) +
                            static_cast<std::size_t>(i)] = slot;
                    AfterPoint();
                }
            }
            previous.swap(current);
            previousSize = b;
            previousColumns = columns;
            CoarsePassDone(static_cast<int>(pass) + 1, passes);
        }

        // Fine stage: every pixel of the plot, row by row. A row is computed into a buffer and then painted
        // in one call per canvas; the fault flags are read once per row (and after every event pass), and
        // only when they are set is the row computed again pixel by pixel to find the culprit.
        std::vector<long double> columnX(static_cast<std::size_t>(width));
        for (int k = 0; k < width; ++k)
            columnX[static_cast<std::size_t>(k)] = ColumnX(g.Left + 1 + k);
        // 32 bits a slot here, bytes only for the canvases (PaintRow): with byte stores beside it, the
        // compiler kept the numbers of some maps' escape loops in the x87 registers less well.
        std::vector<std::int32_t> rowSlots(static_cast<std::size_t>(width));
        // The pixels whose point the last coarse pass sampled, bit for bit: their column in the samples (-1
        // for none) and, for each row, its row of samples (null for none). Only when the index does not
        // depend on the stage; a sample is free of faults, or the coarse stage would have stopped at it.
        std::vector<std::int32_t> sampleColumn;
        const auto sampleRow = [&](int row) -> const std::int32_t* {
            if (sampleColumn.empty() || (row - g.Top) % previousSize != 0 ||
                !SameBits(RowY(row), g.Max2 - static_cast<long double>(row - g.Top) * g.Dy))
                return nullptr;
            return previous.data() + static_cast<std::size_t>((row - g.Top) / previousSize) *
                                         static_cast<std::size_t>(previousColumns);
        };
        if (sameInBothStages && previousSize > 0) {
            sampleColumn.assign(static_cast<std::size_t>(width), -1);
            bool any = false;
            for (int k = 0; k < width; ++k) {
                const int px = g.Left + 1 + k;
                if ((px - g.Left) % previousSize == 0 &&
                    SameBits(columnX[static_cast<std::size_t>(k)],
                             g.Min1 + static_cast<long double>(px - g.Left) * g.Dx)) {
                    sampleColumn[static_cast<std::size_t>(k)] = (px - g.Left) / previousSize;
                    any = true;
                }
            }
            if (!any)
                sampleColumn.clear();
        }
        // The end of the fault-free part of pixels [from, to) of the row: `to` when they raised nothing (the
        // flags are clear then), else the first pixel that raises, with its fault left in the flags.
        const auto verifiedEnd = [&](long double y, int from, int to) {
            if (!FaultsRaised())
                return to;
            ClearFpFaults();
            for (int k = from; k < to; ++k) {
                // Kept, or the compiler would drop a computation whose only trace is in the flags.
                FpKeep(indexOf(columnX[static_cast<std::size_t>(k)], y, false));
                if (FaultsRaised())
                    return k;
            }
            return to; // they were not ours: an event handler left them
        };
        for (int row = g.Top; row < g.Bottom; ++row) {
            const long double y = RowY(row);
            const std::int32_t* samples = sampleRow(row);
            int verified = 0;      // pixels known to be free of faults
            int done = 0;          // pixels computed
            bool noNumber = false; // pixel `done` has no index
            try {
                const FineRow fine{columnX.data(), y, samples, samples ? sampleColumn.data() : nullptr,
                                   rowSlots.data()};
                for (;;) {
                    const RowStop stop = ComputeRow(indexOf, fine, width, done, loop_);
                    if (stop == RowStop::NoNumber)
                        noNumber = true;
                    if (stop != RowStop::Events)
                        break;
                    // The flags now mix this row's faults with what the event handlers left.
                    verified = verifiedEnd(y, verified, done);
                    if (verified < done)
                        break;
                    AfterEvents();
                    if (StopDrawingFlag) [[unlikely]]
                        break;
                }
                if (verified < done || noNumber)
                    verified = verifiedEnd(y, verified, done);
            } catch (...) {
                // The picture keeps what was computed before; an earlier fault of the row goes first.
                const int end = verifiedEnd(y, verified, done);
                PaintRow(row, rowSlots.data(), columnX.data(), y, end);
                if (end < done)
                    CheckFpFaults();
                throw;
            }
            PaintRow(row, rowSlots.data(), columnX.data(), y, verified);
            if (verified < done)
                CheckFpFaults();
            if (noNumber) {
                // The flags are clear: what the orbit raised on its way to not a number tells its error.
                FpKeep(indexOf(columnX[static_cast<std::size_t>(done)], y, false));
                Fault();
            }
            TDrawingLoop::TestStop();
            RowDone(row - g.Top + 1);
        }
    } catch (...) {
        PaintCoarse();
        throw;
    }
}

template <class IndexOf>
TEscapeTimeRenderer::RowStop TEscapeTimeRenderer::ComputeRow(IndexOf& indexOf, const FineRow& row, int width,
                                                             int& done, TDrawingLoop& loop) {
    const long double y = row.Y;
    std::int32_t steps = 0; // of the orbits computed since the last pump call
    for (int k = done; k < width; ++k) {
        const std::size_t at = static_cast<std::size_t>(k);
        if (row.Samples && row.SampleColumn[at] >= 0) {
            row.Slots[at] = row.Samples[static_cast<std::size_t>(row.SampleColumn[at])];
            done = k + 1;
            continue;
        }
        const std::int32_t index = indexOf(row.ColumnX[at], y, false);
        if (index == NoIndex) [[unlikely]]
            return RowStop::NoNumber;
        row.Slots[at] = PaletteSlot(index);
        done = k + 1;
        steps += index > 0 && index < FineStepsPerLook ? index : FineStepsPerLook;
        if (steps >= FineStepsPerLook) [[unlikely]] {
            steps = 0;
            if (loop.PumpEvents()) [[unlikely]]
                return RowStop::Events;
        }
        if (StopDrawingFlag) [[unlikely]]
            return RowStop::Esc;
    }
    return RowStop::End;
}

} // namespace tv
