#include "systems/RigidSys.h"

#include <cmath>
#include <numbers>

#include "core/TvConsts.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/FpGuard.h"
#include "systems/BuiltInData.h"

namespace tv {

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;
constexpr long double HalfPi = Pi / 2;
constexpr long double TwoPi = 2 * Pi;

const TBuiltInData Row{
    .Name = "Rigid body dynamics",
    .Dimension = 6,
    .Text = {" M' = [M,AM] - Mu*[r,gamma]", " gamma' = [gamma,AM]", "", "M = (x1, x2, x3)",
             "gamma = (x4, x5, x6)", "    || p1   0   0 ||", "A = ||  0  p2   0 ||", "    ||  0   0  p3 ||",
             "r = (p4, p5, p6)", "Mu = p7"},
    .Params = {0.5L, 1.0L / 3, 1, 1, 1, 0, 0.1L},
    .DrawType = DrawTypes::Map,
    .Axes = {{DrawTypes::Traject,
              {{"t", 0, 0, 20},
               {"x1", 1, -1, 1},
               {"x2", 2, -1, 1},
               {"x3", 3, -1, 1},
               {"x4", 0, -1, 1},
               {"x5", 0, -1, 1},
               {"x6", 0, -1, 1}}},
             // The Map axes show Andoyer variables; the constructor points them there.
             {DrawTypes::Map, {{"l", 1, -Pi, Pi, 1}, {"L/G", 2, -1, 1, 2}}}},
    .Plotted = {1, 2},
    .X = {10, 5, 15, 0, 0, 0},
    .Counting = TSectionCounting{.TimeStep = 0.01L,
                                 .IntegrFault = 1e-5L,
                                 .TimeInterval = 10,
                                 .Iterations = 100,
                                 .Energy = 50,
                                 .EnergyTolerance = 1e-6L},
};

constexpr int NewtonSteps = 500;

} // namespace

TRigidBodySystem::TRigidBodySystem() {
    SetBuiltInData(*this, Row);
    TAxis& l = Axis(DrawTypes::Map, 1);
    l.Value = &Andoyer[Al];
    l.PrevValue = &PrevPlotAndoyer[Al];
    TAxis& lg = Axis(DrawTypes::Map, 2);
    lg.Value = &Andoyer[ALG];
    lg.PrevValue = &PrevPlotAndoyer[ALG];
}

void TRigidBodySystem::RightSide(const long double* x, long double, long double* dx) {
    const long double x1 = x[0], x2 = x[1], x3 = x[2], x4 = x[3], x5 = x[4], x6 = x[5];
    const long double p1 = Params[1], p2 = Params[2], p3 = Params[3];
    const long double p4 = Params[4], p5 = Params[5], p6 = Params[6], mu = Params[7];
    dx[0] = x2 * p3 * x3 - x3 * p2 * x2 - (p5 * x6 - p6 * x5) * mu;
    dx[1] = -x1 * p3 * x3 + x3 * p1 * x1 + (p4 * x6 - p6 * x4) * mu;
    dx[2] = x1 * p2 * x2 - x2 * p1 * x1 - (p4 * x5 - p5 * x4) * mu;
    dx[3] = x5 * p3 * x3 - x6 * p2 * x2;
    dx[4] = -x4 * p3 * x3 + x6 * p1 * x1;
    dx[5] = x4 * p2 * x2 - x5 * p1 * x1;
}

long double TRigidBodySystem::GetEnergy() {
    return (Params[1] * X[1] * X[1] + Params[2] * X[2] * X[2] + Params[3] * X[3] * X[3]) * 0.5L +
           (Params[4] * X[4] + Params[5] * X[5] + Params[6] * X[6]) * Params[7];
}

std::vector<TDiffEqSpecMapSystem::TSectionLevel> TRigidBodySystem::SectionLevels() {
    return {{"Energy", &SEnergy, &Energy}, {"AreaIntegral", &SAreaIntegral, &AreaIntegral}};
}

TDiffEqSpecMapSystem::TSectionLayout TRigidBodySystem::SectionLayout() const {
    return {.StartSize = 2 * ExtendedSize,
            .EntrySize = 16 * ExtendedSize,
            .ShownInStart = {0, ExtendedSize},
            .ShownInEntry = {0, ExtendedSize}};
}

void TRigidBodySystem::RestoreSectionState(const TSaver& saver, std::int32_t index, std::size_t offset,
                                           bool isStart) {
    const auto value = [&](std::size_t k) { return RecordExtended(saver, index, offset + k * ExtendedSize); };
    long double l = 0, lg = 0;
    if (isStart) {
        l = value(0);
        lg = value(1);
    } else {
        for (std::size_t k = 0; k < 7; ++k) {
            PrevStepAndoyer[k] = value(k);
            Andoyer[k] = value(8 + k);
        }
        SectionPoint(l, lg);
    }
    Andoyer[Al] = l;
    Andoyer[ALG] = lg;
    WrapPoint();
    StartNewSeparatrix = true;
}

