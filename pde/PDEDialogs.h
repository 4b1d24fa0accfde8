// The three dialogs of the parabolic systems: plot options, initial conditions and computation options.
// Systems see only these interfaces; the windows behind them belong to the user interface and tests
// install scripted forms. What every implementation shares (the checks of OK, what counts as a change,
// how the results are written) is done here on the dialog's entries as plain data, so a scripted form
// behaves like the window it stands for.
#pragma once

#include "core/Axis.h"
#include "core/ColorAxis.h"
#include "core/SystemDialogs.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tv {

inline constexpr int PDEGraphParamHelpContext = 1036;
inline constexpr int PDECountParamHelpContext = 1037;
inline constexpr int PDEInitPointHelpContext = 1038;
// Nodes one stored block may hold.
inline constexpr std::int32_t MaxHistoryNodes = 100;

// An Integer carried by a combo item: the draw regime of a regime entry.
struct TNumber {
    std::int32_t Value = 0;
};

// ---------------------------------------------------------------------------------------------------------
// Plot options.

// What kind of quantity an offered axis shows.
enum class TPDEAxisKind { None, Time, Index, Variable };

// The dialog's entries as the user left them.
struct TPDEGraphEntries {
    std::uint8_t DrawRegime = 0;
    std::int32_t WindowDim = 2;
    std::array<TAxis*, 4> Axis{}; // rows 1..3: the selected axis, null for none
    std::array<std::string, 4> MinText{"0", "0", "0", "0"};
    std::array<std::string, 4> MaxText{"0", "0", "0", "0"};
    std::array<std::string, 4> MarkText{"Auto", "Auto", "Auto", "Auto"};
    // The colour plane: the variable (0-based, -1 none), its range, the two end colours and the count.
    std::int32_t Variable = -1;
    std::string VariableMinText = "0", VariableMaxText = "0", ColorCountText = "0";
    TColor MinColor = clBlack, MaxColor = clBlack;
    // Fixed indexes: shown while the regime is not the colour plane; per cell 1..3 whether it is shown,
    // the selected index axis (0-based, -1 none) and the node typed.
    bool NodePanelVisible = false;
    std::array<bool, 4> IndexVisible{};
    std::array<std::int32_t, 4> IndexItem{-1, -1, -1, -1};
    std::array<std::string, 4> IndexText{"0", "0", "0", "0"};
    // History: [block 1..2][index axis 1..3].
    std::array<std::array<std::string, 4>, 3> StoredMinText{};
    std::array<std::array<std::string, 4>, 3> StoredMaxText{};
};

// The control OK refuses, the tab it lies on and the message shown after the beep (empty: none).
enum class TPDEGraphControl {
    StoredMin,
    StoredMax,
    AxisCombo,
    AxisMin,
    AxisMax,
    AxisMark,
    VariableCombo,
    VariableMin,
    VariableMax,
    ColorCount,
    IndexCombo,
    IndexEdit
};
struct TPDEGraphFault {
    TPDEGraphControl Control = TPDEGraphControl::AxisCombo;
    std::int32_t Row = 0;    // axis row, index cell or stored block
    std::int32_t Column = 0; // index axis of a stored edit
    bool HistoryTab = false;
    std::string Message;
    friend bool operator==(const TPDEGraphFault&, const TPDEGraphFault&) = default;
};

class TPDEGraphParamForm {
public:
    virtual ~TPDEGraphParamForm() = default;

    // Set by the caller before Execute.
    std::vector<TColorAxis*> ColorAxes;
    TTimeAxis* TimeAxis = nullptr;
    std::array<TIndexAxis*, 3> IndexAxes{}; // 1..2
    std::array<std::array<std::int32_t, 4>, 3> IndexIntervalMin{}, IndexIntervalMax{};
    std::array<std::int32_t, 4> FixedIndex{}, FixedIndexValue{};
    std::int32_t FixedIndexCount = 0;
    std::int32_t NodeCount = 0;
    std::array<TAxis*, 4> CurAxis{};
    // Kept by Execute.
    std::int32_t SpaceDim = 2;
    std::uint8_t DrawRegime = 0;
    std::int32_t WindowDim = 2;
    std::int32_t CurrentVariable = 1;

