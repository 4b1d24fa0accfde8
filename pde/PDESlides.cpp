// Slides of the parabolic systems: [System], [Graph], [ColorPlane] (two dimensions), [Count], the start
// grid in [InitialDistr] and one [Drawing] line per stored run, from which the run is computed again.
//
// The settings sections are read into one staging copy and judged as a whole against the node count
// that will be in force, before anything is stored: a value outside the grid or one that would stop a
// run from ending counts as a value that does not parse. A refused slide leaves the system as it was.
#include "pde/PDESys.h"

#include "core/DrawingReplay.h"
#include "core/Globals.h"
#include "core/GraphSettings.h"
#include "core/IniDocument.h"
#include "core/IniFile.h"
#include "core/ProgressGauge.h"
#include "core/Saver.h"
#include "core/Slide.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace tv {

namespace {

// Digits of the grid, parameter and range values (an 80-bit value has about 19 decimal digits).
constexpr int ExactDigits = 19;
// Digits of the counting settings.
constexpr int CountDigits = 15;
// A slide may not ask for more nodes than this, over all variables: beyond it the grids alone take
// gigabytes.
constexpr std::int64_t MaxSlideNodes = std::int64_t{1} << 24;

// Each writing method below gets its writer here, so a save started while no slide is open throws
// before its first line is written.
TSlideWriter& OpenSlide() {
    if (!SlideFile)
        throw Exception("No slide file is open for writing");
    return *SlideFile;
}

// Used for values a later load computes with: parameters, ranges, grid values and the fields of a
// [Drawing] line. The [Count] section uses the shorter CountDigits instead.
std::string Exact(long double value) {
    return FormatG(value, ExactDigits);
}

// Blanks and control characters at both ends removed.
std::string_view Trimmed(std::string_view text) {
    // The cast matters where char is signed: a letter with code 224 would otherwise be -32,
    // compare as not above the space and be cut off as a blank.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    // The empty test comes first because front() of an empty view is undefined. A text of blanks
    // alone ends as an empty view. The result points into the caller's text and must not outlive
    // it.
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Compares byte by byte without regard to case. The sizes are compared first, since std::equal
// with three iterators would otherwise read past the end of a shorter b. ApplyDrawingLine finds
// its method this way, while [Count] asks for the exact text.
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The settings of [Count] that parsed and fit.
struct TCountStage {
    // Counted from 0, as it is passed to SetMethodRow.
    std::optional<std::int32_t> Method; // entry of the method list
    std::optional<long double> TimeStep, IntegrFault, TimeInterval, AreaWidth;
    std::optional<std::int32_t> NodeCount, StepsBeforePaint;
    std::optional<bool> Periodic;
};

// One plotted axis with the range it is to get. Axis points to an axis the system owns, so the
// stage must not outlive it. An empty Mark means the slide has no such key and the axis keeps its
// own.
struct TPlottedStage {
    TAxis* Axis = nullptr;
    long double Min = 0, Max = 0;
    std::optional<long double> Mark;
};

// One variable of the colour plane. It is filled from the present colour axis first and then
// overwritten key by key, so a missing key keeps what is in force. The order of the fields
// matters, as ReadGraphStage fills them by position.
struct TColorStage {
    long double Min = 0, Max = 0;
    TColor MinColor = 0, MaxColor = 0;
    std::int32_t Hues = 0;
};

// Everything [System], [Graph] and [ColorPlane] set, as it will be stored.
struct TGraphStage {
    // Parameters count from 1 and slot 0 has no key in the slide.
    std::array<long double, TSystem::MaxParams + 1> Params{};
    std::uint8_t DrawRegime = 0;
    std::int32_t WindowDim = 2;
    // Places count from 1 to WindowDim, at most 3, hence four slots with slot 0 left empty.
    std::array<TPlottedStage, 4> Plotted{};
    // Indexed by block (1 or 2) and then by axis, both from 1.
    std::array<std::array<std::int32_t, 4>, 3> BlockMin{}, BlockMax{};
    std::int32_t FixedCount = 0;
    // The two arrays go in pairs: FixedValue[f] is the node at which the axis FixedIndex[f] is
    // held.
    std::array<std::int32_t, 4> FixedIndex{}, FixedValue{};
    std::vector<TColorStage> Colors;
    std::int32_t CurrentVariable = 1;
    // Plotted index axes take 1..N from a [Count] that sets the node count.
    bool NodesReset = false;
};

// Typed access to one parsed slide. Number and Integer give nothing both for a missing key and for
// text that does not parse. A caller that must tell the two apart, as for Mark or
// PeriodicalBoundCond, asks for Text and parses it itself. The reader keeps a reference, so the
// document must outlive it.
class TSlideReader {
public:
    explicit TSlideReader(const TIniDocument& doc) : Doc_(doc) {}

    std::optional<std::string_view> Text(std::string_view section, std::string_view key) const {
        return Doc_.Find(section, key);
    }
    std::optional<long double> Number(std::string_view section, std::string_view key) const {
        long double value = 0;
        const auto text = Text(section, key);
        return text && TryStrToFloat(*text, value) ? std::optional(value) : std::nullopt;
    }
    std::optional<std::int32_t> Integer(std::string_view section, std::string_view key) const {
        std::int32_t value = 0;
        const auto text = Text(section, key);
        return text && TryStrToInt(*text, value) ? std::optional(value) : std::nullopt;
    }

private:
    const TIniDocument& Doc_;
};

} // namespace

// ---- Reading the settings ----

namespace {

// Judges each setting on its own: one that fails stays empty and the others still count. Nothing
// in the system is changed, so ReadSystemAndGraph can call this early just to learn the node
// count, and ReadCountParams calls it again to store the values.
TCountStage ReadCountStage(const TSlideReader& in, const TParabolicSystem& system) {
    TCountStage c;
    // The method by its exact text.
    if (const auto text = in.Text("[Count]", "Method")) {
        const std::vector<TMethodChoice> methods = system.MethodChoices();
        for (std::size_t i = 0; i < methods.size(); ++i)
            if (methods[i].Name == *text) {
                c.Method = static_cast<std::int32_t>(i);
                break;
            }
    }
    // A zero or unbounded step would never end a run.
    if (const auto v = in.Number("[Count]", "TimeStep"); v && *v != 0)
        c.TimeStep = v;
    c.IntegrFault = in.Number("[Count]", "IntegrFault");
    c.TimeInterval = in.Number("[Count]", "TimeInterval");
    // The spacing divides the differences: a width must be positive.
    if (const auto v = in.Number("[Count]", "AreaWidth"); v && *v > 0)
        c.AreaWidth = v;
    // A count below 2 is treated like a missing one, so the present grid stays.
    if (const auto n = in.Integer("[Count]", "NodeCount"); n && *n >= 2) {
        // The limit covers all variables together. Two variables on a plane with 2896 nodes a side
        // give 2 * 2896 * 2896 = 16773632 values, which is within 16777216; 2897 a side gives
        // 16785218 and is refused. Taking the dimension as at least 1 keeps a system without
        // variables from making the product zero, which the next test refuses.
        const std::int64_t nodes = GridLength(std::max<std::int32_t>(system.Dimension, 1), *n, system.Rank());
        if (nodes > 0 && nodes <= MaxSlideNodes)
            c.NodeCount = n;
    }
    c.StepsBeforePaint = in.Integer("[Count]", "StepsBeforePaint");
    if (const auto text = in.Text("[Count]", "PeriodicalBoundCond")) {
        std::int32_t value = 0;
        // A key that is present sets the option either way: "1" gives true, while "0" and text
        // that is no integer give false. Only a missing key leaves the option empty and the
        // system's flag alone.
        c.Periodic = TryStrToInt(*text, value) && value != 0;
    }
    return c;
}

} // namespace

// The whole of [System], [Graph] and [ColorPlane] into stage; false when the slide does not fit.
static bool ReadGraphStage(const TSlideReader& in, TParabolicSystem& s, std::int32_t nodes, TGraphStage& g) {
    const bool plane = s.Rank() == 2;
    // [System]
    const auto name = in.Text("[System]", "Name");
    // The name must match to the letter, so a slide of another system is refused before its values
    // are looked at.
    if (!name || *name != s.Name)
        return false;
    // Starting from the present parameters keeps the slots the loop does not reach. Within the
    // loop a missing or unreadable parameter refuses the slide, since no default could reproduce
    // the run.
    g.Params = s.Params;
    for (std::int32_t j = 1; j <= std::min<std::int32_t>(s.NParam, TSystem::MaxParams); ++j) {
        const auto p = in.Number("[System]", "P" + std::to_string(j));
        if (!p)
            return false;
        g.Params[static_cast<std::size_t>(j)] = *p;
    }
    // [Graph]: these systems draw the one way.
    const auto type = in.Text("[Graph]", "DrawType");
    if (!type || *type != DrawTypeNames[DrawTypes::PDE])
        return false;
    const auto regime = in.Text("[Graph]", "DrawRegime");
    // A missing key and an unknown name both end up at end(), so one test refuses both.
    const auto r =
        regime ? std::find(DrawRegimeNames.begin(), DrawRegimeNames.end(), *regime) : DrawRegimeNames.end();
    if (r == DrawRegimeNames.end())
        return false;
    // The stored number is the position in the name list, which WriteSystemAndGraph uses the other
    // way round.
    g.DrawRegime = static_cast<std::uint8_t>(r - DrawRegimeNames.begin());
    const auto dim = in.Integer("[Graph]", "WindowDim");
    // The bounds also keep the place numbers below inside the four slots of Plotted.
    if (!dim || *dim < 2 || *dim > 3)
        return false;
    g.WindowDim = *dim;
    // Regime 0 needs a plane system in a flat window. With the later test that both its axes are
    // index axes, it always plots the whole grid and leaves no axis to be held fixed.
    if (g.DrawRegime == 0 && (!plane || g.WindowDim != 2))
        return false;

    std::int32_t plottedIndexes = 0;
    for (std::int32_t i = 1; i <= g.WindowDim; ++i) {
        const std::string n = std::to_string(i);
        const auto axisName = in.Text("[Graph]", "Axis" + n);
        if (!axisName)
            return false;
        TAxis* axis = nullptr;
        // Names are looked up among the index axes, then the colour axes, then time. The test of
        // axis in each loop condition stops at the first match, so an earlier group wins if a name
        // occurs twice.
        for (int a = 1; a <= s.Rank() && !axis; ++a)
            if (s.IndexAxes[static_cast<std::size_t>(a)]->Name == *axisName)
                axis = s.IndexAxes[static_cast<std::size_t>(a)].get();
        for (std::size_t k = 0; k < s.ColorAxes.size() && !axis; ++k)
            if (s.ColorAxes[k]->Name == *axisName)
                axis = s.ColorAxes[k].get();
        if (!axis && s.TimeAxis->Name == *axisName)
            axis = s.TimeAxis.get();
        if (!axis)
            return false;
        // One axis in one place only.
        for (std::int32_t before = 1; before < i; ++before)
            if (g.Plotted[static_cast<std::size_t>(before)].Axis == axis)
                return false;
        const auto minText = in.Text("[Graph]", "Min" + n), maxText = in.Text("[Graph]", "Max" + n);
        long double min = 0, max = 0;
        if (!minText || !maxText || !TryStrToFloat(*minText, min) || !TryStrToFloat(*maxText, max))
            return false;
        // Written as the negation of min < max so that a reversed range, equal values in different
        // spelling such as "1" and "1.0", and a bound that is not a number are all refused.
        if (*minText == *maxText || !(min < max))
            return false;
        const bool isIndex = dynamic_cast<TIndexAxis*>(axis) != nullptr;
        if (g.DrawRegime == 0 && !isIndex)
            return false;
        if (isIndex) {
            ++plottedIndexes;
            // With 50 nodes in force a range of 1 to 50 passes and one up to 50.5 refuses the
            // slide. The test is left out when [Count] brings its own node count, because the
            // range read here is then replaced by the whole grid.
            if (!g.NodesReset && (min < 1 || max > nodes))
                return false;
        }
        TPlottedStage& p = g.Plotted[static_cast<std::size_t>(i)];
        p.Axis = axis;
        p.Min = min;
        p.Max = max;
        if (const auto mark = in.Text("[Graph]", "Mark" + n)) {
            long double value = 0;
            // A mark that is present but unreadable becomes 0 and does not refuse the slide.
            p.Mark = TryStrToFloat(*mark, value) ? value : 0;
        }
    }

    // The stored blocks: 0 marks a block inactive, any other bound lies on the grid.
    g.BlockMin = s.IndexIntervalMin;
    g.BlockMax = s.IndexIntervalMax;
    for (int b = 1; b <= 2; ++b)
        for (int a = 1; a <= s.Rank(); ++a) {
            const std::string stem = "IndexInterval" + std::to_string(b);
            const std::string tail = std::to_string(a);
            // A bound that is missing, negative or beyond the last node is passed over and the
            // value copied above stays, unlike a wrong axis range, which refuses the slide. The
            // two ends of a block are judged separately.
            const auto fits = [nodes](std::optional<std::int32_t> v) { return v && *v >= 0 && *v <= nodes; };
            if (const auto v = in.Integer("[Graph]", stem + "Min" + tail); fits(v))
                g.BlockMin[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)] = *v;
            if (const auto v = in.Integer("[Graph]", stem + "Max" + tail); fits(v))
                g.BlockMax[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)] = *v;
        }

    // The index axes that are not plotted are held at a node each.
    g.FixedCount = s.Rank() - plottedIndexes;
    // In a plane system that plots one index axis against time and a variable, 2 - 1 leaves one
    // axis to hold. Plotting both index axes leaves none, and the loop below reads nothing.
    if (g.FixedCount < 0)
        return false;
    for (std::int32_t f = 1; f <= g.FixedCount; ++f) {
        const std::string n = std::to_string(f);
        const auto index = in.Integer("[Graph]", "FixedIndex" + n);
        // A missing or impossible index falls back to axis 1. If that axis is already plotted, the
        // check that follows refuses the slide, so the fallback cannot make one axis both plotted
        // and fixed.
        const std::int32_t fixed = index && *index >= 1 && *index <= s.Rank() ? *index : 1;
        for (std::int32_t i = 1; i <= g.WindowDim; ++i)
            if (g.Plotted[static_cast<std::size_t>(i)].Axis ==
                s.IndexAxes[static_cast<std::size_t>(fixed)].get())
                return false;
        // Two held axes must differ. If both keys are missing, both fall back to axis 1 and the
        // second one is refused here.
        for (std::int32_t before = 1; before < f; ++before)
            if (g.FixedIndex[static_cast<std::size_t>(before)] == fixed)
                return false;
        const auto value = in.Integer("[Graph]", "FixedIndexValue" + n);
        g.FixedIndex[static_cast<std::size_t>(f)] = fixed;
        // The node, unlike the axis, has a harmless default: anything off the grid becomes node 1.
        g.FixedValue[static_cast<std::size_t>(f)] = value && *value >= 1 && *value <= nodes ? *value : 1;
    }
    // Brings the held axes into ascending order. Index and value are swapped together, or each
    // node would end up with the other axis.
    if (g.FixedCount == 2 && g.FixedIndex[2] < g.FixedIndex[1]) {
        std::swap(g.FixedIndex[1], g.FixedIndex[2]);
        std::swap(g.FixedValue[1], g.FixedValue[2]);
    }

    // [ColorPlane]
    g.Colors.clear();
    // The braces fill TColorStage by position, so these five values must stay in the order of its
    // fields.
    for (const auto& axis : s.ColorAxes)
        g.Colors.push_back({axis->Min, axis->Max, axis->MinColor, axis->MaxColor, axis->Hues});
    g.CurrentVariable = s.CurrentVariable;
    // For one-dimensional systems the section is not read, and ReadSystemAndGraph stores none of
    // these copies.
    if (plane) {
        for (std::size_t k = 0; k < g.Colors.size(); ++k) {
            const std::string n = std::to_string(k + 1);
            TColorStage& c = g.Colors[k];
            if (const auto v = in.Number("[ColorPlane]", "Min" + n))
                c.Min = *v;
            if (const auto v = in.Number("[ColorPlane]", "Max" + n))
                c.Max = *v;
            if (const auto v = in.Integer("[ColorPlane]", "MinColor" + n))
                c.MinColor = static_cast<TColor>(*v);
            if (const auto v = in.Integer("[ColorPlane]", "MaxColor" + n))
                c.MaxColor = static_cast<TColor>(*v);
            // A number of hues outside the limits of the colour axis is ignored and the present
            // one stays.
            if (const auto v = in.Integer("[ColorPlane]", "Hues" + n);
                v && *v >= TColorAxis::MinHues && *v <= TColorAxis::MaxHues)
                c.Hues = *v;
        }
        // A missing key selects variable 1, while a name that matches no colour axis keeps the
        // present variable. CurrentVariable counts from 1, hence the k + 1 on a match.
        const auto current = in.Text("[ColorPlane]", "CurrentVariable");
        if (!current)
            g.CurrentVariable = 1;
        else
            for (std::size_t k = 0; k < s.ColorAxes.size(); ++k)
                if (s.ColorAxes[k]->Name == *current) {
                    g.CurrentVariable = static_cast<std::int32_t>(k + 1);
                    break;
                }
    }
    return true;
}

