/*
 * Runs one time step of a whole grid list through the shared schemes, using one set of eight stage
 * lists per space dimension. SetSize shapes that set before a run; Step then checks both grids and
 * the callback against it, lets the scheme work in the stages and turns the error estimate into
 * its result. Methods of one dimension share their stages, so sizing through one sizes for the
 * others and their steps must not overlap. The integrators belong to private vectors; the global
 * pointers and name lists only refer to them.
 */
#include "pde/PDEInteg.h"

#include "platform/Errors.h"
#include "platform/MemoryStatus.h"
#include "platform/NumText.h"

#include <cstddef>
#include <memory>

namespace tv {

TPDEStageSet PDE2DStages;
TPDEStageSet PDE1DStages;

namespace {

template <int Rank> TPDEStageSet& StagesOf() {
    return Rank == 2 ? PDE2DStages : PDE1DStages;
}

// Visits the eight lists of a stage set. The factor 8 in the memory check of ResizeStages counts
// these same lists, so the two must change together.
template <typename F> void ForEachStage(TStepStages<TGridList>& w, F f) {
    for (TGridList* g : {&w.K1, &w.K2, &w.K3, &w.K4, &w.K5, &w.K6, &w.Y, &w.E})
        f(*g);
}

void FreeStages(TPDEStageSet& s) {
    // Swapping with an empty temporary hands the storage to the temporary, which releases it at
    // the end of the statement.
    ForEachStage(s.Lists, [](TGridList& g) { TGridList().Swap(g); });
    // The zero shape makes the next ResizeStages see a difference and build the lists again, and
    // its memory check count nothing as held.
    s.Dim = s.Nodes = 0;
    s.Length = 0;
}

void ResizeStages(TPDEStageSet& s, std::int32_t dim, std::int32_t n, int rank) {
    if (dim == s.Dim && n == s.Nodes)
        return;
    // A negative length means the shape has no valid flat index range; it is refused before the
    // set is touched.
    const std::int64_t length = GridLength(dim, n, rank);
    if (length < 0)
        throw EIntOverflow();
    // Eight lists of that size must fit beside what is already taken; the old lists are given back first.
    const long double bytes = 8.0L * static_cast<long double>(length) * sizeof(long double);
    const TMemoryStatus memory = MemoryStatus().Query();
    const long double heldBytes = 8.0L * static_cast<long double>(s.Length) * sizeof(long double);
    if (bytes > memory.AvailPageFile + heldBytes || bytes > memory.AvailVirtual + heldBytes)
        throw EOutOfMemory();
    // Shaped apart from the set and moved in afterwards: if SetShape throws, the old lists and the
    // shape recorded for them still agree.
    TStepStages<TGridList> fresh;
    ForEachStage(fresh, [&](TGridList& g) { g.SetShape(dim, n, rank); });
    s.Lists = std::move(fresh);
    s.Dim = dim;
    s.Nodes = n;
    s.Length = length;
}

} // namespace

void ResizePDE2DStages(std::int32_t dim, std::int32_t n) {
    ResizeStages(PDE2DStages, dim, n, 2);
}
void ResizePDE1DStages(std::int32_t dim, std::int32_t n) {
    ResizeStages(PDE1DStages, dim, n, 1);
}
void FreePDE2DStages() {
    FreeStages(PDE2DStages);
}
void FreePDE1DStages() {
    FreeStages(PDE1DStages);
}
void InitPDEInteg() {
    FreePDE2DStages();
    FreePDE1DStages();
}
void DonePDEInteg() {
    FreePDE2DStages();
    FreePDE1DStages();
}

// ---- The methods ----

template <int Rank> void TPDEIntegrateMethodOf<Rank>::SetSize(std::int32_t dim, std::int32_t nodeCount) {
    ResizeStages(StagesOf<Rank>(), dim, nodeCount, Rank);
}

template <int Rank>
TStepStages<TGridList>& TPDEIntegrateMethodOf<Rank>::CheckedStages(const TGridList& current,
                                                                   const TGridList& next) const {
    // The schemes sweep Current.Length() elements through the stages as well as both grids, so a
    // grid of another shape would run past the end of a list. The index in the message is one past
    // the grid's last element.
    TPDEStageSet& s = StagesOf<Rank>();
    for (const TGridList* g : {&current, &next})
        if (g->Rank() != Rank || g->Dim() != s.Dim || g->Nodes() != s.Nodes)
            throw EListError(
                Format("List index out of bounds: %d", static_cast<std::int64_t>(g->Length()) + 1));
    if (!Derivatives)
        throw Exception("Integration method \"" + Name + "\" has no derivatives");
    return s.Lists;
}

namespace {

// These names are also lookup keys: IndexOfStored compares them with the names kept in run
// records, so a changed text no longer matches older records.
constexpr const char* SchemeName(TPDEScheme scheme) {
    switch (scheme) {
    case TPDEScheme::Merson:
        return "Merson for PDE";
    case TPDEScheme::England:
        return "R-K 4th order for PDE";
    case TPDEScheme::Euler:
        return "R-K 1st order (Euler) for PDE";
    case TPDEScheme::Heun:
        return "Euler 2nd order for PDE";
    }
    return "";
}

// The callback as the schemes call it: (state, time, derivative).
struct TSchemeDerivatives {
    const TGridDerivatives& F;
    void operator()(const TGridList& grid, long double t, TGridList& derivs) const { F(grid, derivs, t); }
};

} // namespace

template <int Rank, TPDEScheme Scheme>
TPDEMethod<Rank, Scheme>::TPDEMethod() : TPDEIntegrateMethodOf<Rank>(SchemeName(Scheme)) {}

template <int Rank, TPDEScheme Scheme>
long double TPDEMethod<Rank, Scheme>::Step(long double& T, const TGridList& Current, long double Dt,
                                           long double, long double IntegrFault, TGridList& Next) {
    // Comes first so that a wrong shape or an absent callback throws while T and Next are still
    // unchanged.
    TStepStages<TGridList>& w = this->CheckedStages(Current, Next);
    const std::size_t n = Current.Length();
    TSchemeDerivatives f{this->Derivatives};
    // Stays 0 for Euler and Heun, which give no estimate; their steps are therefore accepted
    // whatever the bound.
    long double err = 0;
    if constexpr (Scheme == TPDEScheme::Merson)
        err = schemes::Merson(f, w, n, Current, Next, T, Dt);
    else if constexpr (Scheme == TPDEScheme::England)
        err = schemes::England(f, w, n, Current, Next, T, Dt);
    else if constexpr (Scheme == TPDEScheme::Euler)
        schemes::Euler(f, w, n, Current, Next, T, Dt);
    else
        schemes::Heun(f, w, n, Current, Next, T, Dt);
    if constexpr (Scheme == TPDEScheme::Merson || Scheme == TPDEScheme::England)
        // An estimate equal to the bound fails; an estimate of exactly 0 passes any bound.
        return IntegrFault > err ? 0 : err;
    else
        return (void)IntegrFault, 0;
}

// The member bodies are in this source file, so other units link against these instantiations. A
// new scheme or rank needs its line here.
template class TPDEIntegrateMethodOf<2>;
template class TPDEIntegrateMethodOf<1>;
template class TPDEMethod<2, TPDEScheme::Merson>;
template class TPDEMethod<2, TPDEScheme::England>;
template class TPDEMethod<2, TPDEScheme::Euler>;
template class TPDEMethod<2, TPDEScheme::Heun>;
template class TPDEMethod<1, TPDEScheme::Merson>;
template class TPDEMethod<1, TPDEScheme::England>;
template class TPDEMethod<1, TPDEScheme::Euler>;
template class TPDEMethod<1, TPDEScheme::Heun>;

// ---- The lists and the program's integrators ----

template <int Rank> TPDEIntegrateMethodOf<Rank>* TPDEMethodList<Rank>::Objects(std::int32_t i) const {
    if (i < 0 || i >= Count())
        throw EListError("List index out of bounds (" + std::to_string(i) + ")");
    return Rows_[static_cast<std::size_t>(i)];
}

template <int Rank> std::int32_t TPDEMethodList<Rank>::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < Rows_.size(); ++i)
        if (Rows_[i]->Name == name)
            return static_cast<std::int32_t>(i);
    return -1;
}