    // Shows the dialog for a system of SpaceDim grid axes; the regime, window and shown variable are
    // edited in place. True when OK was pressed and something differs from what the dialog started
    // with: the axes' ranges, marks, roles and colours are written then, and CurAxis, the fixed pairs and
    // both blocks hold the results.
    virtual bool Execute(std::int32_t SpaceDim, std::uint8_t& DrawRegime, std::int32_t& WindowDim,
                         std::int32_t& CurrentVariable) = 0;

    // The kind of an offered axis.
    TPDEAxisKind KindOf(const TAxis* axis) const;
    // The axes each row's combo offers in a regime: the index axes for the colour plane; else the time
    // axis, the index axes and the variables.
    std::vector<TAxis*> AxisItems(std::uint8_t regime) const;
    // The regimes offered: one dimension has no colour plane.
    std::vector<TNumber> RegimeItems() const;
    // The entries Execute shows: the plotted axes of the regime (the defaults of their rows where none
    // is plotted), the shown variable, the fixed pairs and the blocks.
    TPDEGraphEntries Arrange(std::uint8_t regime, std::int32_t windowDim);
    // Row `row` showing `axis`: its range and mark.
    static void ShowAxis(TPDEGraphEntries& e, std::int32_t row, TAxis* axis);
    // The fixed-index cells that follow from the plotted axes: one per index axis not plotted.
    void UpdateFixedIndexCells(TPDEGraphEntries& e) const;
    // OK's checks in order; the first failure. A typed mark of 0 becomes "Auto" and a negative one its
    // absolute value, as OK shows them.
    std::optional<TPDEGraphFault> Check(TPDEGraphEntries& e) const;
    // After OK: writes the entries into the axes and the fields; whether anything changed.
    bool Finish(const TPDEGraphEntries& e, std::uint8_t& drawRegime, std::int32_t& windowDim,
                std::int32_t& currentVariable);

private:
    std::optional<TPDEGraphFault> CheckIndexIntervals(const TPDEGraphEntries& e) const;
    std::optional<TPDEGraphFault> CheckAxes(TPDEGraphEntries& e) const;
    std::optional<TPDEGraphFault> CheckFixedIndexes(const TPDEGraphEntries& e) const;
    std::optional<TPDEGraphFault> CheckSpatialPlot(const TPDEGraphEntries& e) const;
    std::optional<TPDEGraphFault> CheckTimePlot(const TPDEGraphEntries& e) const;
    std::optional<TPDEGraphFault> CheckColorPlane(TPDEGraphEntries& e) const;
};

// ---------------------------------------------------------------------------------------------------------
// Initial conditions.

// The fill chosen for one variable; at most one of the two flags is set.
struct TDistribType {
    bool Constant = false;
    long double ConstValue = 0;
    bool Random = false;
    long double RandomMin = 0, RandomMax = 0;
};

// One variable page as the user left it.
struct TDistribEntries {
    bool Constant = false;
    std::string ConstText = "0";
    bool Random = false;
    std::string MinText = "0", MaxText = "0";
};

class TInitPointPDEForm {
public:
    virtual ~TInitPointPDEForm() = default;

    // Set by the caller: the index axes 1..SpaceDim, the time axis and the variables' colour axes, whose
    // value cells hold the current node, the time and the values there.
    std::array<TIndexAxis*, 4> IndexAxes{};
    TTimeAxis* TimeAxis = nullptr;
    std::vector<TColorAxis*> ColorAxes;
    std::int32_t NodeCount = 0; // node indexes outside 1..NodeCount are refused
    // Results.
    std::int32_t SpaceDim = 2;
    std::int32_t VarCount = 0;
    std::array<std::int32_t, 4> NodeIndex{};
    std::array<long double, 11> NodeValues{}; // 1..10
    long double NodeTime = 0;
    std::vector<TDistribType> Distributions; // entry k - 1 for variable k

