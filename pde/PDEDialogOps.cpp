// The three dialog operations of the parabolic systems: what each hands to its dialog and how the
// results are applied.
#include "core/Globals.h"
#include "core/Saver.h"
#include "core/SharedRandom.h"
#include "core/TvConsts.h"
#include "pde/PDEDialogs.h"
#include "pde/PDESys.h"
#include "platform/Dialogs.h"
#include "platform/MemoryStatus.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

void RedrawIfShown(TParabolicSystem& s) {
    if (s.DrawCanvas1 || s.DrawCanvas2)
        s.Redraw(s.DrawCanvas1, s.DrawCanvas2);
}

} // namespace

// Works in long double, so a huge n cannot overflow an integer on the way. With Dimension 2, rank
// 2 and n = 1000 the length is 2,000,000 values and the estimate ten times as many long doubles.
// The sign of n is ignored.
bool TParabolicSystem::NodeCountFits(long double n) const {
    n = std::fabs(n);
    const long double length = std::max<std::int32_t>(Dimension, 1) * std::pow(n, Rank());
    // As the resize itself counts: two grid lists and the integrator's stage lists.
    const long double bytes = 10.0L * length * sizeof(long double);
    const TMemoryStatus memory = MemoryStatus().Query();
    // The first test keeps n within std::int32_t, the type EditCountParams casts it to.
    return n <= 2147483647.0L && bytes <= memory.AvailPageFile && bytes <= memory.AvailVirtual;
}

// Returns 2 when the grid was resized to a new node count, and 1 when the dialog was cancelled or
// the grid stayed. Rows count from 1 in the order of names, so AcceptRow and EnteredValues depend
// on that order.
std::int16_t TParabolicSystem::EditCountParams() {
    TCountParamPDEForm& form = *PDEDialogForms().CountParamForm;
    // A zero step never ends a run; fewer than two nodes have no spacing; the grids must fit.
    form.AcceptRow = [this](std::int32_t row, long double value) {
        if (row == 2)
            return value != 0;
        if (row == 4)
            return std::fabs(value) >= 2 && NodeCountFits(value);
        return true;
    };
    const std::vector<std::string> names{STimeInterval, SInitialTimeStep, SSpatialAreaWidth, SMeshNodes,
                                         SDrawEveryMthStep};
    const std::vector<TCountValue> values{TimeInterval, TimeStep, AreaWidth, NodeCount, StepsBeforePaint};
    // IntegrFault goes in by reference and is written in place by the form, so its sign is dropped
    // below without a look at EnteredValues.
    const bool accepted = form.Execute(Rank(), true, PeriodicalBoundCond, names, MethodChoices(), MethodRow(),
                                       IntegrFault, values);
    // The form outlives this call while the callback holds this system's pointer, so it is dropped
    // before both returns.
    form.AcceptRow = nullptr;
    if (!accepted)
        return 1;
    SetMethodRow(form.MethodRow);
    PeriodicalBoundCond = form.Periodic;
    TimeInterval = std::fabs(form.EnteredValues[1]);
    TimeStep = form.EnteredValues[2];
    IntegrFault = std::fabs(IntegrFault);
    const long double width = std::fabs(form.EnteredValues[3]);
    // Widths under 1e-10, zero included, become 1; an entry of -5 counts as 5.
    SetAreaWidth(width >= 1e-10L ? width : 1);
    std::int16_t result = 1;
    const auto n = static_cast<std::int32_t>(Trunc(std::fabs(form.EnteredValues[4])));
    // Resizing discards the data, so the user is asked first if drawings are held. A refusal keeps
    // the old grid, but the other entries still apply.
    if (n != NodeCount) {
        const bool drawings = DrawingSaver && DrawingSaver->Count() > 0;
        if (!drawings || Messages().AskYesNo(SUnsavedDrawingLost)) {
            ClearData();
            SetNodeCount(n);
            result = 2;
        }
    }
    StepsBeforePaint = static_cast<std::int32_t>(Trunc(std::fabs(form.EnteredValues[5])));
    return result;
}

