// The sections of a slide that every system shares: [System] (name, definition of a user-defined
// system, parameters), [Graph] (draw type, plotted axes and their ranges, colours) and the [Data]
// section read back into the drawing store.
#include "core/System.h"

#include <algorithm>

#include "core/GraphSettings.h"
#include "core/IniFile.h"
#include "core/Saver.h"
#include "core/Slide.h"
#include "platform/Errors.h"
#include "platform/NumText.h"

namespace tv {

namespace {

TSlideWriter& OpenSlide() {
    if (!SlideFile)
        throw Exception("No slide file is open for writing");
    return *SlideFile;
}

// The part of an axis that a slide sets.
struct TAxisSetting {
    std::int32_t Role = 0;
    long double Min = 0;
    long double Max = 0;
    long double Mark = 0;
};

} // namespace

std::vector<std::pair<std::string, std::string>> TSystem::UserSystemKeys() const {
    std::vector<std::pair<std::string, std::string>> keys;
    if (!IsUser)
        return keys;
    keys.emplace_back("Type", TypeName);
    keys.emplace_back("Category", Category);
    keys.emplace_back("Dimension", std::to_string(Dimension));
    for (std::size_t k = 0; k < Text.size(); ++k) {
        // An equation reads "x1 = ..." or "x1' = ...": the value is its right side.
        const std::string& line = Text[k];
        const std::size_t eq = line.find('=');
        const std::size_t from = eq == std::string::npos ? 1 : eq + 2;
        keys.emplace_back("Text" + std::to_string(k + 1), from < line.size() ? line.substr(from) : "");
    }
    if (NParam != 0)
        keys.emplace_back("NParam", std::to_string(NParam));
    if (const std::string frequency = FrequencyText(); !frequency.empty())
        keys.emplace_back("Frequency", frequency);
    if (!DefaultSlide.empty())
        keys.emplace_back("DefaultSlide", DefaultSlide);
    return keys;
}

void TSystem::WriteUserSystemText() {
    if (!IsUser)
        return;
    TSlideWriter& slide = OpenSlide();
    for (const auto& [key, value] : UserSystemKeys())
        slide.WriteLine(key + "=" + value);
}

std::int16_t TSystem::WriteSystemAndGraph() {
    TSlideWriter& slide = OpenSlide();
    slide.WriteLine();
    slide.WriteLine("[System]");
    slide.WriteLine("Name=" + Name);
    if (IsUser)
        WriteUserSystemText();
    for (std::int32_t j = 1; j <= std::min<std::int32_t>(NParam, MaxParams); ++j)
        slide.WriteLine(Format("P%d=%g", j, Params[j]));
    slide.WriteLine();
    slide.WriteLine("[Graph]");
    slide.WriteLine("DrawType=" + std::string(DrawTypeNames.at(DrawType)));
    slide.WriteLine("WindowDim=" + std::to_string(WindowDim));
    for (std::int32_t i = 1; i <= WindowDim; ++i) {
        const TAxis& axis = PlottedAxis(i);
        slide.WriteLine(Format("%s%d=%s", "Axis", i, axis.Name));
        slide.WriteLine(Format("%s%d=%g", "Min", i, axis.Min));
        slide.WriteLine(Format("%s%d=%g", "Max", i, axis.Max));
        slide.WriteLine(Format("%s%d=%g", "Mark", i, axis.Mark));
    }
    slide.WriteLine(Format("%s%d", "AxesColor=", GraphSettings.AxesColor));
    slide.WriteLine(Format("%s%d", "BackColor=", GraphSettings.BackColor));
    slide.WriteLine();
    return 1;
}

// Everything is read into local copies first and applied only when the whole of [System] and [Graph]
// is acceptable, so a refused slide leaves the system exactly as it was.
std::int16_t TSystem::ReadSystemAndGraph(const std::string& fileName) {
    const std::string file = fileName.empty() ? DefaultSlide : fileName;
    if (file.empty())
        return 1;
    const TIniReadScope reading(file);
    const auto read = [&file](std::string_view section, const std::string& key, std::string& value) {
        return ReadIniString(file, section, key, value) == 1;
    };
    std::string text;
    if (!read("[System]", "Name", text) || text != Name)
        return 0;

    auto params = Params;
    for (std::int32_t j = 1; j <= std::min<std::int32_t>(NParam, MaxParams); ++j)
        if (!read("[System]", "P" + std::to_string(j), text) || !TryStrToFloat(text, params[j]))
            return 0;

    if (!read("[Graph]", "DrawType", text))
        return 0;
    const auto type = std::find(DrawTypeNames.begin(), DrawTypeNames.end(), text);
    if (type == DrawTypeNames.end())
        return 0;
    const auto drawType = static_cast<std::uint8_t>(type - DrawTypeNames.begin());

    std::int32_t windowDim = 0;
    // Only the plane and the oblique view exist; the writer writes nothing else.
    if (!read("[Graph]", "WindowDim", text) || !TryStrToInt(text, windowDim) || windowDim < 2 ||
        windowDim > 3)
        return 0;

    std::array<TAxisSetting, AxesPerRow> row;
    for (int j = 0; j < AxesPerRow; ++j) {
        const TAxis& axis = *Axes[drawType][j];
        row[j] = {axis.Role, axis.Min, axis.Max, axis.Mark};
    }
    std::array<int, 4> plotted{-1, -1, -1, -1}; // position -> axis of the row
    for (std::int32_t i = 1; i <= windowDim; ++i) {
        const std::string n = std::to_string(i);
        if (!read("[Graph]", "Axis" + n, text) || text.empty())
            return 0;
        int k = 0;
        while (k < AxesPerRow && Axes[drawType][k]->Name != text)
            ++k;
        if (k == AxesPerRow)
            return 0;
        TAxisSetting& axis = row[k];
        // A missing key reads as an empty text for every axis alike.
        std::string minText, maxText;
        if (read("[Graph]", "Min" + n, minText))
            read("[Graph]", "Max" + n, maxText);
        axis.Role = i;
        long double value = 0;
        if (TryStrToFloat(minText, value)) {
            axis.Min = value;
            if (TryStrToFloat(maxText, value))
                axis.Max = value;
        }
        if (minText == maxText || axis.Max <= axis.Min)
            axis.Max = axis.Min + 1;
        // Beyond about 2^64 in magnitude Min + 1 is Min again: such an axis would have no width.
        if (!(axis.Max > axis.Min))
            return 0;
        if (read("[Graph]", "Mark" + n, text))
            axis.Mark = TryStrToFloat(text, value) ? value : 0;
        plotted[i] = k;
    }
    // Each plotted position belongs to one axis.
    for (std::int32_t i = 1; i <= windowDim; ++i) {
        const std::int32_t role = row[plotted[i]].Role;
        for (int j = 0; j < AxesPerRow; ++j)
            if (j != plotted[i] && row[j].Role == role)
                row[j].Role = 0;
    }

    std::int32_t axesColor = 0, backColor = 0;
    const bool newAxesColor = read("[Graph]", "AxesColor", text) && TryStrToInt(text, axesColor);
    const bool newBackColor = read("[Graph]", "BackColor", text) && TryStrToInt(text, backColor);

    Params = params;
    DrawType = drawType;
    WindowDim = windowDim;
    for (int j = 0; j < AxesPerRow; ++j) {
        TAxis& axis = *Axes[drawType][j];
        axis.Role = row[j].Role;
        axis.Min = row[j].Min;
        axis.Max = row[j].Max;
        axis.Mark = row[j].Mark;
    }
    for (std::int32_t i = 1; i <= windowDim; ++i)
        CurAxis[i] = Axes[drawType][plotted[i]].get();
    // The colours are global: a slide sets them for every system.
    if (newAxesColor)
        GraphSettings.SetAxesColor(axesColor);
    if (newBackColor)
        GraphSettings.BackColor = backColor;
    return 1;
}

bool TSystem::CheckSlideRecord(std::int32_t index) const {
    // Every record begins with its colour.
    return DrawingSaver && DrawingSaver->StreamSize(index) >= 4;
}

std::int16_t TSystem::ReadSlideData(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) {
    if (!DrawingSaver)
        return 0;
    if (!ReadSlideDataRecords(fileName, *DrawingSaver,
                              [this](std::int32_t index) { return CheckSlideRecord(index); }))
        return 0;
    Redraw(canvas1, canvas2);
    RestoreLastDrawingState();
    return 1;
}

} // namespace tv
