// The time integrators of the parabolic systems: one step of the whole grid list by the method of lines,
// with the system's grid derivatives as the right-hand side. The schemes are the ones the ordinary
// differential equations use (core/StepSchemes.h), instantiated over a grid list; their stages are
// shared by every method of one dimension and sized before a run, so a step allocates nothing.
#pragma once

#include "core/StepSchemes.h"
#include "pde/GridList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// A non-owning reference to the derivative callback: fills every element of Derivs with the time
// derivative of the matching element of Grid at time T (code address and the object it works on).
class TGridDerivatives {
public:
    using TCode = void (*)(void* object, const TGridList& grid, TGridList& derivs, long double t);
    constexpr TGridDerivatives() = default;
    constexpr TGridDerivatives(TCode code, void* object) : Code_(code), Object_(object) {}
    // A member function, e.g. TGridDerivatives::Of<&TParabolic2DSystem::GridDerivatives>(*this).
    template <auto Member, typename C> static TGridDerivatives Of(C& object) {
        return TGridDerivatives([](void* o, const TGridList& g, TGridList& d,
                                   long double t) { (static_cast<C*>(o)->*Member)(g, d, t); },
                                &object);
    }
    // Any callable taking (const TGridList&, TGridList&, long double); the caller keeps it alive.
    template <typename F> static TGridDerivatives Of(F& callable) {
        return TGridDerivatives(
            [](void* o, const TGridList& g, TGridList& d, long double t) { (*static_cast<F*>(o))(g, d, t); },
            &callable);
    }
    void operator()(const TGridList& grid, TGridList& derivs, long double t) const {
        Code_(Object_, grid, derivs, t);
    }
    explicit operator bool() const { return Code_ != nullptr; }

private:
    TCode Code_ = nullptr;
    void* Object_ = nullptr;
};

// The stage lists of one space dimension (K1 ... K6, Y, E) and the shape they are sized for.
struct TPDEStageSet {
    TStepStages<TGridList> Lists;
    std::int32_t Dim = 0;
    std::int32_t Nodes = 0;
    std::int64_t Length = 0; // elements every step sweeps: Dim * N^rank
};
extern TPDEStageSet PDE2DStages;
extern TPDEStageSet PDE1DStages;

// Sizes the stage lists of a dimension for Dim fields of N nodes per axis, zeroed. The same shape again
// keeps them as they are. A shape beyond the 32-bit flat index range raises EIntOverflow, one
// beyond the memory reported by the platform raises EOutOfMemory; either keeps the old lists.
void ResizePDE2DStages(std::int32_t dim, std::int32_t n);
void ResizePDE1DStages(std::int32_t dim, std::int32_t n);
// Releases the stage lists of a dimension.
void FreePDE2DStages();
void FreePDE1DStages();
// Module start and end: the stage lists empty, and released.
void InitPDEInteg();
void DonePDEInteg();

template <int Rank> class TPDEIntegrateMethodOf {
public:
    explicit TPDEIntegrateMethodOf(std::string name) : Name(std::move(name)) {}
    virtual ~TPDEIntegrateMethodOf() = default;
    TPDEIntegrateMethodOf(const TPDEIntegrateMethodOf&) = delete;
    TPDEIntegrateMethodOf& operator=(const TPDEIntegrateMethodOf&) = delete;

    // Advances Current by Dt from time T into Next and adds Dt to T. The result is 0 when the step is
    // accepted, else the error estimate (the maximum over all elements); Next and T are updated in either
    // case. H, the node spacing, is not used by these schemes. Current and Next must have the shape the
    // stages were sized for (EListError before anything is touched otherwise); exceptions of the
    // callback pass through.
    virtual long double Step(long double& T, const TGridList& Current, long double Dt, long double H,
                             long double IntegrFault, TGridList& Next) = 0;
    // Sizes the stage lists of this dimension (called before every run).
    virtual void SetSize(std::int32_t dim, std::int32_t nodeCount);
    // Whether the step compares an error estimate with IntegrFault.
    virtual bool HasErrorEstimate() const = 0;

    std::string Name;
    TGridDerivatives Derivatives; // installed by the run loop; not owned

protected:
    // The stages of this dimension after checking the grids and the callback.
    TStepStages<TGridList>& CheckedStages(const TGridList& current, const TGridList& next) const;
};

