// The parabolic (reaction-diffusion) systems: Dim fields on a uniform grid of N nodes per space axis,
// advanced by the method of lines. The right-hand side is evaluated node by node from the node's values
// and finite differences of its neighbourhood; an integrator of pde/PDEInteg.h advances the whole grid;
// one Draw integrates over TimeInterval, draws as it goes and stores the run as one record.
//
// TParabolicSystem holds what both space dimensions share, the run loop and its record included;
// TParabolic2DSystem and TParabolic1DSystem add the boundary values, the difference stencils and the
// integrator of their dimension. Indexes are 1-based; node arrays handed to NodeRightHandSide are
// 0-based (element 0 is variable 1), as the right-hand sides of the differential equations are.
#pragma once

#include "core/ColorAxis.h"
#include "core/FormulaProgram.h"
#include "core/System.h"
#include "core/SystemDialogs.h"
#include "pde/GridList.h"
#include "pde/PDEInteg.h"
#include "platform/ImageCanvas.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tv {

// Width in characters of the method name in a run record.
inline constexpr int MethodNameWidth = 40;
// Bytes of a run record before the start grid: colour, interval, step, method name, error bound, time.
inline constexpr int PDERecordHeader = 44 + MethodNameWidth;

// The constants of a built-in system, which its constructor hands to Configure: one table row.
struct TPDEAxisRow {
    const char* Name;
    long double Min, Max;
    TColor MinColor, MaxColor;
    int Colors;
};
struct TPDEBuiltInRow {
    std::int32_t Dim;
    std::int32_t NodeCount;
    long double AreaWidth;
    std::vector<std::string> Text;
    std::vector<long double> Params; // P1, P2, ...
    long double TimeInterval;
    long double TimeStep;
    std::int32_t StepsBeforePaint;
    bool Periodic;
    std::uint8_t DrawRegime;
    std::vector<TPDEAxisRow> Axes; // one per variable
};

class TParabolicSystem : public TSystem {
public:
    TParabolicSystem();
    ~TParabolicSystem() override;

    // ---- The model ----

    // The right-hand side at CurrentNode: DX[k - 1] for variable k from the node's values X[k - 1] and
    // the differences of EvaluatedGrids. The base runs the formula of a user-defined system (compiling
    // it first when needed; ECouldnotCompile when it does not compile, EFormulaRuntime at a run-time
    // error) and leaves DX as it is for any other.
    virtual void NodeRightHandSide(const long double* X, long double T, long double* DX);
    // The user's formula: variables u1.., results v1.., p1..p20, t and the difference functions of
    // IndexFuncs.
    std::int16_t Compile(std::int16_t maxParams, std::int32_t& nParam, std::int16_t timeAllowed) override;
    // Resizes every grid and boundary store to n nodes per axis (all values 0) and keeps the index axes
    // and the stored-node blocks inside 1..n. n below 2 (the spacing divides by n - 1) raises a range
    // error, a grid beyond the memory reported EOutOfMemory; either keeps the old grids.
    virtual void SetNodeCount(std::int32_t n) = 0;
    // The differences of variable k at CurrentNode; here they raise "Invalid derivative function called".
    virtual long double Delta(std::int32_t k);
    virtual long double DX(std::int32_t k);
    virtual long double DY(std::int32_t k);
    virtual long double D2X(std::int32_t k);
    virtual long double D2Y(std::int32_t k);