// Returns 1 when the slide was stored and also when there is neither a file name nor a default
// slide; 0 means the document could not be had or was refused. The node count is used here only
// for judging. ReadCountParams has to follow to put it into force.
std::int16_t TParabolicSystem::ReadSystemAndGraph(const std::string& fileName) {
    const std::string file = fileName.empty() ? DefaultSlide : fileName;
    if (file.empty())
        return 1;
    TIniDocument own;
    const TIniDocument* doc = IniDocumentOf(file, own);
    if (!doc)
        return 0;
    const TSlideReader in(*doc);
    const TCountStage count = ReadCountStage(in, *this);
    TGraphStage g;
    g.NodesReset = count.NodeCount.has_value();
    // Bounds are judged against the count the slide brings, or against the present one if it
    // brings none that fits.
    const std::int32_t nodes = count.NodeCount.value_or(NodeCount);
    if (!ReadGraphStage(in, *this, nodes, g))
        return 0;

    // The whole fits: store it.
    Params = g.Params;
    DrawType = DrawTypes::PDE;
    DrawRegime = g.DrawRegime;
    WindowDim = g.WindowDim;
    for (std::int32_t i = 1; i <= WindowDim; ++i) {
        const TPlottedStage& p = g.Plotted[static_cast<std::size_t>(i)];
        TAxis*& place = CurAxis[static_cast<std::size_t>(i)];
        // An axis that leaves this place loses its role only if it still carries this place's
        // number. When a slide swaps the axes X and Y, place 1 gives Y role 1 first; at place 2
        // the outgoing axis is Y, whose role is now 1, so it is kept. Without the test Y would be
        // plotted with role 0.
        if (place && place != p.Axis && place->Role == i)
            place->Role = 0;
        p.Axis->Min = p.Min;
        p.Axis->Max = p.Max;
        if (p.Mark)
            p.Axis->Mark = *p.Mark;
        p.Axis->Role = i;
        place = p.Axis;
        // Until [Count] sets the new node count the axis shows the whole present grid.
        if (g.NodesReset && dynamic_cast<TIndexAxis*>(p.Axis)) {
            p.Axis->Min = 1;
            p.Axis->Max = NodeCount;
        }
    }
    IndexIntervalMin = g.BlockMin;
    IndexIntervalMax = g.BlockMax;
    FixedIndexCount = g.FixedCount;
    FixedIndex = g.FixedIndex;
    FixedIndexValue = g.FixedValue;
    // The held nodes were judged against the new count, but the arrays still have the old size at
    // this point. With 101 nodes present, a held node 150 becomes 101, so nothing drawn in between
    // indexes past the grid.
    if (g.NodesReset)
        for (std::int32_t f = 1; f <= FixedIndexCount; ++f)
            FixedIndexValue[static_cast<std::size_t>(f)] =
                std::min(FixedIndexValue[static_cast<std::size_t>(f)], NodeCount);
    if (Rank() == 2) {
        for (std::size_t k = 0; k < ColorAxes.size(); ++k) {
            const TColorStage& c = g.Colors[k];
            ColorAxes[k]->Min = c.Min;
            ColorAxes[k]->Max = c.Max;
            ColorAxes[k]->SetColorRange(c.MinColor, c.MaxColor, c.Hues);
        }
        CurrentVariable = g.CurrentVariable;
    }
    return 1;
}