using TPDE2DIntegrateMethod = TPDEIntegrateMethodOf<2>;
using TPDE1DIntegrateMethod = TPDEIntegrateMethodOf<1>;

enum class TPDEScheme { Merson, England, Euler, Heun };

template <int Rank, TPDEScheme Scheme> class TPDEMethod final : public TPDEIntegrateMethodOf<Rank> {
public:
    TPDEMethod();
    long double Step(long double& T, const TGridList& Current, long double Dt, long double H,
                     long double IntegrFault, TGridList& Next) override;
    bool HasErrorEstimate() const override {
        return Scheme == TPDEScheme::Merson || Scheme == TPDEScheme::England;
    }
};

using TRungeKutta4M_PDE2 = TPDEMethod<2, TPDEScheme::Merson>;
using TRungeKutta4_PDE2 = TPDEMethod<2, TPDEScheme::England>;
using TRungeKutta1_PDE2 = TPDEMethod<2, TPDEScheme::Euler>;
using TEulerM_PDE2 = TPDEMethod<2, TPDEScheme::Heun>;
using TRungeKutta4M_PDE1 = TPDEMethod<1, TPDEScheme::Merson>;
using TRungeKutta4_PDE1 = TPDEMethod<1, TPDEScheme::England>;
using TRungeKutta1_PDE1 = TPDEMethod<1, TPDEScheme::Euler>;
using TEulerM_PDE1 = TPDEMethod<1, TPDEScheme::Heun>;

// The methods a dialog or a slide may choose, by name, in the order offered; the list owns nothing.
template <int Rank> class TPDEMethodList {
public:
    std::int32_t Count() const { return static_cast<std::int32_t>(Rows_.size()); }
    // Row i (0-based); outside raises EListError.
    const std::string& Names(std::int32_t i) const { return Objects(i)->Name; }
    TPDEIntegrateMethodOf<Rank>* Objects(std::int32_t i) const;
    // The row whose name equals name, or -1 / nullptr.
    std::int32_t IndexOf(std::string_view name) const;
    TPDEIntegrateMethodOf<Rank>* Find(std::string_view name) const;
    // The last row whose name cut to width characters equals name, both trimmed of blanks (a method
    // name as a run record stores it), or -1.
    std::int32_t IndexOfStored(std::string_view name, std::size_t width) const;
    void Add(TPDEIntegrateMethodOf<Rank>* method) { Rows_.push_back(method); }
    void Clear() { Rows_.clear(); }

private:
    std::vector<TPDEIntegrateMethodOf<Rank>*> Rows_;
};

// The program's eight integrators (null until CreatePDEIntegrateMethods) and the two lists, which hold
// Merson, R-K 4th order and R-K 1st order of their dimension; the Heun methods are made but not listed.
extern TPDE2DIntegrateMethod* PDE2DMerson;
extern TPDE2DIntegrateMethod* PDE2DRungeKutta4;
extern TPDE2DIntegrateMethod* PDE2DRungeKutta1;
extern TPDE2DIntegrateMethod* PDE2DEulerM;
extern TPDE1DIntegrateMethod* PDE1DMerson;
extern TPDE1DIntegrateMethod* PDE1DRungeKutta4;
extern TPDE1DIntegrateMethod* PDE1DRungeKutta1;
extern TPDE1DIntegrateMethod* PDE1DEulerM;
extern TPDEMethodList<2> PDE2DMethodNames;
extern TPDEMethodList<1> PDE1DMethodNames;

// The list and the first-order method of a space dimension.
template <int Rank> TPDEMethodList<Rank>& PDEMethodNamesOf() {
    if constexpr (Rank == 2)
        return PDE2DMethodNames;
    else
        return PDE1DMethodNames;
}
template <int Rank> TPDEIntegrateMethodOf<Rank>* PDERungeKutta1Of() {
    if constexpr (Rank == 2)
        return PDE2DRungeKutta1;
    else
        return PDE1DRungeKutta1;
}

// Creates the eight integrators and fills both lists; a second call keeps the existing objects, since
// systems refer to them. Parabolic systems call it when they are made, so the methods exist whoever
// builds a system first.
void CreatePDEIntegrateMethods();
// Empties the lists and frees the integrators.
void FreePDEIntegrateMethods();

} // namespace tv
