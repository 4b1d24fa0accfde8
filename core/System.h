// TSystem: the root of every dynamical system the program computes. A system holds its own state (the
// current point, the parameters, the axis table with the plotted axes, the plot kind, the formulas of a
// user-defined system) and answers the operations through which the main window drives it: dialogs,
// drawing, redraw, undo, zoom, slides, EPS pictures, menu items and status texts.
//
// Results: operations return 1 when done and 0 when they failed; dialog operations return 2 when the
// user confirmed a change and 1 otherwise. Canvas1 is the plot control on screen and Canvas2 the
// off-screen picture; drawing operations paint on each one that is not null.
//
// Containers of numbers are 1-based as in the rest of the program: X[1..10], Params[1..20], Scale[1..4],
// CurAxis[1..3], MainMenuItems[1..4]; element 0 is unused. The axis table is Axes[drawType][0..10];
// Axis(drawType, j) reaches axis j = 1..11.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/Axis.h"
#include "core/Globals.h"
#include "core/SpareItems.h"
#include "platform/Canvas.h"

namespace tv {

class FormulaProgram;
struct FormulaOptions;
class TEPSFile;
class TMenuItem;
class TAxesTarget;
class TDiffEq3_2System;

class TSystem {
public:
    static constexpr int MaxDimension = 10;
    static constexpr int MaxParams = 20;
    static constexpr int AxesPerRow = 11;

    // Creates the empty axis table (44 unnamed axes) and nothing else: the concrete constructor then sets
    // the dimension, name, equations, parameters, draw types, axes, plotted axes and initial point, and
    // calls SetDefaults last.
    TSystem();
    virtual ~TSystem();
    TSystem(const TSystem&) = delete;
    TSystem& operator=(const TSystem&) = delete;

    // Turns a system just constructed into a user-defined one: IsUser, not compiled, an empty formula text
    // of FormulaTextCapacity bytes and a code buffer of MaxFormulaCode words. Branch overrides call this
    // and set TypeName. Use CreateUserSystem<T>() to construct and convert in one go.
    virtual void CreateUser();

    // ---- The operations of the main window, in their fixed order ----

