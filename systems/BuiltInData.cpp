/*
 * Copies a built-in system's table row into the system object. SetBuiltInShape fills the fields
 * that do not depend on the branch, and the SetBuiltInCounting overload chosen by the class's type
 * then takes its own kind of counting values out of the row's variant. A row that does not fit
 * raises std::logic_error instead of being adjusted.
 */
#include "systems/BuiltInData.h"

#include <cstddef>

#include "core/IntegrateMethod.h"
#include "systems/FractalSystem.h"

namespace tv {

namespace {

// The counting values of the row, which must be of the branch's kind.
template <class Counting> const Counting& CountingOf(const TBuiltInData& row) {
    // A row that leaves out Counting holds a default TMapCounting, the variant's first
    // alternative, so it passes for a map and raises for the other branches.
    const Counting* counting = std::get_if<Counting>(&row.Counting);
    if (!counting)
        throw std::logic_error("counting values of another branch in the row of " + row.Name);
    return *counting;
}

void NoFrequency(const TBuiltInData& row) {
    if (row.FrequencyParam != 0)
        throw std::logic_error("a forcing frequency for an unforced system");
}

} // namespace

// Null time pointers mean a system without time, whose row may then hold no Traject axes. The
// checks stand between the writes, so a raise leaves the earlier fields already changed.
void SetBuiltInShape(TSystem& s, const TBuiltInData& row, long double* time, long double* timePrev) {
    if (!row.Name.empty())
        s.Name = row.Name;
    s.SetDimension(row.Dimension);
    s.Text = row.Text;
    if (row.Params.size() > static_cast<std::size_t>(TSystem::MaxParams))
        throw std::logic_error("too many parameters");
    s.NParam = static_cast<std::int32_t>(row.Params.size());
    // Parameters count from 1 as in the equations: row.Params[0] becomes Params[1], or p1.
    for (std::size_t i = 0; i < row.Params.size(); ++i)
        s.Params[i + 1] = row.Params[i];
    // An empty list keeps the draw types already set; otherwise the old entries are cleared first,
    // so none remain behind a shorter list.
    if (!row.Offered.empty()) {
        s.AvailDrawTypes = {};
        for (std::size_t i = 0; i < row.Offered.size(); ++i)
            s.AvailDrawTypes.at(i) = row.Offered[i];
        s.NAvailDrawTypes = static_cast<std::int32_t>(row.Offered.size());
    }
    s.DrawType = row.DrawType;
    s.WindowDim = row.WindowDim;
    for (const TAxesRow& axes : row.Axes) {
        const bool timed = axes.DrawType == DrawTypes::Traject;
        if (timed && !time)
            throw std::logic_error("a time axis for a system without time");
        int j = 1;
        std::size_t state = 1;
        for (const TAxisSpec& entry : axes.Axes) {
            TAxis& axis = s.Axis(axes.DrawType, j);
            axis.Name = entry.Name;
            axis.Role = entry.Role;
            axis.Min = entry.Min;
            axis.Max = entry.Max;
            if (j == 1 && timed) {
                // The axis keeps addresses, not values, so it follows the running time and state.
                axis.Value = time;
                axis.PrevValue = timePrev;
            } else {
                // Only entries without Shows advance the counter. For t, x, y under Traject, x
                // gets X[1] and y X[2]; with Shows = 3 on x, y would get X[1].
                const std::size_t k = entry.Shows > 0 ? static_cast<std::size_t>(entry.Shows) : state++;
                axis.Value = &s.X.at(k);
                axis.PrevValue = &s.XPrev.at(k);
            }
            ++j;
        }
    }
    // Positions count from 1 and include the time axis: {2, 3} over t, x, y makes x CurAxis[1] and
    // y CurAxis[2].
    std::size_t i = 1;
    for (const int j : row.Plotted)
        s.CurAxis.at(i++) = &s.Axis(row.DrawType, j);
    if (row.X.size() > static_cast<std::size_t>(TSystem::MaxDimension))
        throw std::logic_error("too many coordinates");
    for (std::size_t k = 0; k < row.X.size(); ++k)
        s.X[k + 1] = row.X[k];
}

std::vector<TAxesRow> PlanarForcedAxes(TRange trajectX, TRange trajectY, TRange mapX, TRange mapY) {
    return {{DrawTypes::Traject,
             {{"t", 3, 0, 20}, {"x", 1, trajectX.Min, trajectX.Max}, {"y", 2, trajectY.Min, trajectY.Max}}},
            {DrawTypes::Map, {{"x", 1, mapX.Min, mapX.Max}, {"y", 2, mapY.Min, mapY.Max}}}};
}

void SetBuiltInCounting(TMapSystem& s, const TBuiltInData& row) {
    NoFrequency(row);
    s.Iterations = CountingOf<TMapCounting>(row).Iterations;
}

void SetBuiltInCounting(TFractalSystem& s, const TBuiltInData& row) {
    NoFrequency(row);
    const auto& counting = CountingOf<TFractalCounting>(row);
    s.Iterations = counting.Iterations;
    s.EscapeRadius = counting.EscapeRadius;
}

void SetBuiltInCounting(TDiffEqSystem& s, const TBuiltInData& row) {
    NoFrequency(row);
    const auto& counting = CountingOf<TOdeCounting>(row);
    s.Method = RungeKutta4Method;
    s.TimeStep = counting.TimeStep;
    s.IntegrFault = counting.IntegrFault;
    s.TimeInterval = counting.TimeInterval;
}

namespace {

// What the counting values of the two kinds of Poincaré maps share.
template <class Counting> void SetPoincareCounting(TDiffEqPoincMapSystem& s, const Counting& counting) {
    // The two counting structs are unrelated types, so this relies on their fields having the same
    // names.
    s.Method = RungeKutta4Method;
    s.TimeStep = counting.TimeStep;
    s.IntegrFault = counting.IntegrFault;
    s.TimeInterval = counting.TimeInterval;
    s.Iterations = counting.Iterations;
    s.Division = counting.Division;
}

} // namespace

void SetBuiltInCounting(TDiffEq3_2System& s, const TBuiltInData& row) {
    // Parameters start at 1, which leaves 0 free to mean that the row names no frequency.
    if (row.FrequencyParam != 0)
        s.SetFrequencyParam(row.FrequencyParam);
    SetPoincareCounting(s, CountingOf<TForcedCounting>(row));
}

void SetBuiltInCounting(TDiffEqSpecMapSystem& s, const TBuiltInData& row) {
    NoFrequency(row);
    const auto& counting = CountingOf<TSectionCounting>(row);
    SetPoincareCounting(s, counting);
    s.Energy = counting.Energy;
    s.EnergyTolerance = counting.EnergyTolerance;
}

} // namespace tv