// Stores whatever ReadCountStage accepted and leaves the rest alone. It returns 1 even without a
// document, so the result tells a caller nothing about how much was read.
std::int16_t TParabolicSystem::ReadCountParams(const std::string& fileName) {
    TIniDocument own;
    const TIniDocument* doc = IniDocumentOf(fileName, own);
    if (!doc)
        return 1;
    // The temporary reader lives until the end of this statement, and the stage holds plain
    // values, so nothing refers to the reader afterwards.
    const TCountStage c = ReadCountStage(TSlideReader(*doc), *this);
    if (c.Method)
        SetMethodRow(*c.Method);
    if (c.TimeStep)
        TimeStep = *c.TimeStep;
    if (c.IntegrFault)
        IntegrFault = *c.IntegrFault;
    if (c.TimeInterval)
        TimeInterval = *c.TimeInterval;
    if (c.AreaWidth)
        SetAreaWidth(*c.AreaWidth);
    if (c.NodeCount) {
        try {
            SetNodeCount(*c.NodeCount);
        } catch (const std::exception&) {
            // The grid does not fit the memory: the old one stays, and what was read for the new one
            // is kept inside it.
            for (int a = 1; a <= Rank(); ++a) {
                // Only axes with a role are reset, since only those took a range from the slide.
                TIndexAxis& axis = *IndexAxes[static_cast<std::size_t>(a)];
                if (axis.Role != 0) {
                    axis.Min = 1;
                    axis.Max = NodeCount;
                }
            }
            // The block bounds were accepted for the larger grid and may lie beyond the old one
            // that stays.
            ClampBlocks();
        }
        // Runs after success and failure alike, because NodeCount is by then the count really in
        // force.
        for (std::int32_t f = 1; f <= FixedIndexCount; ++f)
            FixedIndexValue[static_cast<std::size_t>(f)] =
                std::clamp(FixedIndexValue[static_cast<std::size_t>(f)], 1, NodeCount);
    }
    if (c.StepsBeforePaint)
        StepsBeforePaint = *c.StepsBeforePaint;
    if (c.Periodic)
        PeriodicalBoundCond = *c.Periodic;
    return 1;
}