    virtual void SetDimension(std::int32_t n);
    // The current point in pixels, rounded (halves to even). A coordinate that is not a finite number of
    // pixels raises EInvalidOp; a finite one beyond the 32-bit range is held at its end.
    virtual std::int16_t GetScreenPoint(std::int32_t& x, std::int32_t& y);
    // The current and the previous point in pixels, unrounded.
    virtual std::int16_t GetScreenPointF(long double& x, long double& y);
    virtual std::int16_t GetPrevScreenPointF(long double& x, long double& y);
    // Plane view only: sets the values of the two plotted axes (and so the current point) to the pixel.
    virtual std::int16_t ScreenToPoint(std::int32_t x, std::int32_t y);
    // The slide's [Data] section into the drawing store, then Redraw and RestoreLastDrawingState; 1 when
    // read and replayed. 0 when there is none or a line or a record (CheckSlideRecord) is unreadable; the
    // store then holds what it held before.
    virtual std::int16_t ReadSlideData(const std::string& fileName, Canvas* canvas1, Canvas* canvas2);
    // Every branch: the state from which the next drawing continues, from the last stored record.
    virtual std::int16_t RestoreLastDrawingState();
    // Every branch: the [Count] section of a slide.
    virtual std::int16_t ReadCountParams(const std::string& fileName);
    virtual std::int16_t WriteCountParams();
    // The [System] and [Graph] sections of a slide.
    virtual std::int16_t ReadSystemAndGraph(const std::string& fileName);
    virtual std::int16_t WriteSystemAndGraph();
    // Brings periodic coordinates into their fundamental interval; true when one changed. None here.
    virtual bool WrapPoint();
    // Background (with erase) and axes into an EPS file, texts measured on `canvas` (the off-screen
    // picture's canvas). The system's point is unchanged afterwards, also when it raises.
    virtual std::int16_t DrawAxesEPS(bool erase, TEPSFile& eps, Canvas& canvas);
    // The whole picture into EPS; raises "Sorry, not implemented yet" here.
    virtual std::int16_t DrawEPS(TEPSFile& eps, Canvas& canvas);
    // Dialogs: 2 when the user confirmed a change, 1 otherwise.
    virtual std::int16_t EditParameters();
    virtual std::int16_t EditCountParams();
    virtual std::int16_t EditGraphParams();
    virtual std::int16_t EditInitialPoint();
    // Background (with erase) and axes of the current draw type on both canvases; sets the plot
    // rectangle and the scale. The system's point and the canvases' pen colour are as before.
    virtual std::int16_t DrawAxes(bool erase, Canvas* canvas1, Canvas* canvas2);
    // Every branch: compute one drawing from the current state, paint it, store it as one record; 1 when
    // it ended normally.
    virtual std::int16_t Draw(Canvas* canvas1, Canvas* canvas2);
    // Every branch: DrawAxes(true, ...) and replay every stored drawing.
    virtual std::int16_t Redraw(Canvas* canvas1, Canvas* canvas2);
    // The picture as an EPS file of width × height pixels. A failure raises and leaves an existing file
    // as it was.
    virtual std::int16_t SaveEPS(const std::string& fileName, Canvas& canvas, std::int32_t width,
                                 std::int32_t height);
    // Every branch: drop the last drawing, Redraw, RestoreLastDrawingState.
    virtual std::int16_t Undo(Canvas* canvas1, Canvas* canvas2);
    virtual std::int16_t SetDefaults();
    // Empties the drawing store.
    virtual std::int16_t ClearData();
    virtual std::int16_t ClearExtraData();
    // Scale and InvScale from the plot rectangle and the plotted ranges.
    virtual std::int16_t SetScale();
    // Plane view only: the plotted ranges become the world rectangle under the pixel rectangle r; the
    // current point stays.
    virtual std::int16_t ZoomToRect(const TRect& r);
    virtual std::int16_t MouseSetPoint(std::int32_t x, std::int32_t y);
    // Every branch: read and rebuild, or write, a whole slide.
    virtual std::int16_t LoadSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2);
    virtual std::int16_t SaveSlide(const std::string& fileName, bool fullData);
    // The spare menu items the main window lends while the system is current (entry k - 1 of each list is
    // item k): the rows of SpareItems() take theirs, and the separators fare as the table says. 1.
    virtual std::int16_t InstallMenuItems(std::array<TMenuItem*, 4>& mainItems,
                                          std::array<TMenuItem*, 4>& popupItems, TMenuItem* mainSeparator,
                                          TMenuItem* popupSeparator);
    virtual std::int16_t SetRussianCaptions();
    virtual std::int16_t SetEnglishCaptions();
    // The items hidden, unbound and given back; the separators hidden unless the table leaves them alone.
    virtual std::int16_t RemoveMenuItems();
    // "Tavrel - [<Name> - <draw type>]".
    virtual std::string GetCaption();
    // The world coordinates under a pixel of a plane picture, two lines.
    virtual std::string GetPointText(std::int32_t x, std::int32_t y);
    // CR LF, then " <name>=<value>" CR LF for each named axis of the current row.
    virtual std::string GetStateText();
    // Compiles FormulaText into Code; the compiler's result (0), -1 on failure. A failure leaves the
    // system not compiled.
    virtual std::int16_t Compile(std::int16_t maxParams, std::int32_t& nParam, std::int16_t timeAllowed);
    // The common work of Compile for the options of a branch: on success Code, Program, nParam and
    // Compiled are set and the result is 0; otherwise -1 with the system not compiled.
    std::int16_t CompileFormula(const FormulaOptions& options, std::int32_t& nParam);
    // The value of the key Frequency that a user-defined forced system adds to its [System] keys; empty
    // (no such key) for every other system.
    virtual std::string FrequencyText() const;
    // Whether record `index` of the drawing store, just read from a slide's [Data], can be replayed and
    // continued safely: branches check what bounds their reads and allocations. Here: the colour is there.
    virtual bool CheckSlideRecord(std::int32_t index) const;

    // ---- What the system can do, asked by the main window and the user-system editor ----

    // The commands the system adds on spare menu items, one row each. None here.
    virtual TSpareItemTable SpareItems() const;
    // Pictures painted through the 256-entry palette: the default palette is loaded anew when the system
    // is selected. False here.
    virtual bool UsesPalette() const;
    // Whether a slide of the present picture can carry the full computed data ([Data]). False here.
    virtual bool CanSaveFullData() const;
    // Whether the system has a time step that can run backwards (Ctrl with a drawing command), and the
    // change of its sign. Neither here.
    virtual bool CanDrawBackwards() const;
    virtual void ReverseTimeStep();
    // The kind of equations, as the user-system editor and file tell them apart. Other here.
    virtual TUserFamily Family() const;
    // The periodically forced equation with its forcing frequency; none here.
    virtual TDiffEq3_2System* ForcedEquation();

    // ---- Plain operations ----

