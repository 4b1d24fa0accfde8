/*
 * Evaluates a planar flow whose two equations share one correction term, computed once per call
 * from parameters that the constructor first loads.
 */
#include "systems/Volterra.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Text = {" x' = exp(y) - 1 + p2*(exp(x)-1) / (P2 + exp(2*x))*exp(y)", " y' = p1*(1-exp(x))- ",
             "- p1*p2*(exp(x)-1) / (P2 + exp(2*x))*exp(x) "},
    .Params = {1, 0.001L},
    .DrawType = DrawTypes::Traject,
    .Axes = {{DrawTypes::Traject, {{"t", 3, 0, 20}, {"x", 1, -2, 2}, {"y", 2, -2, 2}}}},
    .Plotted = {2, 3},
    .X = {0.5L, 0},
    .Counting = TOdeCounting{.TimeStep = 0.01L, .IntegrFault = 0.001L, .TimeInterval = 10},
};

} // namespace

TVolterraSystem::TVolterraSystem() {
    SetBuiltInData(*this, Row);
}

void TVolterraSystem::RightSide(const long double* x, long double, long double* dx) {
    // An overflow of exp is left in the floating-point flags, where the integration step finds it.
    const long double ex = std::exp(x[0]);
    const long double ey = std::exp(x[1]);
    // q vanishes at x = 0, so with the built-in parameters (0, 0) is an equilibrium. At the start
    // (0.5, 0) q is about 0.00024, giving derivatives of about 0.00024 and −0.649.
    const long double q = Params[2] * (ex - 1) / (std::exp(2 * x[0]) + Params[2]);
    dx[0] = (ey - 1) + ey * q;
    dx[1] = Params[1] * ((1 - ex) - ex * q);
}

} // namespace tv
