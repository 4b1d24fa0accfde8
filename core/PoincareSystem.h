// The differential equations studied through a Poincaré map P (a state to the next crossing of its
// trajectory with a section): the draw type "Map" beside "Traject".
//
// TDiffEqPoincMapSystem is the frame: it dispatches every operation on DrawType ("Traject" to the
// trajectory branch, "Map" to its abstract operations), keeps the counting settings of the map with their
// [Count] keys, restores the state after Undo and lends the menu items "&Reverse Time" (item 1) and
// "Draw &Separatrices" (item 2, visible only for "Map"; its main-menu check mark selects separatrices).
// TDiffEq3_2System (ForcedSystem.h) is the stroboscopic map of periodically forced equations;
// TDiffEqSpecMapSystem below is the frame of sections on a level of a conserved energy.
//
// Records of the draw type "Map" (little-endian, floats as 10-byte extended); every one starts with the
// colour (int32, byte 0), the time step (byte 4) and the kind (byte 14). The forced systems write:
//   'P' points:       15 start point (x, y) | 35 each Poincaré point (x, y)
//   'S' separatrix:   15 D (int32) | 19 m (int32) | 23 P0 | 43 P1 = P^m(P0) | 63 segments of 40 bytes
//   'C' continuation: 15 D | 19 m | 23 segments (x0, y0, x1, y1), D·m per separatrix iteration
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/DiffEqSystem.h"

namespace tv {

class TSlideWriter;
class TSlideFields;
class TDrawingLoop;

// The kinds of the records of the draw type "Map".
namespace PoincareKinds {
inline constexpr std::uint8_t Points = 'P';
inline constexpr std::uint8_t Separatrix = 'S';
inline constexpr std::uint8_t Continuation = 'C';
inline constexpr std::uint8_t Basin = 'B';
inline constexpr std::uint8_t Continued = 'Q'; // points continuing the state (energy sections)
} // namespace PoincareKinds

// Byte offsets shared by every record of the draw type "Map".
inline constexpr std::size_t PoincareStepOffset = 4;
inline constexpr std::size_t PoincareKindOffset = 14;
inline constexpr std::size_t PoincareHeaderSize = 15;
// Separatrix records: D and m, then (for 'S') the start point and its image, then the segments.
inline constexpr std::size_t SeparatrixDivisionOffset = 15;
inline constexpr std::size_t SeparatrixSubHarmonicOffset = 19;
inline constexpr std::size_t SeparatrixSegmentsOffsetS = 63;
inline constexpr std::size_t SeparatrixSegmentsOffsetC = 23;
inline constexpr std::size_t PlanePointSize = 20;
inline constexpr std::size_t SegmentSize = 40;

class TDiffEqPoincMapSystem : public TDiffEqSystem {
public:
    // Offers "Traject" and "Map" (starting with "Traject"): 50 points, D = 200, S = 1, m = 1, T = 0.
    TDiffEqPoincMapSystem();

    // ---- Operations of the main window, dispatched on DrawType ----

