// The dialog forms through which a system edits its settings: plot options, initial point, parameters and
// counting options. Systems see only these interfaces; the windows behind them belong to the user interface,
// and tests install the scripted forms of SystemDialogsDouble.h. What the forms have in common with every
// implementation (which rows they show, how typed text is checked, what counts as a change, how the results
// are written) is done here, so a scripted form behaves like the window it stands for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tv {

class TAxis;

inline constexpr std::int32_t MaxAxesInRow = 11;
inline constexpr std::int32_t DrawTypeCount = 4;
inline constexpr std::int32_t MaxSystemParams = 20;
inline constexpr std::int32_t MaxCountRows = 20;

// Help contexts of the four forms (the Help button and F1).
inline constexpr int SystemParamHelpContext = 1004;
inline constexpr int InitPointHelpContext = 1005;
inline constexpr int CountParamHelpContext = 1006;
inline constexpr int GraphParamHelpContext = 1007;

// One row of a system's axis table, 1-based like the system's own rows: entry 0 is unused.
using TAxisRow = std::array<TAxis*, MaxAxesInRow + 1>;
// The whole table: one row per draw type (Traject, Map, Fractal, PDE).
using TAxisTable = std::array<TAxisRow, DrawTypeCount>;

// A number as every dialog shows it: general format, at most 15 significant digits.
std::string DialogNumberText(long double value);
// The value an axis shows; 0 for an axis without a value reference.
long double AxisValue(const TAxis& axis);

// ---------------------------------------------------------------------------------------------------------
// Plot options.
class TGraphParamForm {
public:
    virtual ~TGraphParamForm() = default;

    std::int32_t Dimension = 0;
    std::array<std::uint8_t, 5> AvailDrawTypes{}; // [1..4], the offered draw types in the list's order
    std::uint8_t DrawType = 0;                    // the draw type chosen in the dialog
    std::int32_t WindowDim = 2;                   // 2 plane picture, 3 oblique three-dimensional view
    TAxisTable Axes{};                            // the caller's axis table, copied in before Execute

    // True when the user confirmed valid input (and agreed to clear the plot when the draw type changed)
    // and some setting changed. The axes' Min, Max, Mark and Role are then written in place, CurAxis holds
    // the plotted axes (CurAxis[2] null in the plane view), DrawType and WindowDim the chosen values.
    // False leaves the axes and CurAxis untouched.
    virtual bool Execute(std::uint8_t DrawType, std::span<const std::uint8_t> AvailDrawTypes,
                         std::int32_t NAvail, std::int32_t Dimension, std::span<TAxis*, 3> CurAxis,
                         bool SelectAxes, bool EditRanges, std::int32_t WindowDim) = 0;

    // The Mark column: 0 is "Auto", a negative step "None", else the step as a number.
    static std::string MarkText(long double mark);

    // One axis row of the dialog as the user left it.
    struct TAxisRowInput {
        std::int32_t Item = -1;       // the selected entry of the variable list; -1 none
        std::int32_t FilledItem = -1; // the entry selected when the row was filled (the axis of that role)
        std::string MinText = "0";
        std::string MaxText = "0";
        std::string MarkText = "Auto";
    };
    using TAxisRows = std::array<TAxisRowInput, 3>;

    enum class TRowField { Variable, Min, Max, Mark };
    // The control that OK refuses: row 1..3 and its field.
    struct TRowFault {
        std::int32_t Row = 0;
        TRowField Field = TRowField::Variable;
        friend bool operator==(const TRowFault&, const TRowFault&) = default;
    };

protected:
    // Stores the arguments and the offered draw types; returns how many are offered (at most 4).
    std::int32_t Begin(std::uint8_t drawType, std::span<const std::uint8_t> availDrawTypes,
                       std::int32_t nAvail, std::int32_t dimension, std::int32_t windowDim);
    // The variable list for a draw type: its named axes, in table order.
    std::vector<TAxis*> AxisItems(std::uint8_t drawType) const;
    // The rows for a draw type: each row selects the axis of its role and shows its range and mark; a row
    // without such an axis keeps what `previous` holds and selects nothing.
    TAxisRows FillRows(std::uint8_t drawType, const TAxisRows& previous) const;
    // Selecting variable `item` of the current list shows that axis's range and mark in the row.
    void ShowItem(TAxisRowInput& row, std::int32_t item) const;
    // Whether the "3D graphics" choice is offered: three or more variables, or time as the extra one.
    bool Offers3D(std::uint8_t drawType) const { return Dimension >= 3 || drawType == 0; }
    // The checks of OK, in order; the first failure is returned. Marks are normalised as OK shows them:
    // a typed 0 becomes "Auto", a negative step its absolute value.
    static std::optional<TRowFault> CheckRows(TAxisRows& rows, std::int32_t windowDim);
    // After OK: asks before a draw-type change clears the plot, writes the rows into the axes, fills CurAxis
    // and keeps each role with one axis. Returns whether anything changed; false also when the user refused
    // the clearing, in which case nothing is written.
    bool Finish(std::uint8_t givenDrawType, std::int32_t givenWindowDim, const TAxisRows& rows,
                std::span<TAxis*, 3> curAxis);
};

// ---------------------------------------------------------------------------------------------------------
// Initial point.
class TInitPointForm {
public:
    virtual ~TInitPointForm() = default;

    std::array<TAxis*, MaxAxesInRow + 1> Axes{};        // [1..11], the current draw type's row
    std::array<long double, MaxAxesInRow + 1> Values{}; // [1..11], read on OK
    std::int32_t NRows = 1;                             // named axes + the header row