// Puts the stored values into the grid in place, so a node without a line keeps what it held.
// Every index is checked against NodeCount, which is why LoadSlide lets ReadCountParams set the
// count first.
void TParabolicSystem::ReadDistribution(const std::string& fileName, const std::string& section) {
    TIniDocument own;
    const TIniDocument* doc = IniDocumentOf(fileName, own);
    if (!doc)
        return;
    long double t = 0;
    const auto timeText = doc->Find(section, TimeAxis->Name);
    // The time is set before the section's body is looked for, so a missing section or an
    // unreadable time gives 0 and not the time of an earlier run.
    Time = timeText && TryStrToFloat(*timeText, t) ? t : 0;
    const auto body = doc->TextAfter(section);
    if (!body)
        return;
    const bool plane = Rank() == 2;
    // Taking the smaller of the two dimensions keeps a variable number inside the grids as they
    // are allocated.
    const std::int32_t n = NodeCount, dim = std::min(Dimension, CurrentGrids.Dim());
    bool first = true;
    // The callback returns true for the time line and for each value stored, and false for a line
    // that is no node of this grid. A line is checked completely before its value is stored.
    ForEachIniLine(*body, [&](std::string_view line) {
        if (first) { // the time line, read above
            first = false;
            return true;
        }
        const std::size_t eq = line.find('=');
        // Once the prefix "n_" is confirmed the equals sign can only stand at position 2 or later,
        // so eq - 2 below cannot wrap around.
        if (eq == std::string_view::npos || line.substr(0, 2) != "n_")
            return false;
        std::string_view key = line.substr(2, eq - 2);
        // Holds variable, first index and second index. For "n_2_7_31=0.5" the key is "2_7_31";
        // the loop cuts off 2, then 7, and takes the remaining 31 as the last part.
        std::array<std::int32_t, 3> at{};
        const int parts = plane ? 3 : 2;
        for (int p = 0; p < parts; ++p) {
            const std::size_t bar = key.find('_');
            const bool last = p == parts - 1;
            // An underscore must follow each part but the last. This refuses "n_1_5" in a plane
            // system and "n_1_5_3" in a one-dimensional one, so a distribution of the wrong shape
            // is not taken in.
            if (last != (bar == std::string_view::npos))
                return false;
            if (!TryStrToInt(key.substr(0, bar), at[static_cast<std::size_t>(p)]))
                return false;
            key = last ? std::string_view() : key.substr(bar + 1);
        }
        long double value = 0;
        if (!TryStrToFloat(line.substr(eq + 1), value))
            return false;
        // A one-dimensional system has no second index; the fixed 1 lets it pass the common range
        // test.
        const std::int32_t k = at[0], i = at[1], j = plane ? at[2] : 1;
        if (k < 1 || k > dim || i < 1 || i > n || j < 1 || j > n)
            return false;
        if (plane)
            CurrentGrids.At(k, i, j) = value;
        else
            CurrentGrids.At(k, i) = value;
        return true;
    });
}