    // "Map": colour, step (and Reverse Time marks) and kind of the last record; 'S'/'C' check the
    // separatrix items and take D and m, other kinds uncheck them and take the record's last point. The
    // next separatrix drawing continues the last record (StartNewSeparatrix cleared).
    std::int16_t RestoreLastDrawingState() override;
    // [Count]: Method, TimeStep, IntegrFault, Iterations, Division, SeparIterations, SubHarmonic (no
    // TimeInterval: a trajectory's D line carries it). Missing or bad values keep the field; a step of 0
    // and a Division or SubHarmonic below 1 are bad values.
    std::int16_t ReadCountParams(const std::string& fileName) override;
    std::int16_t WriteCountParams() override;
    std::int16_t DrawEPS(TEPSFile& eps, Canvas& canvas) override;
    // The plot-options dialog; the separatrix items follow the draw type chosen there.
    std::int16_t EditGraphParams() override;
    std::int16_t Draw(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t Redraw(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t Undo(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t SetDefaults() override;
    std::int16_t LoadSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t SaveSlide(const std::string& fileName, bool fullData) override;
    // Item 1 "&Reverse Time" (checked while TimeStep < 0), item 2 "Draw &Separatrices" (unchecked,
    // visible only for "Map"), both separators shown.
    TSpareItemTable SpareItems() const override;
    // "Map": a point or separatrix record read from a slide holds its header (D and m of at least 1 for
    // a separatrix) and finite numbers only. Records of other kinds are the subclasses' business.
    bool CheckSlideRecord(std::int32_t index) const override;

    // ---- The draw type "Map", implemented by the subclasses ----

    // Advances X and T to the next point of the map; 0 means failure.
    virtual std::int16_t PoincareStep() = 0;
    virtual std::int16_t DrawPoincareMap(Canvas* canvas1, Canvas* canvas2) = 0;
    virtual std::int16_t RedrawPoincare(Canvas* canvas1, Canvas* canvas2) = 0;
    virtual std::int16_t DeleteLastPoincare() = 0;
    virtual std::int16_t SetPoincareDefaults() = 0;
    virtual std::int16_t LoadPoincareSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) = 0;
    virtual std::int16_t SavePoincareSlide(const std::string& fileName, bool fullData) = 0;
    // The click of "Draw &Separatrices": each check mark is inverted on its own.
    virtual void SeparatricesClick();
    virtual std::int16_t ReplayPoincareEPS(TEPSFile& eps) = 0;

    // ---- Fields ----

    std::int32_t Iterations = 50;         // Poincaré points of one drawing
    std::int32_t Division = 200;          // D: points on the initial separatrix segment
    std::int32_t SeparIterations = 1;     // S: separatrix iterations of one drawing
    std::int32_t SubHarmonic = 1;         // m: map steps per separatrix iteration
    std::vector<long double> SeparatrixX; // the current separatrix points
    std::vector<long double> SeparatrixY;

protected:
    // The main-menu separatrix item carries its check mark.
    bool SeparatrixMode() const;
    // Sets the check marks of both separatrix items (when they exist).
    void SetSeparatrixChecks(bool checked);
    // Shows the separatrix items for "Map" and hides them otherwise (when they exist).
    void ShowSeparatrixItems();
    // The values of the plotted axes 1 and 2 lie strictly inside their ranges.
    bool PlottedPointInside() const;
    // The pixel of the current point in `color` on both canvases, when it lies inside the ranges.
    void SetPointPixel(Canvas* canvas1, Canvas* canvas2, TColor color);
    // Drops the last record of the draw type; after a new separatrix the next one starts anew. 1.
    std::int16_t DeleteLastSectionRecord();
    // Starts a continuation record after the separatrix record `previous`: its D and m become the counts in
    // force, and the kind and both counts are written.
    void BeginSeparatrixContinuation(TSaver& saver, std::int32_t previous);
    // Record `index` is a separatrix record ('S' or 'C') that holds at least one complete separatrix
    // iteration and nothing more than whole iterations, with D and m of at least 1: the record a
    // continuation can start from. D and m are returned.
    static bool CompleteSeparatrixRecord(const TSaver& saver, std::int32_t index, std::int32_t& division,
                                         std::int32_t& subHarmonic);
    // The kind of record `index`, 0 when it is too short to have one.
    static std::uint8_t RecordKind(const TSaver& saver, std::int32_t index);
    // The start of every loader of the draw type "Map": [Count], the scale, the axes, then [Data] when the
    // slide has it (the gauge then full). True when the drawings came from [Data].
    bool LoadMapSlideData(const std::string& fileName, Canvas* canvas1, Canvas* canvas2);
    // The head of a [Drawing] line of the draw type "Map": colour, time step (0 is no step; the Reverse
    // Time marks follow it) and the kind, 0 for none.
    char ReadMapLineHead(TSlideFields& fields);
    // D, the number of passes and m of a separatrix line (D and m must allow a separatrix to be drawn);
    // m is the last field of a continuation's line.
    void ReadSeparatrixCounts(TSlideFields& fields, bool orderLast);
    // Keys a subclass adds to [Count] before its closing empty line. None here.
    virtual void WriteExtraCountKeys(TSlideWriter& out);
};

// Sections on a level of a conserved energy; the subclasses draw the map themselves. Their records keep
// the colour at byte 0, the time step at byte 4 and the kind at byte 14, then
//   'P' points:       15 the start | one entry per section point (the states around the crossing step)
//   'Q' points:       15 one entry per section point, continuing the state
//   'S' separatrix:   15 D | 19 m | 23 start point | 43 its image | 63 D plane points per pass
//   'C' continuation: 15 D | 19 m | 23 the last D points of the record before | D points per pass
// with the size of the start and of an entry set by the subclass (SectionLayout).
inline constexpr std::size_t SectionPassesOffsetS = 63;
inline constexpr std::size_t SectionPassesOffsetC = 23;

class TDiffEqSpecMapSystem : public TDiffEqPoincMapSystem {
public:
    // Where a subclass keeps its point records: the byte sizes of a 'P' start and of an entry, and the
    // offsets of the two numbers a slide line shows, in the start ('P') and in the first entry ('Q').
    struct TSectionLayout {
        std::size_t StartSize;
        std::size_t EntrySize;
        std::array<std::size_t, 2> ShownInStart;
        std::array<std::size_t, 2> ShownInEntry;
    };
    virtual TSectionLayout SectionLayout() const = 0;
    // After Undo or a slide's data: the state the next drawing goes on from, taken from the start (at
    // `offset`, `isStart`) or from the last entry of the last point record.
    virtual void RestoreSectionState(const TSaver& saver, std::int32_t index, std::size_t offset,
                                     bool isStart) = 0;
    // "Map": as the branch (colour, step, kind, D and m), but the state of a point record comes from
    // RestoreSectionState; separatrix records leave it alone.
    std::int16_t RestoreLastDrawingState() override;

    // A level that fixes the section: its [Count] key, its row in the counting dialog and its field.
    struct TSectionLevel {
        const char* Key;
        const std::string* Label;
        long double* Value;
    };
    // Energy here; a subclass with more conserved quantities adds theirs.
    virtual std::vector<TSectionLevel> SectionLevels();

    // "Traject": as the trajectory branch. "Map": a row per level (taken by magnitude), then "Number of
    // dots" and "Initial time step", or with separatrices "Initial time step", "Number of partition
    // subintervals", "Number of the interval iterations", "Order of subharmonic"; each with the method
    // and the error bound. Counts are taken by magnitude; a step of 0 and a D or m of 0 (or beyond what
    // memory holds) are refused. Always 1.
    std::int16_t EditCountParams() override;
    // [Count] of the map, then the levels; a missing or bad level keeps its value.
    std::int16_t ReadCountParams(const std::string& fileName) override;
    // [System], [Graph], [Count] and one [Drawing] line per record: 'S' "D<k>=colour,step,S,D,passes,m,
    // start", 'C' "D<k>=colour,step,C,D,passes,m", 'P' and 'Q' "D<k>=colour,step,kind,points,a,b" with a, b
    // the shown numbers of the start or of the first entry (0, 0 without an entry).
    std::int16_t SavePoincareSlide(const std::string& fileName, bool fullData) override;
    // [Count], the axes, then [Data] or the [Drawing] lines, each drawn anew: 'S' and 'P' start from their
    // two numbers (SetSectionStart), 'Q' continues the state, 'C' is never read right after a 'P' line
    // (and, as every drawing, starts anew where the last record is no whole separatrix). A step of 0, D or m
    // below 1 make a line unreadable. 1.
    std::int16_t LoadPoincareSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) override;
    // The two numbers of a section point that a slide line gives for a new start.
    virtual void SetSectionStart(long double a, long double b) = 0;
    // The state on the section and on the levels at the plotted point (the values of the plotted axes).
    virtual void PlaceOnSection() = 0;
    // Where the last step met the section, in the plotted coordinates.
    virtual void SectionPlanePoint(long double& a, long double& b) = 0;
    // The cells a 'P' record keeps of its start, and an entry of the state around the crossing step.
    virtual std::vector<long double*> StartCells() = 0;
    virtual std::vector<long double*> EntryCells() = 0;
    // Whether a rise of the energy after a drawing is an error of the integration.
    virtual bool ChecksDrift() const { return true; }
    // A separatrix point `a` beyond the seam of a periodic plotted coordinate, seen from `previous`, moved
    // by a period so that the segment between them is the short one. Unchanged here.
    virtual long double AcrossSeam(long double previous, long double a) const;
    // A new start (or a separatrix that can not be continued) is put on the section first; then one
    // record of points or of a separatrix; then, where ChecksDrift, an energy risen by more than
    // EnergyTolerance raises the deviation message. 1 when complete, 0 after a fault (message shown,
    // state back at the previous point).
    std::int16_t DrawPoincareMap(Canvas* canvas1, Canvas* canvas2) override;
    // Replays the records, leaving the state alone. 1.
    std::int16_t RedrawPoincare(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t ReplayPoincareEPS(TEPSFile& eps) override;
    // A point record holds whole entries of finite numbers; separatrix records as the branch checks them.
    bool CheckSlideRecord(std::int32_t index) const override;
    // Drops the last record; after an 'S' record the next separatrix starts anew. 1.
    std::int16_t DeleteLastPoincare() override;
    // The conserved quantity at X with the current parameters.
    virtual long double GetEnergy() = 0;

    long double Energy = 0;              // the level on which the section lies
    long double EnergyTolerance = 1e-6L; // the largest rise of the energy a drawing accepts
    std::array<long double, MaxDimension + 1> StepStartX{}; // [1..10]: X before the last step
    long double StepStartT = 0;                             // T before the last step

protected:
    // One step of the search for the next crossing: StepStartX and StepStartT keep the state before it,
    // X and T advance by h (the step's faults and "Precision error" raise), then the pump looks for
    // events and Esc stops. The caller made a guard for the loop and bound the method (BindMethod).
    void SectionStep(TIntegrateMethod& method, FpGuard& guard, long double& h);
    void WriteExtraCountKeys(TSlideWriter& out) override;
    // Record `index` is a section separatrix ('S' or 'C') of whole passes, at least one, with D and m of
    // at least 1: the record a continuation reads its last D points from. D is returned.
    static bool CompleteSectionSeparatrix(const TSaver& saver, std::int32_t index, std::int32_t& division);
    // Offset of the last whole entry of point record `index` ('P' or 'Q'), or of the start of a 'P'
    // record without entries (`isStart` then set); false when there is neither.
    bool LastSectionState(const TSaver& saver, std::int32_t index, std::size_t& offset, bool& isStart) const;

private:
    std::int16_t IterateSection(Canvas* canvas1, Canvas* canvas2, bool fresh);
    void SectionPoints(Canvas* canvas1, Canvas* canvas2, TColor color, bool fresh, TDrawingLoop& loop);
    void SectionSeparatrix(Canvas* canvas1, Canvas* canvas2, bool fresh, TDrawingLoop& loop);
    // The plotted values and their previous ones.
    void SetPlane(long double a, long double b);
    void KeepPlottedAsPrevious();
    // Replays every record: a colour per record, a point (the plotted values) or a segment (from the
    // previous plotted values) as they come; the state is as before afterwards.
    template <class Color, class Point, class Segment>
    void WalkSections(Color onColor, Point onPoint, Segment onSegment);
};

} // namespace tv