    // Width of the spatial area; the node spacing follows it.
    void SetAreaWidth(long double w);
    std::int16_t SetDefaults() override;
    std::int16_t ClearExtraData() override;
    std::int16_t Draw(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t Redraw(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t Undo(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t RestoreLastDrawingState() override;
    // ---- Slides (pde/PDESlides.cpp) ----

    // A slide holds the settings, the start grid and one [Drawing] line per stored run; loading runs
    // the lines again. [System], [Graph], [ColorPlane] (two dimensions) and [Count] are judged as one
    // whole against the node count that will be in force: a refused slide changes nothing.
    std::int16_t LoadSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t SaveSlide(const std::string& fileName, bool fullData) override;
    std::int16_t WriteSystemAndGraph() override;
    std::int16_t ReadSystemAndGraph(const std::string& fileName) override;
    std::int16_t WriteCountParams() override;
    std::int16_t ReadCountParams(const std::string& fileName) override;
    // [InitialDistr]: the start state of the first stored run, else the present time and grid.
    void WriteInitialDistribution();
    // The time and the node lines of section ("[InitialDistr]" or "[CurrentDistr]") into Time and
    // CurrentGrids, in one pass; the first line that does not fit ends the reading.
    void ReadDistribution(const std::string& fileName, const std::string& section);
    // The [Drawing] value of record index of the drawing store.
    std::string DrawingLineOf(std::int32_t index) const;
    // Reads the fields of one [Drawing] value into the settings, each as soon as it is parsed; raises
    // at the first field that does not parse or does not fit the grid.
    void ApplyDrawingLine(const std::string& value);

    // ---- The dialogs ----

    // Computation options: 2 when the node count changed (the drawings were cleared), else 1.
    std::int16_t EditCountParams() override;
    // Plot options: 3 when accepted with a change (the picture was redrawn), else 1.
    std::int16_t EditGraphParams() override;
    // Initial conditions: 3 when the grid or the time was set (the picture was redrawn), else 1.
    std::int16_t EditInitialPoint() override;
    // Whether n nodes per axis fit into the memory reported for this system's variables.
    bool NodeCountFits(long double n) const;
    // The integrators of this space dimension as the counting dialog offers them, and the row of the one
    // in use (-1 when it is not among them).
    virtual std::vector<TMethodChoice> MethodChoices() const = 0;
    virtual std::int32_t MethodRow() const = 0;
    virtual void SetMethodRow(std::int32_t row) = 0;

    // ---- The run ----

    // One Draw: integrates the grid over TimeInterval from Time, draws as it goes and stores the run as
    // one record. 1 when the whole interval was integrated; 0 when the memory warning was declined or a
    // division by zero, overflow or underflow ended the run (shown in a message box; the grid and Time
    // stay at the last good step). Other exceptions ("Precision error", EStopDrawing, ...) pass on, the
    // record keeping the steps completed. A zero TimeStep raises EZeroDivide, one that is not finite
    // EInvalidOp, before anything is stored.
    virtual std::int16_t RunComputation(Canvas* canvas1, Canvas* canvas2);
    // The size in bytes of the record the next run would store.
    long double MemoryEstimate() const;
    // The number of steps of one run and the length of its last step: the interval is cut into whole
    // steps of |TimeStep|, a quotient within rounding of a whole number counting as that number, and a
    // remainder makes one shorter last step.
    void CountSteps(std::int64_t& steps, long double& lastStep) const;

    // The picture of the current regime from the current state: the colour plane (two dimensions), the
    // spatial plot or the time plot; 0 when the regime has none.
    virtual std::int16_t RedrawPicture(Canvas* canvas1, Canvas* canvas2);
    // The pictures a run advances. The run loop calls them per step as the regime asks (the plane and the
    // spatial plot every StepsBeforePaint steps, the time plot at every step) and once more at the end
    // when the last step was not drawn. Here they draw nothing.
    virtual std::int16_t DrawColorPlane(Canvas* canvas1, Canvas* canvas2);
    virtual std::int16_t DrawSpatialPlot(Canvas* canvas1, Canvas* canvas2);
    virtual std::int16_t DrawTimePlotStep(Canvas* canvas1, Canvas* canvas2);

    // ---- Pictures, mouse and texts (pde/PDEAxes.cpp, pde/PDEMouse.cpp, pde/SpatialPlot.cpp,
    // pde/TimePlot.cpp) ----

    // The spatial plot rebuilt after DrawAxes(true): the current state only, as nothing else is kept.
    virtual std::int16_t RedrawSpatialPlot(Canvas* canvas1, Canvas* canvas2);
    // The time plot rebuilt from the node blocks of every stored run, each in its own colour.
    virtual std::int16_t DrawTimePlotFromHistory(Canvas* canvas1, Canvas* canvas2);
    std::int16_t SetScale() override;
    // Sets the plotted index axes' values to the pixel (plane views) and the fixed indexes to theirs.
    std::int16_t MouseToNode(std::int32_t x, std::int32_t y);
    std::string GetPointText(std::int32_t x, std::int32_t y) override;
    std::string GetStateText() override;
    TSpareItemTable SpareItems() const override;
    // "Set Initial Conditions by Mouse Only": a click edits the node instead of opening the dialog.
    bool MouseOnly() const;
    void MouseOnlyClick();
    // Whether the plotted axis p (1..3) is a grid-index axis, a time axis.
    bool IsIndexAxis(int p) const;
    bool ShowsTime() const;

    // The canvases of the last DrawAxes (not owned; null before): a dialog that changed the picture
    // redraws it on them.
    Canvas* DrawCanvas1 = nullptr;
    Canvas* DrawCanvas2 = nullptr;
    // The axes as last painted outside the colour plane; each new frame starts from a copy.
    std::unique_ptr<ImageCanvas> AxesBackground;
    // Starts a frame from the kept axes on `canvas`.
    void PutAxesBackground(Canvas* canvas);

    // Nodes of stored-node block b (1, 2) per variable; 0 when inactive or empty.
    std::int64_t BlockNodes(int b) const;
    // The space dimension of the grid: 2 or 1.
    virtual int Rank() const = 0;

    // ---- Fields ----

    std::vector<std::unique_ptr<TColorAxis>> ColorAxes;   // entry k - 1 for variable k
    std::array<std::unique_ptr<TIndexAxis>, 4> IndexAxes; // 1..3
    std::unique_ptr<TTimeAxis> TimeAxis;
    std::array<std::int32_t, 3> CurrentNode{0, 1, 1}; // 1..2
    std::array<long double, 3> IndexValues{0, 1, 1};
    std::array<long double, 3> IndexPrevValues{};
    long double Time = 0;
    long double PrevTime = 0;
    std::uint8_t DrawRegime = 0; // 0 colour plane, 1 spatial plot, 2 time plot
    std::int32_t CurrentVariable = 1;
    std::array<std::int32_t, 4> FixedIndex{};
    std::array<std::int32_t, 4> FixedIndexValue{};
    std::int32_t FixedIndexCount = 0;
    std::int32_t NodeCount = 30;
    long double TimeInterval = 1;
    long double AreaWidth = 1;
    long double NodeSpacing = 1.0L / 29;
    long double NodeSpacingSquared = NodeSpacing * NodeSpacing;
    std::int32_t StepsBeforePaint = 5;
    long double IntegrFault = 0.001L;
    long double TimeStep = 0.01L;
    bool PeriodicalBoundCond = false;
    // Blocks b = 1, 2 of nodes stored at every step, per index axis a = 1..3; inactive while Min[b][1] is 0.
    std::array<std::array<std::int32_t, 4>, 3> IndexIntervalMin{};
    std::array<std::array<std::int32_t, 4>, 3> IndexIntervalMax{};
    std::int32_t SurfaceColumn = 0;
    std::int32_t SurfaceRow = 0;
    // The difference functions a user's formula may name; empty in built-in systems.
    std::vector<FormulaFunction> IndexFuncs;

    // The state and the integrator's result, swapped after every step; the lists the differences read.
    TGridList CurrentGrids;
    TGridList NextGrids;
    const TGridList* EvaluatedGrids = nullptr;

protected:
    // Keeps what the common axes painter left on canvas2 as the background of the next frames.
    void KeepAxesBackground(Canvas* canvas2);
    // The grid changes at a click: asks before stored drawings are given up (they would replay from the
    // old start grid); true when the edit may go on, the store then emptied.
    bool MayEditStoredGrid();
    // A click that opened the initial-conditions dialog: a new grid empties the store, as the command does.
    std::int16_t EditInitialPointByClick();

    // The method of the concrete dimension: size its stages, install the derivatives, take one step,
    // and its name for the record and its lookup by name.
    virtual void PrepareMethod() = 0;
    virtual long double StepMethod(long double& t, long double dt) = 0;
    virtual std::string MethodName() const = 0;
    virtual void SelectMethod(const std::string& name) = 0;
    // The fixed boundary values: taken from CurrentGrids for variable k, and put back after a step.
    virtual void StoreBoundaryValues(std::int32_t k) = 0;
    virtual void PutBackBoundaryValues() = 0;
    // Allocates and releases the variables' grids, boundary stores and colour axes.
    void AllocateVariables(std::int32_t dim);
    // Creates the time and index axes (the constructors).
    void CreateAxes();
    // Common steps of SetNodeCount: checks n and the memory for Dim fields, sets NodeCount and the
    // spacing, resizes both grid lists (zeroed), clamps the index axes and resets or clamps the blocks.
    void ResizeGrids(std::int32_t n);
    // Keeps the active blocks' bounds inside 1..NodeCount on the axes the dimension uses.
    void ClampBlocks();
    // A built-in system's constants: dimension, node count (while the equations are still empty, so the
    // blocks get their defaults), width, equations, parameters, counting settings, boundary, regime and
    // the colour axes.
    void Configure(const TPDEBuiltInRow& row);

private:
    std::int16_t RunSteps(Canvas* canvas1, Canvas* canvas2);
    void WriteRecordHeader();
    void WriteStepEntry();
    // The picture of the regime after a step; true when something was drawn.
    bool DrawAfterStep(Canvas* canvas1, Canvas* canvas2, std::int32_t& counter);
};

// What depends on the space dimension only through the integrator's type: the method in use and how a
// run prepares it, steps it, stores its name and finds it again by name.
template <int R> class TParabolicSystemOf : public TParabolicSystem {
public:
    TParabolicSystemOf() : Method(PDERungeKutta1Of<R>()) {}
    int Rank() const override { return R; }
    // The callback a run installs in the integrator.
    virtual TGridDerivatives DerivativesCallback() = 0;

    TPDEIntegrateMethodOf<R>* Method; // one of the program's integrators, not owned

protected:
    void PrepareMethod() override {
        if (!Method)
            Method = PDERungeKutta1Of<R>();
        Method->SetSize(Dimension, NodeCount);
        Method->Derivatives = DerivativesCallback();
    }
    long double StepMethod(long double& t, long double dt) override {
        return Method->Step(t, CurrentGrids, dt, NodeSpacing, IntegrFault, NextGrids);
    }
    std::string MethodName() const override { return Method ? Method->Name : std::string(); }
    std::vector<TMethodChoice> MethodChoices() const override {
        std::vector<TMethodChoice> choices;
        const TPDEMethodList<R>& list = PDEMethodNamesOf<R>();
        for (std::int32_t i = 0; i < list.Count(); ++i)
            choices.push_back({list.Names(i), list.Objects(i)->HasErrorEstimate()});
        return choices;
    }
    std::int32_t MethodRow() const override {
        const TPDEMethodList<R>& list = PDEMethodNamesOf<R>();
        for (std::int32_t i = 0; i < list.Count(); ++i)
            if (list.Objects(i) == Method)
                return i;
        return -1;
    }
    void SetMethodRow(std::int32_t row) override {
        if (row >= 0 && row < PDEMethodNamesOf<R>().Count())
            Method = PDEMethodNamesOf<R>().Objects(row);
    }
    void SelectMethod(const std::string& name) override {
        const std::int32_t i = PDEMethodNamesOf<R>().IndexOfStored(name, MethodNameWidth);
        if (i >= 0)
            Method = PDEMethodNamesOf<R>().Objects(i);
    }
};

class TParabolic2DSystem : public TParabolicSystemOf<2> {
public:
    TParabolic2DSystem();

    // A "Diffusion 2D" system: dx, dy, d2x, d2y, delta.
    void CreateUser() override;
    void SetDimension(std::int32_t n) override;
    void SetNodeCount(std::int32_t n) override;
    // The five-point Laplacian; inline, since every right-hand side takes it at every node.
    long double Delta(std::int32_t k) override {
        const std::int32_t i = CurrentNode[1], j = CurrentNode[2], n = NodeCount;
        if (i >= 2 && i <= n - 1 && j >= 2 && j <= n - 1) {
            const long double* u = EvaluatedGrids->Field(k) + std::ptrdiff_t(i - 1) * n + (j - 1);
            return (u[n] + u[-n] + u[1] + u[-1] - 4 * u[0]) / NodeSpacingSquared;
        }
        return EdgeDelta(k);
    }
    long double DX(std::int32_t k) override;
    long double DY(std::int32_t k) override;
    long double D2X(std::int32_t k) override;
    long double D2Y(std::int32_t k) override;
    std::int16_t ClearExtraData() override;
    // One cell per node of the visible index range, coloured by the shown variable's colour axis; the
    // cells are painted off screen (canvas2) and copied to canvas1 in one block.
    std::int16_t DrawColorPlane(Canvas* canvas1, Canvas* canvas2) override;
    // The cell of visible position (I, J) (1, 1 at the bottom left) in `color`, on canvasB then canvasA.
    void FillNodeRect(std::int32_t I, std::int32_t J, Canvas* canvasA, Canvas* canvasB, TColor color);
    // The colour plane's frame on one canvas: titles, a grid line on every cell boundary, index labels.
    // Sets the plot rectangle's left edge and bottom edge; t is the top, r the right edge, h the height.
    void DrawColorPlaneFrame(TAxis& a1, TAxis& a2, Canvas& canvas, int& l, int& b, int t, int r, int h);
    std::int16_t DrawAxes(bool erase, Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t SetScale() override;
    std::int16_t ScreenToPoint(std::int32_t x, std::int32_t y) override;
    std::int16_t GetScreenPointF(long double& x, long double& y) override;
    std::int16_t MouseSetPoint(std::int32_t x, std::int32_t y) override;
    std::string GetPointText(std::int32_t x, std::int32_t y) override;
    std::int16_t DrawSpatialPlot(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t RedrawSpatialPlot(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t DrawTimePlotStep(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t DrawTimePlotFromHistory(Canvas* canvas1, Canvas* canvas2) override;
    // The cut along the free index at the fixed value of the other, node to node.
    void DrawCutProfile(Canvas* canvasA, Canvas* canvasB);
    // The next segment of surface row SurfaceRow, for the hidden-line renderer.
    int NextSurfaceSegment(int& x1, int& y1, int& x2, int& y2);

    // Variable k at node (i, j), where i and j may lie one beyond the grid (0 or N + 1).
    long double BoundaryValue(std::int32_t k, std::int32_t i, std::int32_t j) const;
    void StoreBoundaryValues(std::int32_t k) override;
    // The time derivatives of every variable at every node of grid at time t. Under fixed boundaries the
    // edge nodes keep their stored values, so their derivative is 0.
    void GridDerivatives(const TGridList& grid, TGridList& derivs, long double t);
    // The same sweep with node(X, T, DX) as the node right-hand side.
    template <class F> void SweepNodes(const TGridList& grid, TGridList& derivs, long double t, F&& node);
    // The sweep calling the right-hand side of the final class T directly, so that it and the differences
    // it takes are inlined into the loop.
    template <class T> void GridDerivativesOf(const TGridList& grid, TGridList& derivs, long double t) {
        T& self = static_cast<T&>(*this);
        SweepNodes(grid, derivs, t, [&self](const long double* x, long double tt, long double* dx) {
            self.T::NodeRightHandSide(x, tt, dx);
        });
    }
    // The callback a run installs in the integrator: GridDerivatives here, a direct sweep in the built-in
    // systems.
    TGridDerivatives DerivativesCallback() override;

    // Stored values along the edges i = 1, i = N, j = 1, j = N: field k, node m at (k, m).
    TGridList EdgeValuesI1, EdgeValuesIN, EdgeValuesJ1, EdgeValuesJN;
    long double CellWidth = 0, CellHeight = 0;
    std::int32_t PlaneColumns = 0, PlaneRows = 0;

protected:
    void PutBackBoundaryValues() override;

private:
    long double EdgeDelta(std::int32_t k) const;
};

template <class F>
void TParabolic2DSystem::SweepNodes(const TGridList& grid, TGridList& derivs, long double t, F&& node) {
    EvaluatedGrids = &grid;
    const std::int32_t n = NodeCount, dim = Dimension;
    const bool fixed = !PeriodicalBoundCond;
    const std::size_t field = grid.FieldLength();
    std::array<long double, MaxDimension> x{}, dx{};
    for (std::int32_t i = 1; i <= n; ++i)
        for (std::int32_t j = 1; j <= n; ++j) {
            const std::size_t at = std::size_t(i - 1) * std::size_t(n) + std::size_t(j - 1);
            if (fixed && (i == 1 || i == n || j == 1 || j == n)) {
                // The edges are held at their stored values: moving them inside a step would cost the
                // multi-stage methods their order there.
                for (std::int32_t k = 0; k < dim; ++k)
                    derivs.Data()[std::size_t(k) * field + at] = 0;
                continue;
            }
            CurrentNode[1] = i;
            CurrentNode[2] = j;
            for (std::int32_t k = 0; k < dim; ++k)
                x[std::size_t(k)] = grid.Data()[std::size_t(k) * field + at];
            node(x.data(), t, dx.data());
            for (std::int32_t k = 0; k < dim; ++k)
                derivs.Data()[std::size_t(k) * field + at] = dx[std::size_t(k)];
        }
}

class TParabolic1DSystem : public TParabolicSystemOf<1> {
public:
    TParabolic1DSystem();

    // A "Diffusion 1D" system: dx, d2x, delta.
    void CreateUser() override;
    void SetDimension(std::int32_t n) override;
    void SetNodeCount(std::int32_t n) override;
    long double Delta(std::int32_t k) override;
    long double DX(std::int32_t k) override;
    std::int16_t ClearExtraData() override;
    long double BoundaryValue(std::int32_t k, std::int32_t i) const;
    void StoreBoundaryValues(std::int32_t k) override;
    // As in two dimensions; under fixed boundaries the two end nodes get derivative 0.
    void GridDerivatives(const TGridList& grid, TGridList& derivs, long double t);
    TGridDerivatives DerivativesCallback() override;

    std::vector<long double> EndValuesLeft, EndValuesRight; // element k - 1 for variable k

    std::int16_t DrawAxes(bool erase, Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t MouseSetPoint(std::int32_t x, std::int32_t y) override;
    std::int16_t DrawSpatialPlot(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t RedrawSpatialPlot(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t DrawTimePlotStep(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t DrawTimePlotFromHistory(Canvas* canvas1, Canvas* canvas2) override;
    // The current profile, node to node.
    void DrawCurrentProfile(Canvas* canvasA, Canvas* canvasB);
    // The next segment of the current profile, for the hidden-line renderer.
    int NextProfileSegment(int& x1, int& y1, int& x2, int& y2);

protected:
    void PutBackBoundaryValues() override;
};

} // namespace tv