// ---- Writing ----

std::int16_t TParabolicSystem::WriteSystemAndGraph() {
    // Writes the keys under the names ReadGraphStage looks up. A key it insists on, such as Name,
    // a parameter or an axis range, must be written here, or the slide is refused when it is
    // loaded.
    TSlideWriter& slide = OpenSlide();
    slide.WriteLine();
    slide.WriteLine("[System]");
    slide.WriteLine("Name=" + Name);
    if (IsUser)
        WriteUserSystemText();
    for (std::int32_t j = 1; j <= std::min<std::int32_t>(NParam, TSystem::MaxParams); ++j)
        slide.WriteLine("P" + std::to_string(j) + "=" + Exact(Params[static_cast<std::size_t>(j)]));
    slide.WriteLine();
    slide.WriteLine("[Graph]");
    // With at() a draw type or regime outside the name list throws and no meaningless name gets
    // into the slide.
    slide.WriteLine("DrawType=" + std::string(DrawTypeNames.at(DrawType)));
    slide.WriteLine("DrawRegime=" + std::string(DrawRegimeNames.at(DrawRegime)));
    slide.WriteLine("WindowDim=" + std::to_string(WindowDim));
    for (std::int32_t i = 1; i <= WindowDim; ++i) {
        const TAxis* axis = CurAxis[static_cast<std::size_t>(i)];
        // A slide without a name for one of its places would be refused on loading, so the save
        // fails here.
        if (!axis)
            throw Exception("No axis is plotted in place " + std::to_string(i));
        const std::string n = std::to_string(i);
        slide.WriteLine("Axis" + n + "=" + axis->Name);
        slide.WriteLine("Min" + n + "=" + Exact(axis->Min));
        slide.WriteLine("Max" + n + "=" + Exact(axis->Max));
        slide.WriteLine("Mark" + n + "=" + Exact(axis->Mark));
    }
    slide.WriteLine("AxesColor=" + std::to_string(GraphSettings.AxesColor));
    slide.WriteLine("BackColor=" + std::to_string(GraphSettings.BackColor));
    // Both blocks are written even when inactive; the 0 in their bounds carries that state over to
    // the next load.
    for (int b = 1; b <= 2; ++b)
        for (int a = 1; a <= Rank(); ++a) {
            const std::string stem = "IndexInterval" + std::to_string(b);
            slide.WriteLine(
                stem + "Min" + std::to_string(a) + "=" +
                std::to_string(IndexIntervalMin[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)]));
            slide.WriteLine(
                stem + "Max" + std::to_string(a) + "=" +
                std::to_string(IndexIntervalMax[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)]));
        }
    // The clamp keeps f inside the four slots of the arrays, whatever the count holds.
    for (std::int32_t f = 1; f <= std::clamp(FixedIndexCount, 0, 3); ++f) {
        slide.WriteLine("FixedIndex" + std::to_string(f) + "=" +
                        std::to_string(FixedIndex[static_cast<std::size_t>(f)]));
        slide.WriteLine("FixedIndexValue" + std::to_string(f) + "=" +
                        std::to_string(FixedIndexValue[static_cast<std::size_t>(f)]));
    }
    slide.WriteLine();
    if (Rank() == 2) {
        slide.WriteLine("[ColorPlane]");
        for (std::size_t k = 0; k < ColorAxes.size(); ++k) {
            const TColorAxis& axis = *ColorAxes[k];
            const std::string n = std::to_string(k + 1);
            slide.WriteLine("Min" + n + "=" + Exact(axis.Min));
            slide.WriteLine("MinColor" + n + "=" + std::to_string(axis.MinColor));
            slide.WriteLine("Max" + n + "=" + Exact(axis.Max));
            slide.WriteLine("MaxColor" + n + "=" + std::to_string(axis.MaxColor));
            slide.WriteLine("Hues" + n + "=" + std::to_string(axis.Hues));
        }
        // If the current variable has no colour axis the key is left out, and the reader then
        // selects variable 1.
        if (CurrentVariable >= 1 && static_cast<std::size_t>(CurrentVariable) <= ColorAxes.size())
            slide.WriteLine("CurrentVariable=" +
                            ColorAxes[static_cast<std::size_t>(CurrentVariable - 1)]->Name);
        slide.WriteLine();
    }
    return 1;
}