template <int Rank> TPDEIntegrateMethodOf<Rank>* TPDEMethodList<Rank>::Find(std::string_view name) const {
    const std::int32_t i = IndexOf(name);
    return i < 0 ? nullptr : Rows_[static_cast<std::size_t>(i)];
}

namespace {
// Strips spaces but not tabs, and returns a view into the caller's text. A text of nothing but
// spaces gives an empty view.
std::string_view TrimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}
} // namespace

template <int Rank>
std::int32_t TPDEMethodList<Rank>::IndexOfStored(std::string_view name, std::size_t width) const {
    const std::string_view wanted = TrimBlanks(name);
    std::int32_t found = -1;
    // No early exit, so the last match wins. With width 4 both Runge-Kutta names are cut to "R-K "
    // and trimmed to "R-K", and row 2 is returned rather than row 1. Trimming follows the cut
    // because the cut may end on a blank.
    for (std::size_t i = 0; i < Rows_.size(); ++i)
        if (TrimBlanks(std::string_view(Rows_[i]->Name).substr(0, width)) == wanted)
            found = static_cast<std::int32_t>(i);
    return found;
}

template class TPDEMethodList<2>;
template class TPDEMethodList<1>;

TPDE2DIntegrateMethod* PDE2DMerson = nullptr;
TPDE2DIntegrateMethod* PDE2DRungeKutta4 = nullptr;
TPDE2DIntegrateMethod* PDE2DRungeKutta1 = nullptr;
TPDE2DIntegrateMethod* PDE2DEulerM = nullptr;
TPDE1DIntegrateMethod* PDE1DMerson = nullptr;
TPDE1DIntegrateMethod* PDE1DRungeKutta4 = nullptr;
TPDE1DIntegrateMethod* PDE1DRungeKutta1 = nullptr;
TPDE1DIntegrateMethod* PDE1DEulerM = nullptr;
TPDEMethodList<2> PDE2DMethodNames;
TPDEMethodList<1> PDE1DMethodNames;

