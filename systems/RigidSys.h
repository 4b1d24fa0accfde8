// "Rigid Body Dynamics": the Euler–Poisson equations of a heavy rigid body about a fixed point,
//   M' = M × AM + μ·γ × r,   γ' = γ × AM,
// with the angular momentum M = (x1, x2, x3) and the unit vertical γ = (x4, x5, x6) in the body frame,
// A = diag(P1, P2, P3), the centre of mass r = (P4, P5, P6) and the weight μ = P7. The energy
// ½·M·AM + μ·r·γ, the area integral M·γ and |γ| are conserved.
//
// Its Map is the section g = π/2 in the Andoyer variables (L, G, H, l, g, h): G = |M|, L = M3, H = M·γ
// (the level AreaIntegral), l the angle of M about the body axis 3 and g the angle of γ about M; a point
// of the section is (l, L/G), and a point chosen there becomes a state on the level Energy by solving the
// energy for G with Newton's method.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/PoincareSystem.h"

namespace tv {

class TRigidBodySystem : public TCompiledRightSide<TRigidBodySystem, TDiffEqSpecMapSystem> {
public:
    // The Andoyer variables in the order the records keep them.
    using TAndoyer = std::array<long double, 7>;
    enum AndoyerIndex : std::size_t { AL = 0, AG = 1, AH = 2, Al = 3, Ag = 4, Ah = 5, ALG = 6 };

    TRigidBodySystem();
    void RightSide(const long double* x, long double t, long double* dx) override;
    // ½·M·AM + μ·r·γ of the current state, the quantity the equations conserve.
    long double GetEnergy() override;
    // Energy and AreaIntegral.
    std::vector<TSectionLevel> SectionLevels() override;
    // For the Map: l into [−π, π] by one turn; true when it moved. False for other draw types.
    bool WrapPoint() override;
    // Integrates to the next crossing of g = π/2 in the direction of time (g rising forwards, falling
    // backwards). A crossing is a sign change of g − π/2 over one step by less than π (the turn of g
    // from 2π to 0 is none), or a step ending on π/2. The step leaving the start is not tested.
    // StepStartX, StepStartT and PrevStepAndoyer hold the state before the last step. Esc stops between
    // any two steps, a failed step raises "Precision error". 1.
    std::int16_t PoincareStep() override;
    // Points: the start l, L/G (20 bytes) and per crossing 160 bytes: PrevStepAndoyer, StepStartT, Andoyer
    // and T around the step that crossed.
    TSectionLayout SectionLayout() const override;
    // The entries hold no M and γ: the next drawing starts anew from the last section point (or the
    // start), on the levels; X stays.
    void RestoreSectionState(const TSaver& saver, std::int32_t index, std::size_t offset,
                             bool isStart) override;
    // l and L/G of a new start; the state follows from them when it is drawn.
    void SetSectionStart(long double a, long double b) override;
    // g := π/2, the state from l and L/G (StateFromSection), l wrapped.
    void PlaceOnSection() override;
    void SectionPlanePoint(long double& a, long double& b) override { SectionPoint(a, b); }
    // l and L/G; PrevStepAndoyer, StepStartT, Andoyer and T.
    std::vector<long double*> StartCells() override;
    std::vector<long double*> EntryCells() override;
    // l is an angle: a separatrix point past the seam at ±π is moved by 2π towards the previous one.
    long double AcrossSeam(long double previous, long double a) const override;
    // The Map has no defaults of its own. 1.
    std::int16_t SetPoincareDefaults() override;

    // L, G, H (the level AreaIntegral), l, g and L/G from X into a; h is not computed. On an axis where l
    // or g is undetermined the previous value in a stays.
    void CalcAndoyerVariables(TAndoyer& a) const;
    // The energy of the section state at G (from Andoyer l, L/G and H) less Energy, and its derivative.
    long double RootFunction(long double g) const;
    long double RootDerivative(long double g) const;
    // |AreaIntegral| + 0.1: above |H|, where the energy is defined.
    long double RootStart() const;
    // Newton's method from RootStart until two iterates differ by less than IntegrFault/100; more than
    // 500 steps raise "Can't calculate root with 500 iterations".
    long double FindRoot();
    // From Andoyer l and L/G: H := AreaIntegral, G from FindRoot, L, g := π/2 and the state X on the
    // levels (M·γ = H, |γ| = 1, energy = Energy).
    void StateFromSection();
    // Where the step from PrevStepAndoyer to Andoyer meets g = π/2, linearly: l into l0, L/G into lg0. A
    // step over the seam (l moving by more than π/2) first moves the current l by one turn.
    void SectionPoint(long double& l0, long double& lg0);

    long double AreaIntegral = 5;
    TAndoyer Andoyer{};         // of the current state
    TAndoyer PrevPlotAndoyer{}; // of the previous plotted point
    TAndoyer PrevStepAndoyer{}; // before the last integration step

private:
    // The energy of the section state is C·√(1 − H²/G²) + K·G² + B/G: kinetic K·G², weight B/G + C·….
    struct TRootTerms {
        long double K = 0, B = 0, C = 0;
    };
    TRootTerms RootTerms() const;
};

} // namespace tv