std::int16_t TParabolicSystem::WriteCountParams() {
    TSlideWriter& slide = OpenSlide();
    slide.WriteLine("[Count]");
    slide.WriteLine("Method=" + MethodName());
    // Only the length of the interval goes into [Count]. The direction of a stored run is kept by
    // the signed interval in its [Drawing] line.
    slide.WriteLine("TimeInterval=" + FormatG(std::fabs(TimeInterval), CountDigits));
    slide.WriteLine("TimeStep=" + FormatG(TimeStep, CountDigits));
    slide.WriteLine("IntegrFault=" + FormatG(IntegrFault, CountDigits));
    slide.WriteLine("AreaWidth=" + FormatG(AreaWidth, CountDigits));
    // Fifteen digits exceed the ten of the largest 32-bit integer, so the count is written as a
    // plain whole number that the reader can parse as an integer.
    slide.WriteLine("NodeCount=" + FormatG(NodeCount, CountDigits));
    slide.WriteLine("StepsBeforePaint=" + FormatG(StepsBeforePaint, CountDigits));
    slide.WriteLine(PeriodicalBoundCond ? "PeriodicalBoundCond=1" : "PeriodicalBoundCond=0");
    slide.WriteLine();
    return 1;
}

// Writes the grid from which the [Drawing] lines start. After a run the current grid already holds
// the end state, so the start is taken from the first stored record; without records the current
// grid and time are written.
void TParabolicSystem::WriteInitialDistribution() {
    TSlideWriter& slide = OpenSlide();
    slide.WriteLine("[InitialDistr]");
    const bool plane = Rank() == 2;
    const std::int32_t n = NodeCount, dim = Dimension;
    const std::size_t length = static_cast<std::size_t>(GridLength(dim, n, Rank()));
    const unsigned char* stored = nullptr;
    if (DrawingSaver && DrawingSaver->Count() > 0) {
        // The state the first stored run started from.
        const std::size_t size = static_cast<std::size_t>(DrawingSaver->StreamSize(0));
        // This check has to precede the reads below, which go straight to memory without bounds of
        // their own.
        if (size < PDERecordHeader + length * ExtendedSize)
            throw Exception("A stored drawing does not match the grid");
        stored = DrawingSaver->StreamMemory(0);
    }
    const long double* grid = CurrentGrids.Data();
    if (!stored && CurrentGrids.Length() < length)
        throw Exception("The grid does not match the node count");
    // The start time is the last value of the record header, directly in front of the grid, so it
    // is found by stepping back one extended value.
    slide.WriteLine("t=" + Exact(stored ? GetExtended(stored + PDERecordHeader - ExtendedSize) : Time));
    std::size_t v = 0;
    std::string line;
    // The counter v follows the storage order, which both sources share: variable, first index,
    // second index. On a plane with 3 nodes a side, variable 2 at node (1, 2) is value 9 + 0 + 1 =
    // 10, counted from 0. In a one-dimensional system the innermost loop runs once.
    for (std::int32_t k = 1; k <= dim; ++k)
        for (std::int32_t i = 1; i <= n; ++i)
            for (std::int32_t j = 1; j <= (plane ? n : 1); ++j, ++v) {
                const long double value =
                    stored ? GetExtended(stored + PDERecordHeader + v * ExtendedSize) : grid[v];
                line = "n_" + std::to_string(k) + "_" + std::to_string(i);
                if (plane)
                    line += "_" + std::to_string(j);
                line += "=" + Exact(value);
                slide.WriteLine(line);
            }
    slide.WriteLine();
}

