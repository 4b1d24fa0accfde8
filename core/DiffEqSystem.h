// TDiffEqSystem: systems of ordinary differential equations x' = F(x, t) with up to 10 state variables.
// Its draw type "Traject" integrates the current state over a time interval with one of the step
// methods, paints the trajectory as a polyline on both canvases and keeps it as one record of the
// drawing store, from which the picture is redrawn, undone, written to EPS and saved in slides.
//
// A built-in system derives from it (or from the Poincaré branches) through TCompiledRightSide, which
// has the step methods call its right-hand side directly, and overrides RightSide:
//
//     class TMySystem : public TCompiledRightSide<TMySystem, TDiffEqSystem> {
//         void RightSide(const long double* X, long double T, long double* DX) override {
//             DX[0] = X[1];           // x1' = x2
//             DX[1] = -X[0];          // x2' = -x1
//         }
//     };
//
// Element 0 of X and DX is coordinate 1 (DX[0..Dimension-1] must be written). A user-defined system
// (CreateUserSystem<TDiffEqSystem>()) leaves RightSide alone: the base runs its compiled formula, with
// x1.., the parameters p1..p20 and the time t, writing y1...
//
// Trajectory record (little-endian, floats as 10-byte extended), N = Dimension:
//   0 colour (int32) | 4 |TimeInterval| | 14 TimeStep | 24 T0 | 34 X0[1..N] | then T, X[1..N] per step.
// The last 10·(N+1) bytes of a record are always its last computed point.
//
// Menu items: "&Reverse Time" is borrowed as MainMenuItems[1] and PopupMenuItems[1]; its check mark is
// kept equal to (TimeStep < 0) by every operation that changes the step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/DrawingReplay.h"
#include "core/IntegrateMethod.h"
#include "core/Saver.h"
#include "core/System.h"
#include "core/SystemDialogs.h"

namespace tv {

class FpGuard;

class TDiffEqSystem : public TSystem {
public:
    // Offers "Traject" only, with "R-K 4th order", a step of 0.01, the bound 0.001 and the interval 5.
    // CreateIntegrateMethods must have run for the method to be set.
    TDiffEqSystem();
    // A user-defined "Diff. eq." system.
    void CreateUser() override;

    // ---- Operations of the main window ----

