// The course of chosen nodes in time: drawn step by step during a run, and rebuilt from the node blocks
// every stored run keeps.
#include "core/Saver.h"
#include "pde/NodeRange.h"
#include "pde/PDESys.h"
#include "platform/Extended.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

namespace tv {

// The base version draws nothing and returns 1, the value the overrides below return on each of
// their paths too.
std::int16_t TParabolicSystem::DrawTimePlotFromHistory(Canvas*, Canvas*) {
    return 1;
}

namespace {

bool InGrid(std::int32_t i, std::int32_t n) {
    return i >= 1 && i <= n;
}

// One stored run as the time plot reads it: the bounds of its two node blocks and the arithmetic that
// finds a value, every read checked against the record's size.
class TRunRecord {
public:
    // A record is a header, the initial grid, the bounds of the two blocks, then steps of equal
    // size. The object only points into `bytes`, which must outlive it, and any early return here
    // leaves valid_ false.
    TRunRecord(const unsigned char* bytes, std::int64_t size, std::int32_t dim, std::int32_t n, int rank)
        : bytes_(bytes), size_(size), dim_(dim), n_(n), rank_(rank) {
        // One extended value per component and node: dim 1 and n 60 give 60 values in one
        // dimension and 3600 in two. Widening before the product keeps n * n from overflowing 32
        // bits.
        const std::int64_t g =
            static_cast<std::int64_t>(dim) * (rank == 2 ? std::int64_t(n) * n : n) * ExtendedSize;
        // Two blocks, a lower and an upper bound per axis, four bytes each: 2 * 2 * 2 * 4 = 32 in
        // the plane, 2 * 1 * 2 * 4 = 16 on a line.
        const std::int64_t z = rank == 2 ? 32 : 16;
        grid_ = PDERecordHeader;
        steps_ = PDERecordHeader + g + z;
        if (size < steps_)
            return;
        std::int32_t v[8] = {};
        // Copied rather than read through a pointer cast, because the bounds need not be aligned
        // for 32-bit access inside the byte record.
        std::memcpy(v, bytes + PDERecordHeader + g, static_cast<std::size_t>(z));
        int at = 0;
        for (int b = 1; b <= 2; ++b)
            for (int a = 1; a <= rank; ++a) {
                // The bounds lie block by block and, within a block, axis by axis, the minimum
                // before the maximum.
                min_[b][a] = v[at++];
                max_[b][a] = v[at++];
            }
        for (int b = 1; b <= 2; ++b) {
            count_[b] = 0;
            // Node indexes count from 1, so a first minimum of 0 marks an unused block. Its count
            // of 0 keeps BlockOf and AxisInBlocks from matching it.
            if (min_[b][1] == 0)
                continue;
            std::int64_t c = 1;
            // Both ends belong to the range: i 3..5 and j 2..3 make 3 * 2 = 6 nodes. A reversed
            // range counts as empty instead of negative.
            for (int a = 1; a <= rank; ++a)
                c *= std::max<std::int64_t>(0, std::int64_t(max_[b][a]) - min_[b][a] + 1);
            count_[b] = c;
        }
        // Bounds that could not fit in the record make it unreadable rather than overflow the arithmetic.
        if (count_[1] > size / ExtendedSize || count_[2] > size / ExtendedSize)
            return;
        // A step holds its time, then every component of block 1, then of block 2. With dim 2 and
        // counts 6 and 0 that is 1 + 2 * 6 = 13 extended values.
        stepSize_ = (1 + std::int64_t(dim) * (count_[1] + count_[2])) * ExtendedSize;
        valid_ = true;
    }
    bool Valid() const { return valid_; }
    TColor Color() const {
        std::int32_t c = 0;
        std::memcpy(&c, bytes_, 4);
        return c;
    }
    long double StartTime() const { return GetExtended(bytes_ + 34 + MethodNameWidth); }
    // Steps wholly stored.
    std::int64_t Steps() const { return (size_ - steps_) / stepSize_; }
    // Steps count from 0 and s must stay below Steps(); the time is the first value of a step.
    long double TimeAt(std::int64_t s) const { return GetExtended(bytes_ + steps_ + s * stepSize_); }
    // The block (1, 2) holding node (i, j) (j = 1 in one dimension), 0 when neither does.
    int BlockOf(std::int32_t i, std::int32_t j) const {
        // Where the blocks overlap, block 1 answers first. Its copy of the node is then the one
        // Stored reads.
        for (int b = 1; b <= 2; ++b)
            if (count_[b] > 0 && i >= min_[b][1] && i <= max_[b][1] &&
                (rank_ == 1 || (j >= min_[b][2] && j <= max_[b][2])))
                return b;
        return 0;
    }
    // Whether index v lies in the range of an active block on axis a.
    bool AxisInBlocks(int a, std::int32_t v) const {
        // A weaker test than BlockOf: it looks at one axis only, so a node with this index may
        // still be missing from both blocks.
        for (int b = 1; b <= 2; ++b)
            if (count_[b] > 0 && v >= min_[b][a] && v <= max_[b][a])
                return true;
        return false;
    }
    long double Initial(std::int32_t k, std::int32_t i, std::int32_t j) const {
        // The initial grid covers all nodes, with j running fastest, then i, then the component.
        // For n = 60, node (3, 4) of component 2 is value (1 * 60 + 2) * 60 + 3 = 3723.
        const std::int64_t node = rank_ == 2 ? (std::int64_t(k - 1) * n_ + (i - 1)) * n_ + (j - 1)
                                             : std::int64_t(k - 1) * n_ + (i - 1);
        return GetExtended(bytes_ + grid_ + node * ExtendedSize);
    }
    long double Stored(std::int64_t s, int b, std::int32_t k, std::int32_t i, std::int32_t j) const {
        // Steps over the time that opens the step. Node (i, j) must lie in block b, as BlockOf
        // reports it, since the offsets below are relative to that block's minimums.
        std::int64_t at = steps_ + s * stepSize_ + ExtendedSize;
        if (b == 2)
            at += std::int64_t(dim_) * count_[1] * ExtendedSize;
        const std::int64_t w = rank_ == 2 ? std::int64_t(max_[b][2]) - min_[b][2] + 1 : 1;
        const std::int64_t jj = rank_ == 2 ? j - min_[b][2] : 0;
        // For a block with i 3..5 and j 2..3, w is 2, so node (4, 3) of component 1 is value (4 -
        // 3) * 2 + 1 = 3 of the block.
        const std::int64_t node = std::int64_t(k - 1) * count_[b] + (i - min_[b][1]) * w + jj;
        return GetExtended(bytes_ + at + node * ExtendedSize);
    }

private:
    const unsigned char* bytes_;
    std::int64_t size_;
    std::int32_t dim_, n_;
    int rank_;
    // stepSize_ starts above zero so that the division in Steps is defined even for a record that
    // was rejected.
    std::int64_t grid_ = 0, steps_ = 0, stepSize_ = ExtendedSize;
    // Slot 0 stays unused, so blocks and axes keep their numbering from 1.
    std::int32_t min_[3][3] = {}, max_[3][3] = {};
    std::int64_t count_[3] = {};
    bool valid_ = false;
};

// What a rebuilt plot draws: one node, or the nodes of the free axis at the fixed index.
struct TPlottedNodes {
    bool One = false;
    int Free = 1;               // the running index axis (many nodes)
    // When many nodes are drawn in the plane, slot 0 carries the number of the fixed axis, and the
    // slot of that number carries its index.
    std::int32_t Fixed[3] = {}; // the node's indexes; the fixed axis's index (many nodes)
    // The default 1..0 is an empty range and draws nothing until a caller fills it in.
    std::int32_t First = 1, Last = 0;
};

// Draws the stored runs of the plotted nodes; `node(n)` gives (i, j) of plotted node n.
template <class Node>
void DrawRuns(TParabolicSystem& s, const TPlottedNodes& p, Canvas* c1, Canvas* c2, Node&& node,
              bool (*skip)(const TRunRecord&, const TPlottedNodes&)) {
    if (!DrawingSaver)
        return;
    TSaver& saver = *DrawingSaver;
    for (std::int32_t r = 0; r < saver.Count(); ++r) {
        const TRunRecord run(saver.StreamMemory(r), saver.StreamSize(r), s.Dimension, s.NodeCount, s.Rank());
        // An unreadable record is passed over alone; the runs after it are still drawn.
        if (!run.Valid())
            continue;
        for (Canvas* c : {c1, c2})
            if (c)
                c->SetPenColor(run.Color());
        // The first segment of a run starts at its own start time, not at the last time of the run
        // drawn before it.
        s.PrevTime = run.StartTime();
        // Drops a run that cannot contain the plotted nodes before its steps are walked.
        if (skip(run, p))
            continue;
        const std::int64_t steps = run.Steps();
        for (std::int64_t st = 0; st < steps; ++st) {
            s.Time = run.TimeAt(st);
            for (std::int32_t n = p.First; n <= p.Last; ++n) {
                const auto [i, j] = node(n);
                const int b = run.BlockOf(i, j);
                // Only this node is left out; others in the range may still be stored in this run.
                if (b == 0)
                    continue;
                // For a single node the caller has set the index values already, and n is then
                // just a counter, not a node index.
                if (!p.One) {
                    s.IndexValues[static_cast<std::size_t>(p.Free)] = n;
                    // The node stays the same between two steps, so its previous index equals its
                    // current one.
                    s.IndexPrevValues[static_cast<std::size_t>(p.Free)] = n;
                }
                for (std::int32_t k = 1; k <= s.Dimension; ++k) {
                    const auto kk = static_cast<std::size_t>(k);
                    s.X[kk] = run.Stored(st, b, k, i, j);
                    // Step 0 has no stored step before it, so its segment starts from the initial
                    // grid. With a start time of 0 and steps at 0.1 and 0.2, the segments cover 0
                    // to 0.1 and 0.1 to 0.2.
                    s.XPrev[kk] = st == 0 ? run.Initial(k, i, j) : run.Stored(st - 1, b, k, i, j);
                }
                s.DrawSegmentOnCanvases(c1, c2);
            }
            // Moved on only after the whole node loop, because the segments of all nodes in a step
            // share the same previous time.
            s.PrevTime = s.Time;
        }
    }
}

// For plots without a fixed index: no single test rules out a run, and BlockOf still filters node
// by node.
bool SkipNone(const TRunRecord&, const TPlottedNodes&) {
    return false;
}

} // namespace

// ---- Two dimensions ----

std::int16_t TParabolic2DSystem::DrawTimePlotStep(Canvas* canvas1, Canvas* canvas2) {
    const std::int32_t f = FixedIndex[1], v = FixedIndexValue[1], n = NodeCount;
    // The nodes are named through an index axis; a fixed index naming none draws nothing.
    if ((f != 1 && f != 2) || !InGrid(v, n))
        return 1;
    const std::size_t fa = static_cast<std::size_t>(f), other = f == 1 ? 2 : 1;
    const auto draw = [&](std::int32_t i, std::int32_t j) {
        for (std::int32_t k = 1; k <= Dimension; ++k) {
            X[static_cast<std::size_t>(k)] = CurrentGrids.At(k, i, j);
            // The segment runs from the NextGrids value to the CurrentGrids value, so NextGrids
            // must still hold the earlier state when this is called.
            XPrev[static_cast<std::size_t>(k)] = NextGrids.At(k, i, j);
        }
        DrawSegmentOnCanvases(canvas1, canvas2);
    };
    // Two fixed indexes name a single node: v on axis f and w on the other one.
    if (FixedIndexCount == 2) {
        const std::int32_t w = FixedIndexValue[2];
        if (!InGrid(w, n))
            return 1;
        IndexValues[fa] = IndexPrevValues[fa] = v;
        IndexValues[other] = IndexPrevValues[other] = w;
        // Reading the indexes back puts them in (i, j) order whichever axis was fixed first: f =
        // 2, v = 7, w = 3 draws node (3, 7).
        draw(static_cast<std::int32_t>(IndexValues[1]), static_cast<std::int32_t>(IndexValues[2]));
        return 1;
    }
    IndexValues[fa] = IndexPrevValues[fa] = v;
    const auto [first, last] = NodesShown(*IndexAxes[other], n);
    for (std::int32_t m = first; m <= last; ++m) {
        IndexValues[other] = IndexPrevValues[other] = m;
        // The fixed index keeps its place in the pair: v = 7 draws (7, m) for f = 1 and (m, 7) for
        // f = 2.
        draw(f == 1 ? v : m, f == 1 ? m : v);
    }
    return 1;
}

std::int16_t TParabolic2DSystem::DrawTimePlotFromHistory(Canvas* canvas1, Canvas* canvas2) {
    const std::int32_t f = FixedIndex[1], v = FixedIndexValue[1], n = NodeCount;
    if ((f != 1 && f != 2) || !InGrid(v, n))
        return 1;
    const int other = f == 1 ? 2 : 1;
    TPlottedNodes p;
    if (FixedIndexCount == 2) {
        const std::int32_t w = FixedIndexValue[2];
        if (!InGrid(w, n))
            return 1;
        p.One = true;
        p.Fixed[f] = v;
        p.Fixed[other] = w;
        p.First = p.Last = 1;
        // Set once here, since DrawRuns leaves the index values alone when One is set.
        IndexValues[1] = IndexPrevValues[1] = p.Fixed[1];
        IndexValues[2] = IndexPrevValues[2] = p.Fixed[2];
        DrawRuns(
            *this, p, canvas1, canvas2,
            [&p](std::int32_t) {
                return std::pair{p.Fixed[1], p.Fixed[2]};
            },
            [](const TRunRecord& run, const TPlottedNodes& q) {
                // Without the node in either block the run has nothing to draw.
                return run.BlockOf(q.Fixed[1], q.Fixed[2]) == 0;
            });
        return 1;
    }
    p.Free = other;
    p.Fixed[f] = v;
    p.Fixed[0] = f;
    const TNodeRange shown = NodesShown(*IndexAxes[static_cast<std::size_t>(other)], n);
    p.First = shown.First;
    p.Last = shown.Last;
    IndexValues[static_cast<std::size_t>(f)] = IndexPrevValues[static_cast<std::size_t>(f)] = v;
    DrawRuns(
        *this, p, canvas1, canvas2,
        [f, v](std::int32_t m) {
            return f == 1 ? std::pair{v, m} : std::pair{m, v};
        },
        [](const TRunRecord& run, const TPlottedNodes& q) {
            // The test is passed as a plain function pointer and cannot capture f and v, so it
            // takes them from q: Fixed[0] = 2 and Fixed[2] = 7 ask AxisInBlocks(2, 7).
            return !run.AxisInBlocks(q.Fixed[0], q.Fixed[q.Fixed[0]]);
        });
    return 1;
}

// ---- One dimension ----

std::int16_t TParabolic1DSystem::DrawTimePlotStep(Canvas* canvas1, Canvas* canvas2) {
    const auto draw = [&](std::int32_t i) {
        IndexValues[1] = IndexPrevValues[1] = i;
        for (std::int32_t k = 1; k <= Dimension; ++k) {
            X[static_cast<std::size_t>(k)] = CurrentGrids.At(k, i);
            XPrev[static_cast<std::size_t>(k)] = NextGrids.At(k, i);
        }
        DrawSegmentOnCanvases(canvas1, canvas2);
    };
    if (FixedIndexCount == 1) {
        // A fixed field that names another axis, or an index outside the grid, draws nothing.
        if (FixedIndex[1] == 1 && InGrid(FixedIndexValue[1], NodeCount))
            draw(FixedIndexValue[1]);
        return 1;
    }
    const auto [first, last] = NodesShown(*IndexAxes[1], NodeCount);
    for (std::int32_t m = first; m <= last; ++m)
        draw(m);
    return 1;
}

std::int16_t TParabolic1DSystem::DrawTimePlotFromHistory(Canvas* canvas1, Canvas* canvas2) {
    TPlottedNodes p;
    if (FixedIndexCount == 1) {
        // The stored node is the fixed value, whichever axis the field names.
        const std::int32_t v = FixedIndexValue[1];
        if (!InGrid(v, NodeCount))
            return 1;
        p.One = true;
        p.Fixed[1] = v;
        p.First = p.Last = 1;
        IndexValues[1] = IndexPrevValues[1] = v;
        DrawRuns(
            *this, p, canvas1, canvas2,
            [v](std::int32_t) {
                // The second index is a filler: with rank 1, BlockOf, Initial and Stored ignore j.
                return std::pair{v, std::int32_t{1}};
            },
            [](const TRunRecord& run, const TPlottedNodes& q) { return run.BlockOf(q.Fixed[1], 1) == 0; });
        return 1;
    }
    p.Free = 1;
    const TNodeRange shown = NodesShown(*IndexAxes[1], NodeCount);
    p.First = shown.First;
    p.Last = shown.Last;
    DrawRuns(
        *this, p, canvas1, canvas2,
        [](std::int32_t m) {
            return std::pair{m, std::int32_t{1}};
        },
        SkipNone);
    return 1;
}

} // namespace tv