// Turns one run record back into the line that starts the same run. The record holds a header, the
// start grid, the block bounds and then the values of each step. The order of the fields must stay
// in step with ApplyDrawingLine, which reads them by position.
std::string TParabolicSystem::DrawingLineOf(std::int32_t index) const {
    const bool plane = Rank() == 2;
    const std::size_t grid =
        static_cast<std::size_t>(GridLength(Dimension, NodeCount, Rank())) * ExtendedSize;
    // Two blocks with a lower and an upper bound per axis, four bytes each: 16 bytes for one
    // dimension, 32 for a plane.
    const std::size_t bounds = static_cast<std::size_t>(4 * Rank()) * 4;
    TRecordReader r(*DrawingSaver, index);
    if (r.Size() < PDERecordHeader + grid + bounds)
        throw Exception("A stored drawing does not match the grid");

    std::array<std::int32_t, 8> b{};
    r.SeekTo(PDERecordHeader + grid);
    for (std::size_t f = 0; f < bounds / 4; ++f)
        r.Int32(b[f]);
    // Values per step: the time and each variable at the nodes of the active blocks.
    const auto blockNodes = [&](std::size_t at) -> std::int64_t {
        // A lower bound of 0 on the first axis marks the whole block as inactive.
        if (b[at] == 0)
            return 0;
        std::int64_t nodes = 1;
        for (int a = 0; a < Rank(); ++a) {
            // Lower and upper bound of an axis stand side by side. The 64-bit type keeps the
            // difference from overflowing on odd bounds, and a reversed range counts as no nodes.
            const std::int64_t count = std::int64_t{b[at + 2 * a + 1]} - b[at + 2 * a] + 1;
            if (count < 1)
                return 0;
            nodes *= count;
        }
        return nodes;
    };
    const std::size_t secondBlock = plane ? 4 : 2;
    // For two variables in one dimension with the bounds 10, 19, 0, 0 the first block has 10 nodes
    // and the second none, so a step takes 1 + 2 * 10 = 21 values.
    const std::int64_t perStep = 1 + std::int64_t{Dimension} * (blockNodes(0) + blockNodes(secondBlock));
    const std::size_t steps = r.Size() - (PDERecordHeader + grid + bounds);

    // Back to the header, whose fields have to be read in the order they are stored. The value in
    // asked is read only to get past it, as the line carries the interval actually covered.
    r.SeekTo(0);
    std::int32_t colour = 0;
    long double asked = 0, step = 0, fault = 0, t0 = 0;
    r.Int32(colour);
    r.Extended(asked);
    r.Extended(step);
    std::string stored(MethodNameWidth, ' ');
    // The method name fills a field of fixed width without a length, so exactly MethodNameWidth
    // bytes are read and the padding is dealt with when comparing.
    for (char& c : stored) {
        std::uint8_t byte = 0;
        r.Byte(byte);
        c = static_cast<char>(byte);
    }
    r.Extended(fault);
    r.Extended(t0);

    // A run that completed no step covered nothing.
    long double interval = 0;
    const std::size_t entry = static_cast<std::size_t>(perStep) * ExtendedSize;
    // Both conditions are needed: a zero step would divide by zero, and with less than one full
    // entry the seek below would land in front of the step data.
    if (step != 0 && steps >= entry) {
        // An entry begins with its time, so going back one entry from the end finds the time the
        // run reached.
        r.SeekTo(r.Size() - entry);
        long double last = t0;
        r.Extended(last);
        // Rounding to whole steps removes the error summed up over the run: from 0 with step 0.1,
        // a last time of 0.9999999 gives 10 * 0.1. For a backward run the quotient is positive and
        // the negative step gives the interval its sign.
        interval = static_cast<long double>(Round((last - t0) / step)) * step;
    }

    const std::vector<TMethodChoice> methods = MethodChoices();
    // What the line carries if no name matches: the first choice, or the present method where
    // there is no list.
    std::string method = methods.empty() ? MethodName() : methods.front().Name;
    for (const TMethodChoice& choice : methods) {
        const std::string& name = choice.Name;
        // The record holds only the first MethodNameWidth characters, so each name is cut to that
        // width before comparing. The full name goes into the line, because ApplyDrawingLine
        // compares whole names.
        if (Trimmed(std::string_view(name).substr(0, MethodNameWidth)) == Trimmed(stored)) {
            method = name;
            break;
        }
    }
    std::string line = std::to_string(colour) + "," + Exact(interval) + "," + Exact(step) + "," + method +
                       "," + Exact(fault) + "," + Exact(t0);
    for (std::size_t f = 0; f < bounds / 4; ++f)
        line += "," + std::to_string(b[f]);
    return line;
}