namespace {
// Owners of the eight objects; the globals only refer to them.
std::vector<std::unique_ptr<TPDE2DIntegrateMethod>> Owned2D;
std::vector<std::unique_ptr<TPDE1DIntegrateMethod>> Owned1D;

// Takes the plain pointer before ownership moves into the vector. The vector holds pointers, so
// its growth leaves the objects where they are and earlier results stay valid.
template <class T, class Owned> T* Keep(Owned& owned) {
    auto object = std::make_unique<T>();
    T* p = object.get();
    owned.push_back(std::move(object));
    return p;
}
} // namespace

void CreatePDEIntegrateMethods() {
    // One vector stands for both, as they are filled and emptied together.
    if (!Owned2D.empty())
        return;
    PDE2DMerson = Keep<TRungeKutta4M_PDE2>(Owned2D);
    PDE2DRungeKutta4 = Keep<TRungeKutta4_PDE2>(Owned2D);
    PDE2DRungeKutta1 = Keep<TRungeKutta1_PDE2>(Owned2D);
    PDE2DEulerM = Keep<TEulerM_PDE2>(Owned2D);
    PDE1DMerson = Keep<TRungeKutta4M_PDE1>(Owned1D);
    PDE1DRungeKutta4 = Keep<TRungeKutta4_PDE1>(Owned1D);
    PDE1DRungeKutta1 = Keep<TRungeKutta1_PDE1>(Owned1D);
    PDE1DEulerM = Keep<TEulerM_PDE1>(Owned1D);
    PDE2DMethodNames.Clear();
    PDE1DMethodNames.Clear();
    // The order of adding is the row number: 0 Merson, 1 fourth order, 2 first order.
    for (TPDE2DIntegrateMethod* m : {PDE2DMerson, PDE2DRungeKutta4, PDE2DRungeKutta1})
        PDE2DMethodNames.Add(m);
    for (TPDE1DIntegrateMethod* m : {PDE1DMerson, PDE1DRungeKutta4, PDE1DRungeKutta1})
        PDE1DMethodNames.Add(m);
}

// Lists and globals let go before the owners destroy the objects, so neither is left pointing at
// freed methods. Afterwards CreatePDEIntegrateMethods can build them anew.
void FreePDEIntegrateMethods() {
    PDE2DMethodNames.Clear();
    PDE1DMethodNames.Clear();
    PDE2DMerson = PDE2DRungeKutta4 = PDE2DRungeKutta1 = PDE2DEulerM = nullptr;
    PDE1DMerson = PDE1DRungeKutta4 = PDE1DRungeKutta1 = PDE1DEulerM = nullptr;
    Owned2D.clear();
    Owned1D.clear();
}

} // namespace tv