    // The state of the newest record: colour, interval, step (and the Reverse Time marks), last point.
    std::int16_t RestoreLastDrawingState() override;
    // [Count]: Method, TimeInterval, TimeStep, IntegrFault. A missing key or a bad value keeps the field;
    // a step of 0 is a bad value (nothing could ever be drawn with it).
    std::int16_t ReadCountParams(const std::string& fileName) override;
    std::int16_t WriteCountParams() override;
    std::int16_t DrawEPS(TEPSFile& eps, Canvas& canvas) override;
    // Method, error bound, "Time interval" and "Initial time step"; a step of 0 is refused. Always 1.
    std::int16_t EditCountParams() override;
    std::int16_t Draw(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t Redraw(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t Undo(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t SetDefaults() override;
    std::int16_t LoadSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t SaveSlide(const std::string& fileName, bool fullData) override;
    // "&Reverse Time" on all draw types, the separators shown.
    TSpareItemTable SpareItems() const override;
    // Full data for the sections of the draw type "Map".
    bool CanSaveFullData() const override;
    bool CanDrawBackwards() const override;
    // TimeStep changes sign; the check marks stay.
    void ReverseTimeStep() override;
    TUserFamily Family() const override;
    // A trajectory record read from a slide: its header and start point are there and every value is a
    // finite number (as every drawing stores them), so that it can be replayed and continued.
    bool CheckSlideRecord(std::int32_t index) const override;

    // ---- The trajectory branch ----

    // Integrates |TimeInterval| from the current state and stores the trajectory as one record. 1 when
    // the whole interval was integrated; 0 after a floating-point division by zero or overflow (message
    // shown, state back at the previous point). Esc raises EStopDrawing, a step whose estimate reaches
    // IntegrFault raises EPrecisionError; the record keeps every point computed before.
    virtual std::int16_t DrawTrajectory(Canvas* canvas1, Canvas* canvas2);
    // Replays every record; X and T are as before, also when it raises.
    virtual std::int16_t RedrawTrajectories(Canvas* canvas1, Canvas* canvas2);
    virtual std::int16_t DeleteLastTrajectory();
    virtual std::int16_t SetTrajectoryDefaults();
    // The rest of LoadSlide for "Traject": [Count], the axes, then [Data] or the D lines.
    virtual std::int16_t LoadTrajectorySlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2);
    virtual std::int16_t SaveTrajectorySlide(const std::string& fileName, bool fullData);
    // The click of "&Reverse Time": the step changes sign and the check marks follow.
    virtual void ReverseTimeClick();
    // What the check mark of "&Reverse Time" shows.
    bool TimeReversed() const { return TimeStep < 0; }
    static const TSpareItem ReverseTimeItem;
    // The segment from the previous to the current point; the phase spaces on the cylinder and the torus
    // split it at the seam. Trajectories use the plain painters; separatrices use these.
    virtual void DrawSegment(Canvas* canvas1, Canvas* canvas2);
    virtual void DrawSegmentEPS(TEPSFile& eps);
    virtual std::int16_t ReplayTrajectoriesEPS(TEPSFile& eps);
    // The right-hand side: DX[0..Dimension-1] from X[0..Dimension-1] at time T. The base runs the formula
    // of a user-defined system (ECouldnotCompile when it does not compile, EFormulaRuntime on a run-time
    // error, which ends the drawing with one message) and leaves DX untouched for any other system.
    virtual void RightSide(const long double* X, long double T, long double* DX);

    // ---- Fields ----

    long double TimeInterval = 5.0L; // only its magnitude is used
    long double IntegrFault = 0.001L;
    TIntegrateMethod* Method = nullptr; // one of the program's three methods, not owned
    long double TimeStep = 0.01L;       // negative while "&Reverse Time" is on
    long double T = 0;
    long double TPrev = 0;

protected:
    // Method, the program's first method when none is set yet; raises when there is none at all.
    TIntegrateMethod& BindMethod();
    // One step of Method on x[0..Dimension-1]: the step, then the floating-point faults it raised
    // (EZeroDivide, EOverflow, EInvalidOp), then "Precision error" when the estimate reached IntegrFault.
    void IntegrationStep(TIntegrateMethod& method, FpGuard& guard, long double& h, long double& t,
                         long double* x);
    // The step itself, with the method's result (1: the estimate reached IntegrFault). A user-defined
    // system runs its formula from the stages directly; any other system calls RightSide through its
    // virtual slot, unless its class declares itself with TCompiledRightSide.
    virtual std::int16_t MethodStep(TIntegrateMethod& method, long double& h, long double& t, long double* x);
    // MethodStep bound for the steps of a drawing, called where the drawing's next MethodStep would be:
    // for a class that calls its right-hand side directly (TCompiledRightSide) and for a user-defined
    // system whose formula compiles (it is compiled here) and fits, where the method and the dimension
    // allow it. Then bound(h, IntegrFault, t, x) is MethodStep(method, h, t, x) for as long as the
    // dimension and the formula stay. Empty otherwise.
    virtual TBoundStep BindStep(TIntegrateMethod& method);
    // False when WrapPoint is known to be TSystem's, which leaves the point alone: a drawing may then
    // leave out its call at every step. True when the class is not known.
    virtual bool WrapsPoints() const;
    // The step through the virtual RightSide, whatever the class.
    std::int16_t VirtualRightSideStep(TIntegrateMethod& method, long double& h, long double& t,
                                      long double* x);
    // The right-hand side of a user-defined system: its formula.
    void FormulaRightSide(const long double* X, long double T, long double* DX);
    // The formula as the stages call it, once its program is compiled and fits the arrays: the program
    // and the parameters p1... One type for MethodStep and BindStep, so that both run the same bodies.
    struct TFormulaCall {
        FormulaProgram* Program;
        const long double* Params;
        void operator()(const long double* X, long double T, long double* DX) const;
    };
    // The check marks of "&Reverse Time" from the sign of TimeStep.
    void SyncReverseTimeChecks();
    // The common start of LoadSlide: the file name to read ("" = nothing to do, result 1) and the
    // [System]/[Graph] check with its message. Returns -1 when the branch's own part should follow with
    // `file`, else the result.
    std::int16_t BeginLoadSlide(const std::string& fileName, std::string& file);
    // Counting dialog of the branch: shows the rows, and repeats the dialog (after a beep) with what was
    // typed while `refused` names a row it will not take, as a refused OK keeps a dialog open. True when
    // the user confirmed a change; values, method and error then hold the new settings.
    static bool RunCountDialog(const std::vector<std::string>& names, std::vector<TCountValue>& values,
                               TIntegrateMethod*& method, long double& error,
                               const std::function<bool(const std::vector<TCountValue>&)>& refused);
    // Sets the pens of both canvases.
    static void SetPens(Canvas* canvas1, Canvas* canvas2, TColor color);
    // After a fault that ended a drawing: X[1..Dimension] and T go back to the previous point.
    void BackToPreviousPoint();
};

// A built-in system declares its right-hand side compiled in by deriving from
// TCompiledRightSide<TItself, TBase> instead of TBase:
//
//     class TLorenzSystem : public TCompiledRightSide<TLorenzSystem, TDiffEqSystem> { ... };
//
// Each integration step then runs the method's scheme with TItself::RightSide called directly from the
// stages instead of through a virtual call per stage; the step bodies are made where the class's virtual
// table is, normally in the file that defines RightSide, so the compiler may inline it there. The
// numbers are the same: it is the same scheme code. An object of a class derived further, which may
// have its own RightSide, steps through the virtual call unless that class declares itself too.
template <class Derived, class Base> class TCompiledRightSide : public Base {
public:
    using Base::Base;

protected:
    std::int16_t MethodStep(TIntegrateMethod& method, long double& h, long double& t,
                            long double* x) override {
        if (typeid(*this) != typeid(Derived)) [[unlikely]]
            return this->VirtualRightSideStep(method, h, t, x);
        TCall f{static_cast<Derived*>(this)};
        return method.StepWith(f, this->Dimension, h, this->IntegrFault, t,
                               std::span<long double>(x, TSystem::MaxDimension));
    }
    TBoundStep BindStep(TIntegrateMethod& method) override {
        if (typeid(*this) != typeid(Derived)) [[unlikely]]
            return {};
        return method.Bind(TCall{static_cast<Derived*>(this)}, this->Dimension);
    }
    bool WrapsPoints() const override {
        if (typeid(*this) != typeid(Derived)) [[unlikely]]
            return true;
        return !std::is_same_v<decltype(&Derived::WrapPoint), bool (TSystem::*)()>;
    }

private:
    // The right-hand side as the stages call it: Derived's own, without the virtual call. One type for
    // MethodStep and BindStep, so that both run the same step bodies.
    struct TCall {
        Derived* Self;
        void operator()(const long double* X, long double T, long double* DX) const {
            Self->Derived::RightSide(X, T, DX);
        }
    };
};

// ---- Helpers of the differential-equation branches ----

// A percentage as the progress gauge takes it: rounded, halves to even.
std::int32_t GaugePercent(long double percent);

// The pixel of a picture position as the trajectory painter rounds it: RoundToPixel's result (halves to
// even, held within the int range; EInvalidOp when not finite or beyond the 64-bit range), without a
// library call for the positions a picture has.
int TrajectoryPixel(long double v);

// A "%g" number of the slide files (up to 15 significant digits, '.').
std::string SlideNumber(long double value);

// Keeps X and T of a system and puts them back when it goes, also when an exception passes: replays run
// the stored points through the state.
class TStateKeeper {
public:
    TStateKeeper(TSystem& system, long double& t) : System_(system), TRef_(t), X_(system.X), T_(t) {}
    ~TStateKeeper() {
        System_.X = X_;
        TRef_ = T_;
    }
    TStateKeeper(const TStateKeeper&) = delete;
    TStateKeeper& operator=(const TStateKeeper&) = delete;

private:
    TSystem& System_;
    long double& TRef_;
    std::array<long double, TSystem::MaxDimension + 1> X_;
    long double T_;
};

} // namespace tv