std::int16_t TParabolicSystem::SaveSlide(const std::string& fileName, bool) {
    // The run records are rebuilt from [Drawing]: a slide of these systems never holds [Data].
    return SaveSlideFile(fileName, false, [this] {
        WriteSystemAndGraph();
        WriteCountParams();
        WriteInitialDistribution();
        // Without stored runs the slide ends with the grid just written and has no [Drawing]
        // section.
        if (!DrawingSaver || DrawingSaver->Count() == 0)
            return;
        TSlideWriter& slide = OpenSlide();
        slide.WriteLine("[Drawing]");
        // Records count from 0, the keys in the slide from D1.
        for (std::int32_t r = 0; r < DrawingSaver->Count(); ++r)
            slide.WriteLine("D" + std::to_string(r + 1) + "=" + DrawingLineOf(r));
    });
}

// ---- Loading ----

void TParabolicSystem::ApplyDrawingLine(const std::string& value) {
    // The fields are taken strictly in the order DrawingLineOf writes them: colour, interval,
    // step, method, fault, start time, bounds.
    TSlideFields fields(value);
    GraphSettings.DrawColor = static_cast<TColor>(StrToInt(fields.Next()));
    TimeInterval = StrToFloat(fields.Next());
    const long double step = StrToFloat(fields.Next());
    // A zero step would never end the run.
    if (step == 0)
        throw ERangeError();
    TimeStep = step;
    const std::string method = fields.Next();
    const std::vector<TMethodChoice> methods = MethodChoices();
    // A method name that matches no choice leaves the method in force, and the remaining fields
    // are still read.
    for (std::size_t i = 0; i < methods.size(); ++i)
        if (SameLetters(methods[i].Name, method)) {
            SetMethodRow(static_cast<std::int32_t>(i));
            break;
        }
    IntegrFault = StrToFloat(fields.Next());
    Time = StrToFloat(fields.Next());
    // The number of bounds follows from the rank: 4 in one dimension, 8 on a plane.
    const int count = 4 * Rank();
    for (int f = 0; f < count; ++f) {
        const std::int32_t bound = StrToInt(f + 1 == count ? fields.Last() : fields.Next());
        // 0 marks an inactive block; anything else lies on the grid.
        if (bound < 0 || bound > NodeCount)
            throw ERangeError();
        // The bounds run by block, then axis, then lower before upper. On a plane f = 5 gives
        // block 1 + 5 / 4 = 2, axis 1 + 1 / 2 = 1 and, being odd, the upper bound; f = 6 gives the
        // lower bound of axis 2 in the same block.
        const std::size_t b = static_cast<std::size_t>(1 + f / (2 * Rank()));
        const std::size_t a = static_cast<std::size_t>(1 + (f % (2 * Rank())) / 2);
        (f % 2 == 0 ? IndexIntervalMin : IndexIntervalMax)[b][a] = bound;
    }
}

// Loads a slide and repeats its runs. The result is 1 when there is nothing to load or the load
// went through, and 0 after a refused slide, when the message is shown and the system is drawn as
// it was.
std::int16_t TParabolicSystem::LoadSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) {
    const std::string file = fileName.empty() ? DefaultSlide : fileName;
    if (file.empty())
        return 1;
    const TIniReadScope reading(file);
    const std::vector<std::string> lines = ReadDrawingLines(file);
    if (ReadSystemAndGraph(file) != 1) {
        Messages().ShowMessage(SInvalidSlideFile);
        SetScale();
        DrawAxes(true, canvas1, canvas2);
        Redraw(canvas1, canvas2);
        return 0;
    }
    // Has to stand between its neighbours: ReadSystemAndGraph left the plotted index axes on the
    // old grid, and both the scale and ReadDistribution depend on the new node count.
    ReadCountParams(file);
    SetScale();
    DrawAxes(true, canvas1, canvas2);
    TIniDocument own;
    const TIniDocument* doc = IniDocumentOf(file, own);
    // The key of the very first node decides. If [InitialDistr] lacks it in the form that fits the
    // rank, the values are taken from [CurrentDistr].
    const bool initial = doc && doc->Find("[InitialDistr]", Rank() == 2 ? "n_1_1_1" : "n_1_1");
    ReadDistribution(file, initial ? "[InitialDistr]" : "[CurrentDistr]");
    // The first run takes its fixed boundary values from the grid just read.
    StartNewSeparatrix = true;

    // With no runs to repeat, the grid just read is all there is to show.
    if (lines.empty())
        Redraw(canvas1, canvas2);
    else
        ReplayDrawingLines(
            lines,
            [this](const std::string& value) {
                // The settings of a line must be in place before its run is drawn. A line sets the
                // time but carries no grid, so the lines are to be replayed in the order they were
                // stored.
                ApplyDrawingLine(value);
                return true;
            },
            [&] {
                Draw(canvas1, canvas2);
                return true;
            });
    LoadProgressGauge->SetProgress(100);
    return 1;
}

} // namespace tv
