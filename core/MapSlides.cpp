// Slides of maps: the counting settings in [Count], one [Drawing] line per stored drawing, from which
// the drawing is computed again, and the check of the records read back from [Data].
#include "core/MapSystem.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/DrawingReplay.h"
#include "core/GraphSettings.h"
#include "core/IniFile.h"
#include "core/ProgressGauge.h"
#include "core/Saver.h"
#include "core/SeparatrixLimits.h"
#include "core/Slide.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/NumText.h"

namespace tv {

namespace {

// D or m of a separatrix: at least 1, and no more than memory can hold.
std::int32_t SeparatrixCount(const std::string& text) {
    // The text is converted first and its range tested after, so a count out of range leaves by
    // exception before the caller assigns it.
    const std::int32_t value = StrToInt(text);
    if (!SeparatrixCountFits(value))
        throw ERangeError();
    return value;
}

// m of a separatrix of `division` points.
std::int32_t SubHarmonicFor(std::int32_t division, const std::string& text) {
    const std::int32_t value = SeparatrixCount(text);
    // The two counts are tested as a pair because one pass of a separatrix stores division times m
    // pairs of points: counts that fit singly can be too large as a product.
    if (!SeparatrixCountsFit(division, value))
        throw ERangeError();
    return value;
}

} // namespace

// A field keeps its present value when its key is missing, is not an integer or is refused by its
// test, so an incomplete [Count] section is no error and the result is 1 either way.
std::int16_t TGeneralMapSystem::ReadCountParams(const std::string& fileName) {
    const auto read = [&fileName](const char* key, std::int32_t& field, auto accepts) {
        std::string text;
        std::int32_t value = 0;
        if (ReadIniString(fileName, "[Count]", key, text) == 1 && TryStrToInt(text, value) && accepts(value))
            field = value;
    };
    const auto any = [](std::int32_t) { return true; };
    read("Iterations", Iterations, any);
    read("Division", Division, [](std::int32_t d) { return SeparatrixCountFits(d); });
    read("SeparIterations", SeparIterations, any);
    // Read after Division because its test uses the Division now in force, whether that came from
    // the file or was kept.
    read("SubHarmonic", SubHarmonic, [this](std::int32_t m) { return SeparatrixCountsFit(Division, m); });
    return 1;
}

// Runs while SlideFile is open, as it is inside the callback SaveSlideWithLines gives to
// SaveSlideFile. ReadCountParams looks for the same section and key names, so they must change
// together.
std::int16_t TGeneralMapSystem::WriteCountParams() {
    if (!SlideFile)
        throw Exception("No slide file is open for writing");
    SlideFile->WriteLine("[Count]");
    SlideFile->WriteLine("Iterations=" + std::to_string(Iterations));
    SlideFile->WriteLine("Division=" + std::to_string(Division));
    SlideFile->WriteLine("SeparIterations=" + std::to_string(SeparIterations));
    SlideFile->WriteLine("SubHarmonic=" + std::to_string(SubHarmonic));
    SlideFile->WriteLine();
    return 1;
}

// Works the settings back out of the record's size, since the number of iterations is not stored
// in it. An empty result means that the record gets no [Drawing] line.
std::string TGeneralMapSystem::DrawingLineOf(std::int32_t index) const {
    const std::int32_t size = DrawingSaver->StreamSize(index);
    const unsigned char* p = DrawingSaver->StreamMemory(index);
    if (size < 5)
        return {};
    const std::int32_t colour = Int32At(p);
    const char kind = static_cast<char>(p[4]);
    const long double s = size;
    if (kind == 'P') {
        const std::int32_t n = Dimension;
        if (n < 1 || n > MaxDimension || size < 5 + ExtendedSize * n)
            return {};
        // The record holds the start point and then the iterates, hence the 1 taken off. With n =
        // 2 and 65 bytes: 60 / 10 / 2 = 3 points, so 2 iterates.
        const long long iterates = Round((s - 5) / 10 / n) - 1;
        std::string line = Format("%d,%s,%d", colour, "P", iterates);
        for (std::int32_t j = 0; j < n; ++j)
            line += Format(",%g", GetExtended(p + 5 + ExtendedSize * j));
        return line;
    }
    if ((kind != 'S' && kind != 'C') || size < 13)
        return {};
    const std::int32_t d = Int32At(p + 5);
    const std::int32_t m = Int32At(p + 9);
    if (d < 1 || m < 1)
        return {};
    if (kind == 'S') {
        if (size < 33)
            return {};
        // After the 13-byte header come P0 and P1, then d * m pairs for one iteration. With d =
        // 10, m = 1 and 1253 bytes: 1240 / 10 / 2 = 62 points, less 2 is 60, divided by m and d is
        // 6, halved is 3 iterations.
        const long long iterations = Round((((s - 13) / 10 / 2 - 2) / m / d) / 2);
        return Format("%d,%s,%d,%d,%d,%g,%g", colour, "S", d, iterations, m, GetExtended(p + 13),
                      GetExtended(p + 23));
    }
    // A continuation has no P0 and P1 of its own, so nothing is subtracted: 813 bytes with d = 10
    // and m = 1 give 40 points, and so 2 iterations.
    const long long iterations = Round(((s - 13) / 10 / 2 / m / d) / 2);
    return Format("%d,%s,%d,%d,%d", colour, "C", d, iterations, m);
}

// The line for a record comes from lineOf, so a caller can describe its records differently while
// the sections and their order stay the same.
std::int16_t TGeneralMapSystem::SaveSlideWithLines(const std::string& fileName, bool fullData,
                                                   const std::function<std::string(std::int32_t)>& lineOf) {
    return SaveSlideFile(fileName, fullData, [this, &lineOf] {
        WriteSystemAndGraph();
        WriteCountParams();
        SlideFile->WriteLine("[Drawing]");
        // Counted apart from i so that the keys stay consecutive: if the second of three records
        // gives an empty line, the other two become D1 and D2.
        std::int32_t k = 0;
        for (std::int32_t i = 0; DrawingSaver && i < DrawingSaver->Count(); ++i) {
            const std::string line = lineOf(i);
            if (!line.empty())
                SlideFile->WriteLine("D" + std::to_string(++k) + "=" + line);
        }
    });
}

std::int16_t TGeneralMapSystem::SaveSlide(const std::string& fileName, bool fullData) {
    return SaveSlideWithLines(fileName, fullData,
                              [this](std::int32_t index) { return DrawingLineOf(index); });
}

char TGeneralMapSystem::DrawingLineKind(const std::string& value) {
    // The kind is the character after the first comma, 'P' in "255,P,100,0.5,0.5". Without a
    // comma, or with nothing behind it, the result is '\0', which ApplyDrawingLine refuses in its
    // default case.
    const std::size_t comma = value.find(',');
    return comma == std::string::npos || comma + 1 >= value.size() ? '\0' : value[comma + 1];
}

// Puts the settings of one line in place for the Draw that follows, and returns false when there
// is nothing to draw from it. Numbers that cannot be converted and counts out of range leave by
// exception.
bool TGeneralMapSystem::ApplyDrawingLine(const std::string& value, char previousKind) {
    const TSlideFields fields(value);
    GraphSettings.DrawColor = StrToInt(fields.Field(0));
    switch (DrawingLineKind(value)) {
    case 'S':
        SetSeparatrixChecks(true);
        Division = SeparatrixCount(fields.Field(2));
        SeparIterations = StrToInt(fields.Field(3));
        // Division has to be assigned before this, as the limit for m depends on it.
        SubHarmonic = SubHarmonicFor(Division, fields.Field(4));
        X[1] = StrToFloat(fields.Field(5));
        X[2] = StrToFloat(fields.Rest(6));
        StartNewSeparatrix = true;
        return true;
    case 'C':
        // A continuation needs a whole separatrix record before it to take its points from.
        if (previousKind == 'P' || !DrawingSaver || !IsCompleteSeparatrixRecord(DrawingSaver->Count() - 1))
            return false;
        Division = SeparatrixCount(fields.Field(2));
        SeparIterations = StrToInt(fields.Field(3));
        SubHarmonic = SubHarmonicFor(Division, fields.Rest(4));
        SetSeparatrixChecks(true);
        StartNewSeparatrix = false;
        return true;
    case 'P': {
        SetSeparatrixChecks(false);
        Iterations = StrToInt(fields.Field(2));
        const std::int32_t n = std::clamp<std::int32_t>(Dimension, 0, MaxDimension);
        // The point starts at field 3, after colour, kind and count: with n = 2, X[1] is field 3
        // and X[2] is what remains from field 4.
        for (std::int32_t j = 1; j <= n; ++j)
            X[j] = StrToFloat(j == n ? fields.Rest(2 + j) : fields.Field(2 + j));
        StartNewSeparatrix = true;
        return true;
    }
    default:
        return false; // no drawing of this branch
    }
}

// With neither a file name nor a DefaultSlide there is nothing to load, and that counts as
// success. The settings are read before the scale and the axes, which have to show the loaded
// system.
std::int16_t TGeneralMapSystem::LoadSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) {
    const std::string file = fileName.empty() ? DefaultSlide : fileName;
    if (file.empty())
        return 1;
    const std::vector<std::string> lines = ReadDrawingLines(file);
    if (ReadSystemAndGraph(file) != 1) {
        Messages().ShowMessage(SInvalidSlideFile);
        return 0;
    }
    ReadCountParams(file);
    SetScale();
    DrawAxes(true, canvas1, canvas2);
    // Once the stored records have been taken in, the lines are not computed again.
    if (ReadSlideData(file, canvas1, canvas2) == 1)
        return 1;

    // Starting with 'P' makes a 'C' on the first line be refused, as no separatrix comes before
    // it.
    char previousKind = 'P';
    ReplayDrawingLines(
        lines,
        [&](const std::string& value) {
            const char before = previousKind;
            previousKind = DrawingLineKind(value);
            return ApplyDrawingLine(value, before);
        },
        [&] {
            FormulaFailed = false;
            Draw(canvas1, canvas2);
            // The formula fails on every line alike: its one message has been shown.
            return !FormulaFailed;
        });
    return 1;
}

bool TGeneralMapSystem::CheckSlideRecord(std::int32_t index) const {
    if (!TSystem::CheckSlideRecord(index))
        return false;
    const std::int32_t size = DrawingSaver->StreamSize(index);
    if (size < 5)
        return true; // nothing but the colour: a replay passes over it
    const unsigned char* p = DrawingSaver->StreamMemory(index);
    switch (static_cast<char>(p[4])) {
    case 'P':
        // The start point: the state after loading is read from a record's last point.
        return Dimension >= 1 && Dimension <= MaxDimension && size >= 5 + ExtendedSize * Dimension;
    case 'S':
    case 'C': {
        // An 'S' record must reach the end of P0, 13 + 2 * 10 = 33 bytes, while a 'C' record needs
        // its 13-byte header. DrawingLineOf reads up to the same limits.
        if (size < (p[4] == 'S' ? 33 : 13))
            return false;
        return Int32At(p + 5) >= 1 && Int32At(p + 9) >= 1;
    }
    default:
        return true; // kinds of other branches: passed over by the replay
    }
}

} // namespace tv