// Returns 1 on cancel and 3 once the choices are applied. The form receives pointers to the
// system's own axes, so limits and marks are changed in place; the index settings are copies and
// must be copied back. DrawRegime and WindowDim are passed by reference.
std::int16_t TParabolicSystem::EditGraphParams() {
    TPDEGraphParamForm& form = *PDEDialogForms().GraphParamForm;
    const int rank = Rank();
    form.ColorAxes.clear();
    for (const auto& axis : ColorAxes)
        form.ColorAxes.push_back(axis.get());
    form.TimeAxis = TimeAxis.get();
    form.IndexAxes = {nullptr, IndexAxes[1].get(), rank == 2 ? IndexAxes[2].get() : nullptr};
    form.IndexIntervalMin = IndexIntervalMin;
    form.IndexIntervalMax = IndexIntervalMax;
    form.NodeCount = NodeCount;
    for (int a = WindowDim + 1; a <= 3; ++a)
        CurAxis[std::size_t(a)] = nullptr;
    form.CurAxis = CurAxis;
    form.FixedIndex = FixedIndex;
    form.FixedIndexValue = FixedIndexValue;
    form.FixedIndexCount = FixedIndexCount;
    std::int32_t variable = CurrentVariable;
    if (!form.Execute(rank, DrawRegime, WindowDim, variable))
        return 1;
    // The form's Finish sets the variable in regime 0, which RegimeItems offers for two space
    // dimensions and not for one.
    if (rank == 2)
        CurrentVariable = variable;
    for (int a = 1; a <= WindowDim && a <= 3; ++a)
        CurAxis[std::size_t(a)] = form.CurAxis[std::size_t(a)];
    FixedIndex = form.FixedIndex;
    FixedIndexValue = form.FixedIndexValue;
    FixedIndexCount = form.FixedIndexCount;
    // Moves the current node onto the fixed indexes: FixedIndex[1] = 2 with FixedIndexValue[1] = 7
    // sets CurrentNode[2] to 7.
    for (std::int32_t n = 1; n <= FixedIndexCount && n <= 3; ++n) {
        const std::int32_t axis = FixedIndex[std::size_t(n)];
        if (axis >= 1 && axis <= rank)
            CurrentNode[std::size_t(axis)] = FixedIndexValue[std::size_t(n)];
    }
    IndexIntervalMin = form.IndexIntervalMin;
    IndexIntervalMax = form.IndexIntervalMax;
    RedrawIfShown(*this);
    return 3;
}

// Returns 1 on cancel and 3 after applying. Distributions fill whole fields first and the single
// node is written last, so its entered values survive a fill.
std::int16_t TParabolicSystem::EditInitialPoint() {
    TInitPointPDEForm& form = *PDEDialogForms().InitPointForm;
    const int rank = Rank();
    // A current node outside the grid (a click beside the picture) shows the nearest node.
    for (int a = 1; a <= rank; ++a)
        IndexValues[std::size_t(a)] = std::clamp<long double>(std::trunc(IndexValues[std::size_t(a)]), 1,
                                                              std::max<std::int32_t>(NodeCount, 1));
    const auto i = static_cast<std::int32_t>(IndexValues[1]);
    const auto j = static_cast<std::int32_t>(IndexValues[2]);
    for (std::int32_t k = 1; k <= Dimension; ++k)
        X[std::size_t(k)] = rank == 2 ? CurrentGrids.At(k, i, j) : CurrentGrids.At(k, i);
    form.ColorAxes.clear();
    for (const auto& axis : ColorAxes)
        form.ColorAxes.push_back(axis.get());
    form.IndexAxes = {nullptr, IndexAxes[1].get(), rank == 2 ? IndexAxes[2].get() : nullptr, nullptr};
    form.TimeAxis = TimeAxis.get();
    form.NodeCount = NodeCount;
    if (!form.Execute(rank))
        return 1;

    const std::int32_t n = NodeCount;
    for (std::int32_t k = 1; k <= Dimension && std::size_t(k) <= form.Distributions.size(); ++k) {
        const TDistribType& d = form.Distributions[std::size_t(k - 1)];
        long double* field = CurrentGrids.Field(k);
        const std::size_t length = CurrentGrids.FieldLength();
        if (d.Constant)
            std::fill(field, field + length, d.ConstValue);
        if (d.Random) {
            TSharedRandom& random = SharedRandom();
            // The seed is scaled by k so that components differ even if Randomize gives them the
            // same seed. With rank 2, seed 1005 and k = 3 give 301.5, cut to 301.
            random.Randomize();
            if (rank == 2)
                random.Seed = static_cast<std::uint32_t>(Trunc(k / 10.0L * random.Seed));
            else
                random.Seed *= static_cast<std::uint32_t>(k); // modulo 2^32, the seed's range
            // Node by node along j within each i, as the grid is stored.
            for (std::size_t m = 0; m < length; ++m)
                field[m] = random.Next() * (d.RandomMax - d.RandomMin) + d.RandomMin;
        }
    }
    // With rank 1, nj is set to 1 so that the shared range test passes for any grid with a node.
    const std::int32_t ni = form.NodeIndex[1], nj = rank == 2 ? form.NodeIndex[2] : 1;
    if (ni >= 1 && ni <= n && nj >= 1 && nj <= n)
        for (std::int32_t k = 1; k <= Dimension; ++k) {
            if (rank == 2)
                CurrentGrids.At(k, ni, nj) = form.NodeValues[std::size_t(k)];
            else
                CurrentGrids.At(k, ni) = form.NodeValues[std::size_t(k)];
        }
    Time = form.NodeTime;
    RedrawIfShown(*this);
    return 3;
}

} // namespace tv
