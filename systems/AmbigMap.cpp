/*
 * Computes the tree of images of a multi-valued map and keeps each drawing as a record in
 * DrawingSaver, from which repaints, EPS output and slide lines are made. DrawMap opens the record
 * and catches the faults, while ComputeLevels writes the header, sets memory aside and then works
 * level by level, storing and plotting the images. NextLevel, Depth and StartNewSeparatrix carry
 * the tree from one drawing to the next, so whatever breaks or removes a level must lead to a new
 * tree. WalkRecords replays stored points without applying the map, whereas LoadSlide computes the
 * drawings again from their lines.
 */
#include "systems/AmbigMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "core/DrawingLoop.h"
#include "core/DrawingReplay.h"
#include "core/EPSFile.h"
#include "core/GraphSettings.h"
#include "core/IniFile.h"
#include "core/PaintedPixels.h"
#include "core/PixelTransform.h"
#include "core/ProgressGauge.h"
#include "core/Saver.h"
#include "core/Slide.h"
#include "core/SystemDialogs.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/FpGuard.h"
#include "platform/NumText.h"

namespace tv {

namespace {

void SetPens(Canvas* canvas1, Canvas* canvas2, TColor colour) {
    for (Canvas* c : {canvas1, canvas2})
        if (c)
            c->SetPenColor(colour);
}

// Keeps the point of a system while records are replayed through it: a repaint must not move the point
// the next tree starts from.
class TPointKeeper {
public:
    // The point is copied in the declared types of X and XPrev, and the destructor puts it back on
    // every way out, also when a callback throws during the replay.
    explicit TPointKeeper(TSystem& system) : System_(system), X_(system.X), XPrev_(system.XPrev) {}
    ~TPointKeeper() {
        System_.X = X_;
        System_.XPrev = XPrev_;
    }
    TPointKeeper(const TPointKeeper&) = delete;
    TPointKeeper& operator=(const TPointKeeper&) = delete;

private:
    TSystem& System_;
    decltype(TSystem::X) X_;
    decltype(TSystem::XPrev) XPrev_;
};

// A levels value of a slide line: above the limit it becomes 1.
std::int32_t SlideLevels(const std::string& text) {
    // With MaxAmbigSteps = 5, "5" stays 5 and "6" becomes 1; text that is no number raises in
    // StrToInt.
    const std::int32_t levels = StrToInt(text);
    return levels > MaxAmbigSteps ? 1 : levels;
}

} // namespace

TAmbigMapSystem::TAmbigMapSystem() {
    // With these defaults the first drawing plots the start point and its two images.
    Branches = 2;
    Iterations = 1;
}

TAmbigMapSystem::~TAmbigMapSystem() = default;

void TAmbigMapSystem::ApplyMap(std::span<const long double, MaxDimension>,
                               std::span<long double, MaxAmbigValues>) {
    Abstract("ApplyMap");
}

std::int32_t TAmbigMapSystem::HeaderSize(char kind) const {
    // The 9 bytes are colour (4), kind (1) and levels (4). In dimension 2 a 'P' header has 9 + 10
    // · 2 = 29 bytes.
    return kind == 'P' ? 9 + ExtendedSize * Dimension : 9;
}

// ---- Plotting ----

bool TAmbigMapSystem::InsideWindow() const {
    if (WindowDim != 2 && WindowDim != 3)
        return false;
    for (int i = 1; i <= WindowDim; ++i) {
        const TAxis* a = CurAxis[static_cast<std::size_t>(i)];
        if (!a || !a->Value)
            return false;
        const long double v = *a->Value;
        // Written as a negation so that a NaN, for which both comparisons are false, counts as
        // outside. A value exactly on Min or Max is outside too.
        if (!(a->Min < v && v < a->Max))
            return false;
    }
    return true;
}

void TAmbigMapSystem::PlotPoint(TColor colour, Canvas* canvas1, Canvas* canvas2) {
    if (!InsideWindow())
        return;
    std::int32_t x = 0, y = 0;
    PointPixel(x, y); // inside the ranges, so a finite pixel
    if (canvas1)
        canvas1->SetPixel(x, y, colour);
    if (canvas2)
        canvas2->SetPixel(x, y, colour);
}

void TAmbigMapSystem::PlotPointEPS(TEPSFile& eps) {
    if (!InsideWindow())
        return;
    // The position is taken as floating-point values here, not as the whole pixels PlotPoint uses.
    long double x = 0, y = 0;
    GetScreenPointF(x, y);
    eps.Dot(static_cast<float>(x), static_cast<float>(y));
}

// ---- Drawing ----

bool TAmbigMapSystem::HoldsLastLevel() const {
    // With Branches = 2, Depth = 3 and Dimension = 2 the level must hold 8 · 2 = 16 values. The
    // power is at least 1, so an emptied level never passes.
    const long double points = std::trunc(std::pow(static_cast<long double>(Branches), Depth));
    return static_cast<long double>(NextLevel.size()) == points * Dimension;
}

std::int16_t TAmbigMapSystem::DrawMap(Canvas* canvas1, Canvas* canvas2) {
    if (!DrawingSaver)
        throw Exception("No drawing store");
    // The image buffers of ComputeLevels have a fixed size of MaxAmbigValues, so this must hold
    // before any level is computed. Both checks stand outside the try and before AddStream: they
    // throw to the caller and leave no record behind.
    if (Dimension < 1 || Dimension > MaxDimension || Branches < 1 || Branches * Dimension > MaxAmbigValues)
        throw ERangeError("A multi-valued map has at most " + std::to_string(MaxAmbigValues) +
                          " image values per point");
    Stopped_ = false;
    const TColor colour = GraphSettings.DrawColor;
    SetPens(canvas1, canvas2, colour);
    GraphSettings.RepaintedWhileDrawing = false;
    DrawingSaver->AddStream(0);
    const std::int32_t record = DrawingSaver->CurrentIndex();
    WriteInt32(*DrawingSaver, colour);
    // ComputeLevels uses X as its working point, so the start of the drawing is kept in XPrev for
    // back(). Coordinates begin at index 1.
    std::copy_n(X.begin() + 1, Dimension, XPrev.begin() + 1);
    // After a fault CurrentLevel and NextLevel may be half exchanged or half filled. Setting
    // StartNewSeparatrix keeps the next drawing from continuing them.
    const auto back = [this] {
        std::copy_n(XPrev.begin() + 1, Dimension, X.begin() + 1);
        StartNewSeparatrix = true;
    };
    // Every fault ends the drawing here, Esc and invalid operations too (the root of 0 on the half-line
    // of c): the tree cannot be continued after a broken level, so the next drawing starts a new one.
    try {
        return EndDrawingOnFault([&] { ComputeLevels(canvas1, canvas2, record); }, back);
    } catch (const std::exception& e) {
        // LoadSlide reads this flag after each line: Esc ends the slide, while after another fault
        // it goes on to the next line.
        Stopped_ = dynamic_cast<const EStopDrawing*>(&e) != nullptr;
        // Runs before the message, so that the point and the flag are already in order while the
        // message is shown.
        back();
        ShowDrawingFault(e);
        return 0;
    }
}

// Expects the colour to stand in the record already and the sizes to have been checked by DrawMap.
// It does not tidy up the levels when it throws; that is left to back() in DrawMap.
void TAmbigMapSystem::ComputeLevels(Canvas* canvas1, Canvas* canvas2, std::int32_t record) {
    TSaver& saver = *DrawingSaver;
    const TColor colour = GraphSettings.DrawColor;
    const std::int32_t n = Dimension;
    const std::int32_t perParent = Branches * n;
    FpGuard guard;

    // A level emptied meanwhile (Clear) cannot be continued: the tree starts anew.
    if (!StartNewSeparatrix && !HoldsLastLevel())
        StartNewSeparatrix = true;
    const char kind = StartNewSeparatrix ? 'P' : 'C';
    WriteByte(saver, static_cast<std::uint8_t>(kind));
    WriteInt32(saver, Iterations);
    if (kind == 'P') {
        StartNewSeparatrix = false;
        for (std::int32_t j = 1; j <= n; ++j)
            WriteExtended(saver, X[static_cast<std::size_t>(j)]);
        CurrentLevel.clear();
        // The start point is level 0, a tree of one point. It goes into NextLevel because each
        // level step begins by exchanging the two vectors.
        NextLevel.assign(X.begin() + 1, X.begin() + 1 + n);
        Depth = 0;
        PlotPoint(colour, canvas1, canvas2);
    }

    const long double branches = Branches;
    const long double last = static_cast<long double>(Depth) + Iterations;
    // The size of the last level is tested before any image is computed. With Branches = 2 and
    // Depth = 15, three more levels give 2^18 = 262144 points and pass; four give 2^19 = 524288
    // and are refused. The record then holds only its header and is removed.
    if (std::pow(branches, last) >= MaxAmbigPoints) {
        saver.DeleteLast();
        throw Exception(STooManyPoints);
    }
    // Everything the drawing stores is set aside once, so that the appends never move the data.
    long double bytes = HeaderSize(kind);
    // Example: a new tree with Branches = 2, Dimension = 2 and two levels needs 29 + (2 + 4) · 2 ·
    // 10 = 149 bytes. After the loop lastLevel holds the point count of the largest level.
    long double lastLevel = 0;
    for (std::int64_t level = std::int64_t{Depth} + 1; level <= static_cast<std::int64_t>(last); ++level) {
        lastLevel = std::trunc(std::pow(branches, static_cast<long double>(level)));
        bytes += lastLevel * n * ExtendedSize;
    }
    try {
        // Compared as a floating-point number, before the conversion to size_t could lose a total
        // that is too large. The bad_alloc joins a real failure of Reserve in the handler below,
        // so both give the same message.
        if (bytes > static_cast<long double>(MaxStreamSize))
            throw std::bad_alloc();
        saver.Reserve(record, static_cast<std::size_t>(bytes));
        // The level read and the level written take turns: each may have to hold the last level.
        const auto values = static_cast<std::size_t>(lastLevel * n);
        CurrentLevel.reserve(values);
        NextLevel.reserve(values);
    } catch (const std::exception& e) {
        throw Exception(STooManyPoints + ":\n" + e.what());
    }

    TDrawingLoop loop(canvas1, canvas2, colour);
    // PlotPoint for the images: in the plane view the pixels come from the view's transform, read again
    // after every event pass (which may zoom or resize); the oblique view and a value that is no plain
    // number go the checked way. A pixel painted since the last pass is not painted again.
    TPaintedPixels painted(canvas1, canvas2);
    TPlaneView plane(*this);
    const auto paint = [&](TPoint p) {
        if (!painted.Fresh(p))
            return;
        if (canvas1)
            canvas1->SetPixel(p.X, p.Y, colour);
        if (canvas2)
            canvas2->SetPixel(p.X, p.Y, colour);
    };
    const auto plot = [&] {
        // Without a canvas the tree is still computed and stored; only the pixel work is left out.
        if (!canvas1 && !canvas2)
            return;
        const TAxis* a1 = CurAxis[1];
        const TAxis* a2 = CurAxis[2];
        if (WindowDim == 2 && a1 && a1->Value && a2 && a2->Value) [[likely]] {
            TPoint p;
            // An answer that is neither Outside nor Inside falls through to InsideWindow, which
            // turns a NaN away.
            const TPointPixel at = plane.Pixels().Of(*a1->Value, *a2->Value, p);
            if (at == TPointPixel::Outside)
                return;
            if (at == TPointPixel::Inside) {
                paint(p);
                return;
            }
        }
        if (!InsideWindow())
            return;
        std::int32_t x = 0, y = 0;
        PointPixel(x, y);
        paint({x, y});
    };
    std::array<long double, MaxAmbigValues> images{};
    // Collects the images of one parent in stored form, so that the record gets one write per
    // parent.
    std::array<unsigned char, MaxAmbigValues * ExtendedSize> packed{};
    // A view of X from index 1 on, not a copy: loading a parent into X is what hands it to
    // ApplyMap.
    const std::span<const long double, MaxDimension> point(X.data() + 1, MaxDimension);
    for (std::int32_t lev = 1; lev <= Iterations; ++lev) {
        // The level finished last becomes the one read. clear() keeps the reserved capacity, so
        // the appends below do not reallocate.
        std::swap(CurrentLevel, NextLevel);
        NextLevel.clear();
        const std::size_t parents = CurrentLevel.size() / static_cast<std::size_t>(n);
        for (std::size_t i = 0; i < parents; ++i) {
            // Element loops: a handful of values, where a library copy would cost a call each time.
            const long double* parent = CurrentLevel.data() + i * n;
            // X must be loaded afresh for each parent, since plotting the images of the one before
            // has overwritten it.
            for (std::int32_t j = 0; j < n; ++j)
                X[static_cast<std::size_t>(j + 1)] = parent[j];
            ApplyMap(point, images);
            // Tested before the images are kept, so that a fault in the map ends the drawing
            // before its values reach NextLevel or the record.
            if (RaisedFpFaults())
                CheckFpFaults();
            for (std::int32_t k = 0; k < perParent; ++k) {
                NextLevel.push_back(images[static_cast<std::size_t>(k)]);
                PutExtended(images[static_cast<std::size_t>(k)], packed.data() + ExtendedSize * k);
            }
            saver.Write(packed.data(), perParent * ExtendedSize);
            for (std::int32_t b = 0; b < Branches; ++b) {
                // Image b starts at b · n: in dimension 2, image 1 is images[2] and images[3].
                for (std::int32_t j = 0; j < n; ++j)
                    X[static_cast<std::size_t>(j + 1)] = images[static_cast<std::size_t>(b * n + j)];
                // Wrapping changes only X, after the values were stored as the map gave them. The
                // next level is therefore computed from unwrapped points, and wrapping affects the
                // picture alone.
                WrapPoint();
                plot();
                loop.Step();
            }
        }
        // The gauge counts levels, not points: with Iterations = 4 it shows 25, 50, 75 and 100,
        // although with several branches the later levels take longer.
        loop.Progress(static_cast<std::int32_t>(Round(lev * 100.0L / Iterations)));
        // Raised only when a level is complete, which keeps Depth in step with NextLevel for the
        // test in HoldsLastLevel.
        ++Depth;
    }
}

// Splits the records by the current Dimension, so they must have been written with the same one.
// onColour runs before the points of its record.
template <class OnColour, class OnPoint>
void TAmbigMapSystem::WalkRecords(OnColour onColour, OnPoint onPoint) {
    if (!DrawingSaver)
        return;
    const std::int32_t n = std::clamp<std::int32_t>(Dimension, 0, MaxDimension);
    const std::int64_t pointSize = ExtendedSize * n;
    // A point size of 0 would never move the offset forward in the loop below.
    if (n == 0)
        return;
    const TPointKeeper keep(*this);
    for (std::int32_t i = 0; i < DrawingSaver->Count(); ++i) {
        const std::int64_t size = DrawingSaver->StreamSize(i);
        const unsigned char* p = DrawingSaver->StreamMemory(i);
        if (size < 4)
            continue;
        onColour(static_cast<TColor>(Int32At(p)));
        if (size < 5)
            continue;
        // The kind follows the 4 colour bytes. Points begin at byte 9 for 'C', at 29 for 'P' in
        // dimension 2, and at 5, right after the kind, for any other kind.
        const char kind = static_cast<char>(p[4]);
        // The points follow the header; the start point of a new tree is not part of the picture again.
        std::int64_t offset = kind == 'C' ? 9 : kind == 'P' ? 9 + pointSize : 5;
        // Bytes at the end that do not make up a whole point are passed over.
        for (; offset + pointSize <= size; offset += pointSize) {
            for (std::int32_t j = 0; j < n; ++j)
                X[static_cast<std::size_t>(j + 1)] = GetExtended(p + offset + ExtendedSize * j);
            // Records hold unwrapped values, so each point is wrapped here as it was when first
            // plotted.
            WrapPoint();
            onPoint();
        }
    }
}

std::int16_t TAmbigMapSystem::RedrawMap(Canvas* canvas1, Canvas* canvas2) {
    // The colour callback sets this before the first point of each record, so black is only a
    // starting value.
    TColor colour = clBlack;
    WalkRecords(
        [&](TColor c) {
            colour = c;
            SetPens(canvas1, canvas2, c);
        },
        [&] { PlotPoint(colour, canvas1, canvas2); });
    return 1;
}

std::int16_t TAmbigMapSystem::ReplayMapEPS(TEPSFile& eps, Canvas&) {
    WalkRecords([&](TColor c) { eps.SetColor(c); }, [&] { PlotPointEPS(eps); });
    return 1;
}

std::int16_t TAmbigMapSystem::DeleteLastMap() {
    if (DrawingSaver && DrawingSaver->Count() > 0) {
        DrawingSaver->DeleteLast();
        // NextLevel still holds the images of the deleted record; continuing from them would build
        // on a level the store no longer has.
        StartNewSeparatrix = true;
    }
    return 1;
}

std::int16_t TAmbigMapSystem::RestoreLastDrawingState() {
    if (!DrawingSaver || DrawingSaver->Count() == 0 || DrawType != DrawTypes::Map)
        return 1;
    const std::int32_t last = DrawingSaver->Count() - 1;
    if (DrawingSaver->StreamSize(last) >= 4)
        GraphSettings.DrawColor = Int32At(DrawingSaver->StreamMemory(last));
    return 1;
}

std::int16_t TAmbigMapSystem::ClearData() {
    CurrentLevel = {};
    // Depth keeps its value, but an empty NextLevel fails HoldsLastLevel, so the next drawing
    // starts a new tree.
    NextLevel = {};
    return TSystem::ClearData();
}

// ---- Counting settings ----

void TAmbigMapSystem::TakeLevels(long double value) {
    const long double v = std::trunc(std::abs(value));
    // A larger value becomes MaxAmbigSteps + 1, which keeps the conversion from overflowing and
    // still lets CheckIterations see it as out of range. So -3.7 gives 3, and 1e30 gives 6.
    Iterations = v > MaxAmbigSteps ? MaxAmbigSteps + 1 : static_cast<std::int32_t>(v);
}

void TAmbigMapSystem::CheckIterations() {
    if (Iterations <= 0 || Iterations > MaxAmbigSteps) {
        Messages().Beep();
        Iterations = 1;
    }
}

std::int16_t TAmbigMapSystem::EditCountParams() {
    if (DrawType != DrawTypes::Map)
        return 1;
    TCountParamForm& form = *Dialogs().CountParamForm;
    long double error = 0;
    if (form.Execute(false, {SNumberOfSteps}, {}, {}, error, {Iterations}))
        TakeLevels(form.Values[1]);
    // Runs after a cancelled dialog too, and so also corrects a value that ReadCountParams took
    // from a file without a range test.
    CheckIterations();
    return 1;
}

std::int16_t TAmbigMapSystem::ReadCountParams(const std::string& fileName) {
    std::string text;
    std::int32_t value = 0;
    // A missing key or text that is no integer leaves Iterations as it was.
    if (ReadIniString(fileName, "[Count]", "Iterations", text) == 1 && TryStrToInt(text, value))
        Iterations = value;
    return 1;
}

std::int16_t TAmbigMapSystem::WriteCountParams() {
    if (!SlideFile)
        throw Exception("No slide file is open for writing");
    SlideFile->WriteLine("[Count]");
    SlideFile->WriteLine("Iterations=" + std::to_string(Iterations));
    SlideFile->WriteLine();
    return 1;
}

// ---- Slides ----

std::string TAmbigMapSystem::AmbigMapDrawingLine(std::int32_t index) const {
    const std::int64_t size = DrawingSaver->StreamSize(index);
    const unsigned char* p = DrawingSaver->StreamMemory(index);
    if (size < 9)
        return {};
    const char kind = static_cast<char>(p[4]);
    if (kind != 'P' && kind != 'C')
        return {};
    // The start point must be there in full before it is decoded below.
    if (kind == 'P' && size < HeaderSize('P'))
        return {};
    // Colour 255 with three levels from the point (0.5, 1) gives "255,P,3,0.5,1"; a continuation
    // ends after the levels, as in "255,C,3".
    std::string line = Format("%d,%s,%d", Int32At(p), std::string(1, kind), Int32At(p + 5));
    if (kind == 'P')
        for (std::int32_t j = 0; j < Dimension; ++j)
            line += Format(",%g", GetExtended(p + 9 + ExtendedSize * j));
    return line;
}

std::int16_t TAmbigMapSystem::SaveSlide(const std::string& fileName, bool) {
    // The drawings are recomputed from their lines: the data would only repeat them.
    return SaveSlideWithLines(fileName, false,
                              [this](std::int32_t index) { return AmbigMapDrawingLine(index); });
}

void TAmbigMapSystem::ApplyAmbigDrawingLine(const std::string& value) {
    const TSlideFields fields(value);
    GraphSettings.DrawColor = StrToInt(fields.Field(0));
    const std::string kindField = fields.Field(1);
    const char kind = kindField.empty() ? '\0' : kindField[0];
    // StartNewSeparatrix is left alone here, so the drawing that follows continues the tree of the
    // lines before.
    if (kind == 'C') {
        Iterations = SlideLevels(fields.Rest(2));
    } else if (kind == 'P') {
        Iterations = SlideLevels(fields.Field(2));
        // Coordinate j is field 2 + j: in dimension 2 these are fields 3 and 4, the last one read
        // with Rest.
        for (std::int32_t j = 1; j <= Dimension; ++j)
            X[static_cast<std::size_t>(j)] =
                StrToFloat(j == Dimension ? fields.Rest(2 + j) : fields.Field(2 + j));
        StartNewSeparatrix = true;
    }
}

std::int16_t TAmbigMapSystem::LoadSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) {
    const std::string file = fileName.empty() ? DefaultSlide : fileName;
    if (file.empty())
        return 1;
    const std::vector<std::string> lines = ReadDrawingLines(file);
    if (ReadSystemAndGraph(file) != 1) {
        Messages().ShowMessage(SInvalidSlideFile);
        return 0;
    }
    ReadCountParams(file);
    // ReadCountParams does not test the range, so the upper limit is applied here, without the
    // beep of CheckIterations.
    if (Iterations > MaxAmbigSteps)
        Iterations = 1;
    SetScale();
    DrawAxes(true, canvas1, canvas2);
    ReplayDrawingLines(
        lines,
        [this](const std::string& value) {
            ApplyAmbigDrawingLine(value);
            return true;
        },
        [&] {
            // Cleared here as well as in DrawMap, so that a Draw which does not get that far
            // cannot leave an old Esc in force.
            Stopped_ = false;
            Draw(canvas1, canvas2);
            // Esc ended the drawing of the line (with its message): the rest of the slide is not drawn.
            return !Stopped_;
        });
    return 1;
}

// ---- Menu items ----

TSpareItemTable TAmbigMapSystem::SpareItems() const {
    return {{}, TSeparators::Hidden};
}

} // namespace tv
