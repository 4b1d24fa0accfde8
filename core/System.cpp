/*
 * Supplies the base behaviour of a system: building the axis table, checked access to axes,
 * conversion to a user-defined system and the status texts. Operations that a concrete class has
 * to provide end in Abstract, which raises an error naming that class, while the optional hooks do
 * nothing and report success or no change. The texts read the draw type, the plotted axes and the
 * inverse scale, so those must be set before GetPointText is called.
 */
#include "core/System.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#include "core/GraphSettings.h"
#include "core/Saver.h"
#include "core/TvConsts.h"
#include "platform/Errors.h"
#include "platform/NumText.h"

namespace tv {

namespace {

// "TMapSystem" for an object of class tv::TMapSystem: the class's own name without its namespaces.
std::string ClassName(const std::type_info& type) {
    // A nonzero status means the name could not be demangled, and the raw name is used instead.
    // The buffer comes from malloc, hence std::free, which also accepts null.
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // The search starts at the first '<' and runs backwards, so a "::" inside template arguments
    // is not taken for the scope: "tv::A<tv::B>" becomes "A<tv::B>".
    const std::size_t scope = name.rfind("::", name.find('<'));
    if (scope != std::string::npos)
        name.erase(0, scope + 2);
    return name;
}

} // namespace

TSystem::TSystem() {
    // Every slot gets an object, so Axis and GetStateText can dereference the table without a null
    // test.
    for (auto& row : Axes)
        for (auto& axis : row)
            axis = std::make_unique<TAxis>();
}

TSystem::~TSystem() {
    // The main window must not keep driving a system that is gone.
    if (CurrentSystem == this)
        CurrentSystem = nullptr;
}

void TSystem::CreateUser() {
    IsUser = true;
    Compiled = false;
    FormulaText.clear();
    FormulaCapacity = FormulaTextCapacity;
    Code.assign(MaxFormulaCode, 0);
}

// typeid(*this) gives the dynamic type, so the message names the concrete class rather than
// TSystem.
void TSystem::Abstract(const char* operation) const {
    throw Exception(std::string("Abstract operation ") + operation + " called on " +
                    ClassName(typeid(*this)));
}

TAxis& TSystem::Axis(int drawType, int j) {
    if (drawType < 0 || drawType >= DrawTypes::Count)
        throw EListError("List index out of bounds (" + std::to_string(drawType) + ")");
    if (j < 1 || j > AxesPerRow)
        throw EListError("List index out of bounds (" + std::to_string(j) + ")");
    // Axis numbers start at 1 and slots at 0: axis 11 is slot 10.
    return *Axes[drawType][j - 1];
}

const TAxis& TSystem::Axis(int drawType, int j) const {
    // The cast is harmless because the other overload only checks the indexes and returns a
    // reference.
    return const_cast<TSystem*>(this)->Axis(drawType, j);
}

TAxis& TSystem::PlottedAxis(int i) const {
    // The range is tested first, so CurAxis is not read outside its bounds.
    if (i < 1 || i > 3 || CurAxis[i] == nullptr)
        throw Exception("No axis is plotted at position " + std::to_string(i) + " of " + Name);
    return *CurAxis[i];
}

// ---- State, data and texts ----

void TSystem::SetDimension(std::int32_t n) {
    Dimension = n;
}

bool TSystem::WrapPoint() {
    return false;
}

std::int16_t TSystem::SetDefaults() {
    return 1;
}

std::int16_t TSystem::ClearData() {
    if (DrawingSaver)
        DrawingSaver->Clear();
    return 1;
}

std::int16_t TSystem::ClearExtraData() {
    return 1;
}

std::string TSystem::GetCaption() {
    // A draw type beyond the name table gives an empty type name instead of a read past its end.
    const std::string_view type = DrawType < DrawTypeNames.size() ? DrawTypeNames[DrawType] : "";
    return "Tavrel - [" + Name + " - " + std::string(type) + "]";
}

std::string TSystem::GetPointText(std::int32_t x, std::int32_t y) {
    const TAxis& horizontal = PlottedAxis(1);
    const TAxis& vertical = PlottedAxis(2);
    const TRect& plot = GraphSettings.PlotRect;
    // With Left 50, InvScale[1] 0.1 and Min -5, pixel 100 gives 50 * 0.1 - 5 = 0. Pixel rows count
    // downwards, so the vertical value is measured down from Max at the top edge.
    const long double wx = (static_cast<long double>(x) - plot.Left) * InvScale[1] + horizontal.Min;
    const long double wy = vertical.Max - (static_cast<long double>(y) - plot.Top) * InvScale[2];
    return Format(" %s=%.5f\r\n", horizontal.Name, wx) + Format(" %s=%.5f", vertical.Name, wy);
}

std::string TSystem::GetStateText() {
    std::string text = "\r\n";
    // The named axes come first in a row; the first unnamed one ends them.
    for (const auto& axis : Axes[std::min<int>(DrawType, DrawTypes::Count - 1)]) {
        if (axis->Name.empty())
            break;
        text += " " + axis->Name + "=";
        // An axis without a value pointer still gets its line, with nothing after the equals sign.
        text += axis->Value ? Format("%.4f\r\n", *axis->Value) : std::string("\r\n");
    }
    return text;
}

// ---- The branches' operations ----

std::int16_t TSystem::RestoreLastDrawingState() {
    // No return is needed here or in the operations below that call Abstract, because it is
    // declared [[noreturn]].
    Abstract("RestoreLastDrawingState");
}

std::int16_t TSystem::ReadCountParams(const std::string&) {
    Abstract("ReadCountParams");
}

std::int16_t TSystem::WriteCountParams() {
    Abstract("WriteCountParams");
}

std::int16_t TSystem::EditCountParams() {
    Abstract("EditCountParams");
}

std::int16_t TSystem::Draw(Canvas*, Canvas*) {
    Abstract("Draw");
}

std::int16_t TSystem::Redraw(Canvas*, Canvas*) {
    Abstract("Redraw");
}

std::int16_t TSystem::Undo(Canvas*, Canvas*) {
    Abstract("Undo");
}

std::int16_t TSystem::LoadSlide(const std::string&, Canvas*, Canvas*) {
    Abstract("LoadSlide");
}

std::int16_t TSystem::SaveSlide(const std::string&, bool) {
    Abstract("SaveSlide");
}

std::int16_t TSystem::DrawEPS(TEPSFile&, Canvas&) {
    throw Exception(SNotImplemented);
}

} // namespace tv
