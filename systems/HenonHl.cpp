/*
 * Integrates a four-dimensional flow and cuts it with the plane x1 = 0 at a fixed energy. A new
 * start goes through SetSectionStart and PlaceOnSection, which completes the state through
 * SetEnergyLevel; PoincareStep then runs to the next crossing, and SectionPoint interpolates the
 * plotted point from the states on both sides. The cell lists, SectionLayout and
 * RestoreSectionState describe one record format and must change together.
 */
#include "systems/HenonHl.h"

#include <cmath>

#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/FpGuard.h"
#include "systems/BuiltInData.h"

namespace tv {

namespace {

// With P1 to P4 equal to 1, the energy 1/6 is the height of the saddle at x1 = 0, x2 = 1: (1 −
// 2/3)/2.
const TBuiltInData Row{
    .Dimension = 4,
    .Text = {" x1' = x3", " x2' = x4", " x3' = -p1*x1 - 2*p4*x1*x2", " x4' = -p2*x2 + p3*x2^2 +",
             "p4*(-x1^2 + p5*x4 + p6*x2*x4)"},
    .Params = {1, 1, 1, 1, 0, 0},
    .DrawType = DrawTypes::Map,
    .Axes = {{DrawTypes::Traject,
              {{"t", 0, 0, 20}, {"x1", 1, -1, 1}, {"x2", 2, -1, 1}, {"x3", 3, -1, 1}, {"x4", 0, -1, 1}}},
             {DrawTypes::Map, {{"x2", 1, -0.7L, 1, 2}, {"x4", 2, -0.7L, 0.7L, 4}}}},
    .Plotted = {1, 2},
    .X = {0, 0.5L, 0, 0},
    .Counting = TSectionCounting{.TimeStep = 0.01L,
                                 .IntegrFault = 1e-5L,
                                 .TimeInterval = 10,
                                 .Iterations = 100,
                                 .Energy = 1.0L / 6,
                                 .EnergyTolerance = 1e-6L},
};

} // namespace

THenonHeilesSystem::THenonHeilesSystem() {
    SetBuiltInData(*this, Row);
}

void THenonHeilesSystem::RightSide(const long double* x, long double, long double* dx) {
    dx[0] = x[2];
    dx[1] = x[3];
    dx[2] = -Params[1] * x[0] - 2 * Params[4] * x[0] * x[1];
    dx[3] = -Params[2] * x[1] + Params[3] * x[1] * x[1] +
            Params[4] * (-x[0] * x[0] + Params[5] * x[3] + Params[6] * x[1] * x[3]);
}

long double THenonHeilesSystem::GetEnergy() {
    const long double x1 = X[1], x2 = X[2], x3 = X[3], x4 = X[4];
    return (Params[1] * x1 * x1 + x3 * x3 + Params[2] * x2 * x2 + x4 * x4 + 2 * Params[4] * x1 * x1 * x2 -
            2.0L / 3 * Params[3] * x2 * x2 * x2) /
           2;
}

void THenonHeilesSystem::SetEnergyLevel() {
    const long double x1 = X[1], x2 = X[2], x4 = X[4];
    // This is GetEnergy solved for x3²: the built-in point x2 = 0.5 at Energy 1/6 gives 1/3 − 1/4
    // + 1/12 = 1/6, so x3 is about 0.408.
    const long double radicand = 2 * Energy - Params[1] * x1 * x1 - Params[2] * x2 * x2 - x4 * x4 -
                                 2 * Params[4] * x1 * x1 * x2 + 2.0L / 3 * Params[3] * x2 * x2 * x2;
    // The root of a negative number is the invalid operation the section drawing reports; not a number
    // in the state would only spread.
    if (!(radicand >= 0))
        throw EInvalidOp();
    X[3] = std::sqrt(radicand);
}

std::int16_t THenonHeilesSystem::PoincareStep() {
    TIntegrateMethod& method = BindMethod();
    FpGuard guard;
    long double h = TimeStep;
    // The start lies on the section: the first step only leaves it.
    SectionStep(method, guard, h);
    for (;;) {
        SectionStep(method, guard, h);
        // The product misses a step that ends exactly on the plane, hence the separate test for
        // zero.
        if (X[1] == 0 || StepStartX[1] * X[1] < 0)
            return 1;
    }
}

// The entry offsets fall in the state before the crossing, which comes first in the record; x2 and
// x4 lie one and three numbers in.
TDiffEqSpecMapSystem::TSectionLayout THenonHeilesSystem::SectionLayout() const {
    // Lines show x2 and x4 of the start or of the state before the first crossing.
    return {.StartSize = 5 * ExtendedSize,
            .EntrySize = 10 * ExtendedSize,
            .ShownInStart = {ExtendedSize, 3 * ExtendedSize},
            .ShownInEntry = {ExtendedSize, 3 * ExtendedSize}};
}

void THenonHeilesSystem::RestoreSectionState(const TSaver& saver, std::int32_t index, std::size_t offset,
                                             bool isStart) {
    // An entry holds two states; skipping five numbers reaches the one after the crossing, so an
    // entry at byte 50 is read from byte 100.
    const std::size_t at = isStart ? offset : offset + 5 * ExtendedSize;
    for (std::size_t i = 1; i <= 4; ++i)
        X[i] = RecordExtended(saver, index, at + (i - 1) * ExtendedSize);
    T = RecordExtended(saver, index, at + 4 * ExtendedSize);
}

void THenonHeilesSystem::PlaceOnSection() {
    // x1 has to be zero first, since SetEnergyLevel uses it.
    X[1] = 0;
    SetEnergyLevel();
}

std::vector<long double*> THenonHeilesSystem::StartCells() {
    return {&X[1], &X[2], &X[3], &X[4], &T};
}

std::vector<long double*> THenonHeilesSystem::EntryCells() {
    return {&StepStartX[1], &StepStartX[2], &StepStartX[3], &StepStartX[4], &StepStartT,
            &X[1],          &X[2],          &X[3],          &X[4],          &T};
}

void THenonHeilesSystem::SetSectionStart(long double a, long double b) {
    X[2] = a;
    X[4] = b;
}

std::int16_t THenonHeilesSystem::SetPoincareDefaults() {
    return 1;
}

void THenonHeilesSystem::SectionPoint(long double& a, long double& b) const {
    const long double d = X[1] - StepStartX[1];
    if (d == 0) {
        a = X[2];
        b = X[4];
        return;
    }
    // X[1] / d is the share of the step lying past the plane: with x1 from −0.02 to 0.03 it is
    // 0.6, and x2 from 0.10 to 0.15 gives 0.12.
    a = X[2] + (StepStartX[2] - X[2]) * X[1] / d;
    b = X[4] + (StepStartX[4] - X[4]) * X[1] / d;
}

} // namespace tv