    // True when OK was pressed and a variable got a fill or a node index, node value or the time
    // differs from what was shown.
    virtual bool Execute(std::int32_t SpaceDim) = 0;

    struct TRow {
        std::string Name;
        std::string Text;
    };
    // The Single node rows: the node's indexes, the variables' values there, the time.
    std::vector<TRow> Rows();
    // A page's edits that must convert: 0 when they do, else 1 the constant, 2 the minimum, 3 the maximum.
    static int ValidatePage(const TDistribEntries& page);
    // The value a page's fill puts into its Single node row: the constant, or one random sample.
    static std::optional<std::string> PreviewDistribution(const TDistribEntries& page);
    // OK: reads the Single node rows and the pages; returns the first row (1-based) that does not
    // convert or holds a node index outside 1..NodeCount, 0 when all are good.
    std::int32_t ReadEntries(const std::vector<std::string>& rowTexts,
                             const std::vector<TDistribEntries>& pages);
    bool Changed() const;
};

// ---------------------------------------------------------------------------------------------------------
// Computation options.

class TCountParamPDEForm {
public:
    virtual ~TCountParamPDEForm() = default;

    std::string SavedErrorText;
    std::array<std::int32_t, MaxCountRows + 1> ValueKinds{};   // 1..20: IntegerValue or FloatValue
    std::array<long double, MaxCountRows + 1> EnteredValues{}; // 1..20
    // Results: the method's row in the offered list and the boundary choice.
    std::int32_t MethodRow = -1;
    bool Periodic = false;
    // Further refusal of a row's value by the caller (row 1-based); null accepts every number.
    std::function<bool(std::int32_t row, long double value)> AcceptRow;

    // Methods: the list of the space dimension; MethodRow: the system's method in it (-1 when missing,
    // which is refused with a message before anything is shown). True when OK was pressed and a row, the
    // error bound, the method or the boundary choice changed.
    virtual bool Execute(std::int32_t SpaceDim, bool HasMethod, bool Periodic,
                         const std::vector<std::string>& Names, const std::vector<TMethodChoice>& Methods,
                         std::int32_t MethodRow, long double& IntegrFault,
                         const std::vector<TCountValue>& Values) = 0;

    using TFault = TCountParamForm::TCountFault;

protected:
    struct TRow {
        std::string Name;
        std::string Text;
    };
    // Checks the arguments (a message and nothing on failure) and returns the rows.
    std::optional<std::vector<TRow>> Begin(bool hasMethod, bool periodic,
                                           const std::vector<std::string>& names, std::int32_t methodRow,
                                           const std::vector<TCountValue>& values);
    // OK's checks: the error edit while enabled, then each row by its kind and AcceptRow.
    std::optional<TFault> ReadValues(bool errorEnabled, const std::string& errorText,
                                     const std::vector<std::string>& texts);
    bool Finish(std::int32_t selectedMethod, bool periodic, bool errorEnabled, const std::string& errorText,
                long double& error);

    bool HasMethod_ = false;
    bool GivenPeriodic_ = false;
    std::int32_t GivenMethod_ = -1;
    std::vector<TCountValue> Given_;
};

// ---------------------------------------------------------------------------------------------------------
struct PDEDialogs {
    TPDEGraphParamForm* GraphParamForm = nullptr;
    TInitPointPDEForm* InitPointForm = nullptr;
    TCountParamPDEForm* CountParamForm = nullptr;
};

// The installed forms; never null (until the main window installs its windows, each answers Cancel).
PDEDialogs& PDEDialogForms();
// Installs forms (not owned); null entries get the cancelling forms. Returns the forms installed before.
PDEDialogs InstallPDEDialogs(const PDEDialogs& forms);

} // namespace tv