void TRigidBodySystem::PlaceOnSection() {
    Andoyer[Ag] = HalfPi;
    StateFromSection();
    WrapPoint();
}

std::vector<long double*> TRigidBodySystem::StartCells() {
    return {&Andoyer[Al], &Andoyer[ALG]};
}

std::vector<long double*> TRigidBodySystem::EntryCells() {
    std::vector<long double*> cells;
    for (long double& v : PrevStepAndoyer)
        cells.push_back(&v);
    cells.push_back(&StepStartT);
    for (long double& v : Andoyer)
        cells.push_back(&v);
    cells.push_back(&T);
    return cells;
}

long double TRigidBodySystem::AcrossSeam(long double previous, long double a) const {
    if (previous > HalfPi && a < 0)
        return a + TwoPi;
    if (previous < -HalfPi && a > 0)
        return a - TwoPi;
    return a;
}

void TRigidBodySystem::SetSectionStart(long double a, long double b) {
    Andoyer[Al] = a;
    Andoyer[ALG] = b;
}

std::int16_t TRigidBodySystem::SetPoincareDefaults() {
    return 1;
}

bool TRigidBodySystem::WrapPoint() {
    if (DrawType != DrawTypes::Map)
        return false;
    long double& l = Andoyer[Al];
    if (l < -Pi) {
        l += TwoPi;
        return true;
    }
    if (l > Pi) {
        l -= TwoPi;
        return true;
    }
    return false;
}

void TRigidBodySystem::CalcAndoyerVariables(TAndoyer& a) const {
    const long double x1 = X[1], x2 = X[2], x3 = X[3], x4 = X[4], x5 = X[5], x6 = X[6];
    const long double L = x3;
    const long double G = std::sqrt(x1 * x1 + x2 * x2 + x3 * x3);
    const long double lambda = L / G;
    const long double H = AreaIntegral;
    a[AL] = L;
    a[AG] = G;
    a[AH] = H;
    a[ALG] = lambda;

    const long double r = std::sqrt(x1 * x1 + x2 * x2);
    const long double c = x1 / r, s = x2 / r; // sin l, cos l
    if (c > 0 && s != 0)
        a[Al] = std::acos(s);
    else if (c < 0 && s != 0)
        a[Al] = -std::acos(s);

    // γ = (H/G)·M/G + I·(cos g·(λ·sin l, λ·cos l, −J) + sin g·(cos l, −sin l, 0)), J = √(1 − λ²) and
    // I = √(1 − (H/G)²): x6 gives cos g, x4 or x5 (whichever has the larger factor) the sign of sin g.
    const long double hg = H / G;
    const long double ji = std::sqrt((1 - lambda * lambda) * (1 - hg * hg));
    const long double j = std::sqrt(1 - lambda * lambda);
    const long double i = std::sqrt(1 - hg * hg);
    const long double cosG = (L * H / (G * G) - x6) / ji;
    const long double sine = std::fabs(s) > 0.5L ? ((x4 - j * hg * c) / i - lambda * c * cosG) / s
                                                 : ((j * hg * s - x5) / i + lambda * s * cosG) / c;
    if (sine > 0 && cosG != 0)
        a[Ag] = std::acos(cosG);
    else if (sine < 0 && cosG != 0)
        a[Ag] = TwoPi - std::acos(cosG);
}

TRigidBodySystem::TRootTerms TRigidBodySystem::RootTerms() const {
    const long double l = Andoyer[Al], lambda = Andoyer[ALG], h = Andoyer[AH];
    const long double sl = std::sin(l), cl = std::cos(l);
    TRootTerms terms;
    terms.K =
        ((Params[1] * sl * sl + Params[2] * cl * cl) * (1 - lambda * lambda) + Params[3] * lambda * lambda) *
        0.5L;
    // The weight μ·r·γ with the sign of the energy the equations conserve.
    terms.B = h * Params[7] *
              (std::sqrt(1 - lambda * lambda) * (Params[4] * sl + Params[5] * cl) + Params[6] * lambda);
    terms.C = Params[7] * (Params[4] * cl - Params[5] * sl);
    return terms;
}

long double TRigidBodySystem::RootFunction(long double g) const {
    const TRootTerms t = RootTerms();
    const long double h = Andoyer[AH];
    return t.C * std::sqrt(1 - h * h / (g * g)) + t.K * g * g + t.B / g - Energy;
}