    // True when OK was pressed and some value differs from what its axis shows; the caller then copies
    // Values[1..NRows-1] into the axes' value cells.
    virtual bool Execute() = 0;

    struct TRow {
        std::string Name;
        std::string Text;
    };

protected:
    // Counts the named axes (up to the first unnamed one), sets NRows and returns the rows to show.
    std::vector<TRow> Rows();
    // Reads the typed texts of rows 1..NRows-1 into Values; returns the first row (1-based) that is not a
    // number, or 0 when all are.
    std::int32_t ReadValues(std::span<const std::string> texts);
    bool Changed() const;
};

// ---------------------------------------------------------------------------------------------------------
// System parameters.
class TSystemParamForm {
public:
    virtual ~TSystemParamForm() = default;

    std::array<long double, MaxSystemParams + 1> Values{}; // [1..20], read on OK
    std::int32_t NParam = 0;

    // True when OK was pressed and some parameter differs from the value passed; the caller then copies
    // Values[1..NParam] into its parameters. Params holds p1 at index 0.
    virtual bool Execute(const std::string& Name, const std::vector<std::string>& Text,
                         std::span<const long double> Params, std::int32_t NParam) = 0;

    struct TRow {
        std::string Name; // "p1", "p2", ...
        std::string Text;
    };

protected:
    // Sets NParam (at most 20 and at most the number of values passed) and returns the rows to show.
    std::vector<TRow> Rows(std::span<const long double> params, std::int32_t nParam);
    // As TInitPointForm::ReadValues, for rows 1..NParam.
    std::int32_t ReadValues(std::span<const std::string> texts);
    bool Changed() const;

    std::array<long double, MaxSystemParams + 1> Given_{};
};

// ---------------------------------------------------------------------------------------------------------
// Counting options.

// A row value as a branch passes it: an integer row or an extended-float row.
using TCountValue = std::variant<std::int32_t, long double>;

// An entry of the integration-method list. A method without an error estimate (Euler) has no use for the
// error bound, which the dialog then empties and disables.
struct TMethodChoice {
    std::string Name;
    bool ErrorControl = true;
};

// The methods of IntegrateMethodList as the counting dialog offers them (Euler without error control).
// The dialog's MethodIndex is a row of that list.
std::vector<TMethodChoice> IntegrateMethodChoices();

class TCountParamForm {
public:
    virtual ~TCountParamForm() = default;

    static constexpr std::int32_t IntegerValue = 0;
    static constexpr std::int32_t FloatValue = 3;

    std::string SavedErrorText;                              // the bound put aside while Euler is selected
    std::array<long double, MaxCountRows + 1> Values{};      // [1..20], row r+1 for grid row r, read on OK
    std::array<std::int32_t, MaxCountRows + 1> ValueTypes{}; // IntegerValue or FloatValue per row
    // The method selected when the dialog closed: its 0-based index in the offered list and its name
    // (-1 and empty when the method list was not shown).
    std::int32_t MethodIndex = -1;
    std::string MethodName;

    // One grid row per name with the value of the same position (at most 20 rows). With ShowMethod the
    // method list `Methods` is offered with `Method` (a name of that list) selected, and the error bound
    // Error. Unequal counts of names and values, too many rows, or a method missing from the list are the
    // caller's errors: a message, then false without a dialog. True when confirmed and a row value, the
    // error bound (read only while its edit is enabled) or the method changed; Error is updated then.
    virtual bool Execute(bool ShowMethod, const std::vector<std::string>& Names,
                         const std::vector<TMethodChoice>& Methods, const std::string& Method,
                         long double& Error, const std::vector<TCountValue>& Values) = 0;

    // The control that OK refuses: the error edit, or a grid row (0-based).
    struct TCountFault {
        bool ErrorEdit = false;
        std::int32_t Row = -1;
        friend bool operator==(const TCountFault&, const TCountFault&) = default;
    };

protected:
    struct TCountRow {
        std::string Name;
        std::string Text;
    };
    // Steps before the dialog shows: checks the caller's arguments (showing the message on failure and
    // returning nothing), stores the type tags and returns the rows. The method's position in `methods`
    // goes to GivenMethod_.
    std::optional<std::vector<TCountRow>> Begin(bool showMethod, const std::vector<std::string>& names,
                                                const std::vector<TMethodChoice>& methods,
                                                const std::string& method,
                                                const std::vector<TCountValue>& values);
    // OK's checks: the error text when the edit is enabled, then the rows by their type tags, which are
    // read into Values.
    std::optional<TCountFault> ReadValues(bool errorEnabled, const std::string& errorText,
                                          std::span<const std::string> texts);
    // After OK: the change test; updates Error and the chosen method.
    bool Finish(const std::vector<TMethodChoice>& methods, std::int32_t selectedMethod, bool errorEnabled,
                const std::string& errorText, long double& error);

    bool ShowMethod_ = false;
    std::int32_t GivenMethod_ = -1;
    std::vector<TCountValue> Given_;
};

// ---------------------------------------------------------------------------------------------------------
// Where systems find the forms. The main window fills it at start with its windows; tests fill it with the
// scripted forms. Until then every entry is a form that answers Cancel.
struct SystemDialogs {
    TGraphParamForm* GraphParamForm = nullptr;
    TInitPointForm* InitPointForm = nullptr;
    TSystemParamForm* SystemParamForm = nullptr;
    TCountParamForm* CountParamForm = nullptr;
};

// The installed forms; never null (a null entry set by a caller is replaced by the cancelling form).
SystemDialogs& Dialogs();
// Installs forms (not owned; they must outlive their installation); null entries get the cancelling forms.
// Returns the forms installed before.
SystemDialogs InstallDialogs(const SystemDialogs& forms);

} // namespace tv