    TPoint GetScreenPos();
    long double GetInvScale(int i) const;
    // The segment from the previous to the current point, clipped to the plot rectangle, with each
    // canvas's pen. Non-finite end points raise EInvalidOp.
    void DrawSegmentOnCanvases(Canvas* canvas1, Canvas* canvas2);
    // The same segment into EPS, unrounded.
    void DrawSegmentEPSClipped(TEPSFile& eps);
    // Replaces the formula text by at most capacity - 1 bytes of source; the system is then not compiled.
    void SetFormulaText(const std::string& source, std::int32_t capacity);
    // Makes the formula runnable: compiles it when not Compiled (Compile(MaxParams, NParam, timeAllowed)),
    // and adopts Code put in place without Compile only when it passes the compiler's checks. Raises
    // ECouldnotCompile when neither gives a program.
    void PrepareFormula(std::int16_t timeAllowed);
    // Runs the compiled formula once: x[0..] holds x1.., y[0..] receives y1... Compiles first when not
    // Compiled (Compile(MaxParams, NParam, timeAllowed)) and raises ECouldnotCompile when that fails.
    // False after a run-time error, which the formula library has reported.
    bool RunFormula(long double t, std::span<const long double> x, std::span<long double> y,
                    std::int16_t timeAllowed);
    // The keys of [System] that describe a user-defined system (Type, Category, Dimension, Text1..,
    // NParam, Frequency, DefaultSlide, each under its condition), in file order; none for a built-in one.
    std::vector<std::pair<std::string, std::string>> UserSystemKeys() const;
    // Writes those keys to SlideFile.
    void WriteUserSystemText();

    // Axis j (1..11) of the row of a draw type; EListError outside the table.
    TAxis& Axis(int drawType, int j);
    const TAxis& Axis(int drawType, int j) const;
    // The plotted axis at position i (1..3); raises when none is set there.
    TAxis& PlottedAxis(int i) const;

    // ---- Fields ----

    std::array<TMenuItem*, 5> MainMenuItems{};  // 1..4, borrowed
    std::array<TMenuItem*, 5> PopupMenuItems{}; // 1..4, borrowed
    TMenuItem* MainSeparator = nullptr;
    TMenuItem* PopupSeparator = nullptr;
    // Pixels per world unit. Plane: 1 horizontal, 2 vertical. Oblique: 1 horizontal per unit of axis 1,
    // 2 horizontal per unit of the depth axis, 3 vertical per unit of axis 3, 4 vertical per unit of depth.
    std::array<long double, 5> Scale{};
    std::array<long double, 5> InvScale{};
    std::int32_t Dimension = 0; // state variables in use, 1..10
    std::string TypeName;       // type of a user-defined system
    bool IsUser = false;
    bool Compiled = false; // Code holds the program of FormulaText
    // Formula source of a user-defined system: at most FormulaCapacity - 1 bytes; capacity 0 = none.
    std::string FormulaText;
    std::int32_t FormulaCapacity = 0;
    std::vector<std::int16_t> Code;          // MaxFormulaCode words for a user-defined system, else empty
    std::shared_ptr<FormulaProgram> Program; // the program of Code while Compiled
    std::string Name;
    std::string Category;
    std::string DefaultSlide;
    std::vector<std::string> Text; // the equations as shown in the parameters dialog
    std::array<long double, MaxParams + 1> Params{};
    std::int32_t NParam = 0;
    std::array<std::uint8_t, DrawTypes::Count> AvailDrawTypes{};
    std::int32_t NAvailDrawTypes = 0;
    // One row per draw type; subclasses may put descendants of TAxis in place of an axis.
    std::array<std::array<std::unique_ptr<TAxis>, AxesPerRow>, DrawTypes::Count> Axes;
    std::uint8_t DrawType = DrawTypes::Traject;
    std::int32_t WindowDim = 0;      // 2 plane, 3 oblique view
    std::array<TAxis*, 4> CurAxis{}; // 1..3: horizontal; vertical (depth in 3D); vertical in 3D
    std::array<long double, MaxDimension + 1> X{};
    std::array<long double, MaxDimension + 1> XPrev{};
    bool StartNewSeparatrix = false;

protected:
    // Raises the error of an operation that the concrete class should have provided.
    [[noreturn]] void Abstract(const char* operation) const;

    // The items of SpareItems() made visible or hidden for the present draw type, after it changed.
    void ShowSpareItems();
    // The check mark of spare item k (the main menu's), and both items' marks set or each one inverted.
    bool SpareChecked(int k) const;
    void SetSpareChecks(int k, bool checked);
    void ToggleSpareChecks(int k);

private:
    // The axes painters of the fractal edges and of the oblique view, each on one back end.
    void DrawFractalAxes(TAxesTarget& target, int top, int right, int& left, int& bottom);
    void DrawAxes3D(TAxesTarget& target, bool exact);
    // The pixel of the plotted values (a, b, c), rounded unless exact.
    void ProjectedPoint(long double a, long double b, long double c, bool exact, long double& x,
                        long double& y);
    // The visible part of the segment from the previous to the current point in pixels.
    bool ClippedSegment(long double& x1, long double& y1, long double& x2, long double& y2);
};

// Constructs a system of class T as a user-defined one.
template <class T, class... Args> std::unique_ptr<T> CreateUserSystem(Args&&... args) {
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    system->CreateUser();
    return system;
}

// The oblique view draws the depth axis at 45 degrees, shortened by this factor.
long double ObliqueFactor();

} // namespace tv