long double TRigidBodySystem::RootDerivative(long double g) const {
    const TRootTerms t = RootTerms();
    const long double h = Andoyer[AH];
    const long double s = std::sqrt(g * g - h * h);
    return 2 * t.K * g - t.B / (g * g) - t.C * s / (g * g) + t.C / s;
}

long double TRigidBodySystem::RootStart() const {
    // A negative level is as good a level as its magnitude; the search must start above |H|.
    return std::fabs(AreaIntegral) + 0.1L;
}

long double TRigidBodySystem::FindRoot() {
    // The energy has roots at G < 0 too, and no states below |H|, and Newton's step may run there from a
    // start where the energy falls. When the energy at |H| lies below the level, the root above is
    // bracketed: a step that leaves the bracket bisects it (or doubles G while no upper end is known).
    const long double floor = std::fabs(AreaIntegral);
    const bool bracketed = RootFunction(floor) < 0;
    long double lo = floor, hi = INFINITY;
    long double g = RootStart();
    for (int n = 1;; ++n) {
        if (n > NewtonSteps)
            throw Exception("Can't calculate root with 500 iterations");
        const long double f = RootFunction(g);
        if (bracketed)
            (f < 0 ? lo : hi) = g;
        long double next = g - f / RootDerivative(g);
        if (!(next > lo && next < hi))
            next = std::isinf(hi) ? 2 * g : (lo + hi) / 2;
        if (std::fabs(next - g) < IntegrFault / 100) {
            // Without a bracket the steps may come to rest where no root is.
            if (!bracketed && !(std::fabs(RootFunction(next)) <= 1e-6L * (1 + std::fabs(Energy))))
                throw Exception("Can't calculate root with 500 iterations");
            return next;
        }
        g = next;
    }
}

void TRigidBodySystem::StateFromSection() {
    FpGuard guard;
    Andoyer[AH] = AreaIntegral;
    const long double g = FindRoot();
    const long double lambda = Andoyer[ALG], h = Andoyer[AH], l = Andoyer[Al];
    const long double L = lambda * g;
    const long double sl = std::sin(l), cl = std::cos(l);
    const long double across = std::sqrt(g * g - L * L);
    const long double j = std::sqrt(1 - lambda * lambda);
    const long double i = std::sqrt(1 - (h / g) * (h / g));
    const long double x[6] = {
        across * sl, across * cl, L, j * (h / g) * sl + cl * i, j * (h / g) * cl - sl * i, lambda * h / g};
    FpKeep(x);
    // A point off the level (|L/G| > 1, G below |H|) is an invalid operation; the state stays as it was.
    guard.Check();
    Andoyer[AG] = g;
    Andoyer[AL] = L;
    Andoyer[Ag] = HalfPi;
    for (int k = 0; k < 6; ++k)
        X[static_cast<std::size_t>(k + 1)] = x[k];
}

void TRigidBodySystem::SectionPoint(long double& l0, long double& lg0) {
    long double& l = Andoyer[Al];
    const long double lPrev = PrevStepAndoyer[Al];
    if (std::fabs(l - lPrev) > HalfPi)
        l += l < 0 ? TwoPi : -TwoPi;
    const long double gPrev = PrevStepAndoyer[Ag], g = Andoyer[Ag];
    const long double share = (HalfPi - gPrev) / (g - gPrev);
    l0 = (l - lPrev) * share + lPrev;
    lg0 = (Andoyer[ALG] - PrevStepAndoyer[ALG]) * share + PrevStepAndoyer[ALG];
}

std::int16_t TRigidBodySystem::PoincareStep() {
    TIntegrateMethod& method = BindMethod();
    FpGuard guard;
    long double h = TimeStep;
    // The start lies on the section: the first step only leaves it.
    PrevStepAndoyer = Andoyer;
    SectionStep(method, guard, h);
    for (;;) {
        PrevStepAndoyer = Andoyer;
        SectionStep(method, guard, h);
        CalcAndoyerVariables(Andoyer);
        const long double before = PrevStepAndoyer[Ag] - HalfPi, after = Andoyer[Ag] - HalfPi;
        // g turns from near 2π to near 0 as well: a sign change by π or more is that turn, no crossing.
        const bool crossed =
            after == 0 || (before * after < 0 && std::fabs(Andoyer[Ag] - PrevStepAndoyer[Ag]) < Pi);
        if (crossed && (TimeStep > 0 ? PrevStepAndoyer[Ag] < Andoyer[Ag] : PrevStepAndoyer[Ag] > Andoyer[Ag]))
            return 1;
    }
}

} // namespace tv
