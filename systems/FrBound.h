// Maps and periodically forced planar equations with basins of attraction and the uncertainty exponent
// (TBasinBoundaryGraph, BasinBoundaryGraph.h) beside their orbits and separatrices.
//
// TFrBoundMapSystem is a map whose iterate is one step; it is also the class of user-defined systems of
// the type "Map" (CreateUserSystem<TFrBoundMapSystem>()). TDiffEq3_2FrBoundSystem is a forced equation
// whose step is one forcing period of its stroboscopic map; the class of user-defined systems of the type
// "Diff. eq. with 3/2 deg. of freedom". In its draw type "Traject" it is the plain forced system.
//
// A built-in system derives from one of them, calls nothing but its own constructor, and overrides only
// its map or right-hand side:
//
//     class THenon : public TFrBoundMapSystem {
//     public:
//         THenon() {
//             Name = "Henon";
//             ... dimension 2, parameters, the Map axes x and y on X[1], X[2], plotted, WindowDim 2 ...
//             Graph->StepsForBoundaryCalc = 50; // the basin settings, when not the defaults 50 and 10
//             Graph->EscapeRadius = 10;
//             SetDefaults();
//         }
//         void ApplyMap(std::span<const long double, MaxDimension> x,
//                       std::span<long double, MaxDimension> y) override { ... }
//     };
//
// (a forced one names its frequency with SetFrequencyParam and overrides RightSide, ForcedSystem.h).
//
// The check marks of the spare items 2 to 4 choose what Draw computes in the draw type "Map": item 4 the
// uncertainty exponent, else item 3 a basin picture (after which the stored orbits and separatrices are
// painted over it), else separatrices (item 2) or orbits. Basin records are kind 'B': for maps colour,
// 'B', ...; for forced equations colour, time step, 'B', ... (the rest as in BasinBoundaryGraph.h). The
// [Drawing] line of a basin record is "D<k>=colour,B,steps,radius,x,y" (forced: "colour,step,B,...")
// with the reference point x, y; [Count] ends with the six basin settings.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/ForcedSystem.h"
#include "core/MapSystem.h"
#include "systems/BasinBoundaryGraph.h"
#include "systems/BasinWiring.h"

namespace tv {

class TFrBoundMapSystem : public TBasinWiring<TMapSystem> {
public:
    // The map branch, then the basin graph wired to this object's own (virtual) operations.
    TFrBoundMapSystem();
    ~TFrBoundMapSystem() override;

    // ---- Overridden operations ----

    // 'B' last: basins checked, separatrices not, the record's steps and radius; the point stays. Other
    // kinds: the map branch's restore, and basins (with the exponent) unchecked.
    std::int16_t RestoreLastDrawingState() override;
    // The rows of the mode: separatrices, basins ("Number of steps", "Radius of the circle"), the
    // exponent (the six basin rows) or orbits. Integer rows take the truncated magnitude, float rows the
    // magnitude. Always 1.
    std::int16_t EditCountParams() override;
    std::int16_t Draw(Canvas* canvas1, Canvas* canvas2) override;
    // 'B' lines as basin pictures; orbit and separatrix lines uncheck the basins.
    bool ApplyDrawingLine(const std::string& value, char previousKind) override;
    std::int16_t SaveSlide(const std::string& fileName, bool fullData) override;
    // The last basin record of the store (earlier ones are covered by it), then every orbit and
    // separatrix over it.
    std::int16_t RedrawMap(Canvas* canvas1, Canvas* canvas2) override;
    // A basin record read from a slide must fit the layout of this system's plotted axes, with finite
    // numbers.
    bool CheckSlideRecord(std::int32_t index) const override;
    // A user-defined map raises its formula's run-time errors without showing them while the basin graph
    // computes: a failing point escapes and the graph shows one message per picture.
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;

    // ---- The graph's events ----

    // ApplyMap of X, the result becomes X[1..Dimension]; no wrapping of periodic coordinates. 1.
    std::int16_t MapStep();
    // 'B'.
    void WriteBasinMarker() override;
    char ReadBasinMarker(std::int32_t index) override;

    // The [Drawing] line of record `index` (without "D<k>="), the basin records' included.
    std::string BasinDrawingLineOf(std::int32_t index);

private:
    void EvaluateQuietly(std::span<const long double, MaxDimension> x,
                         std::span<long double, MaxDimension> y);

    bool QuietFormula_ = false;
};

class TDiffEq3_2FrBoundSystem : public TBasinWiring<TDiffEq3_2System> {
public:
    // The forced branch, then the basin graph stepping with PoincareStep.
    TDiffEq3_2FrBoundSystem();
    ~TDiffEq3_2FrBoundSystem() override;

    // ---- Overridden operations ----

    // "Map" with 'B' last: colour, time step (with the Reverse Time marks), basins checked, separatrices
    // not, the record's steps and radius; the point stays. Otherwise the inherited restore, and basins
    // (with the exponent) unchecked.
    std::int16_t RestoreLastDrawingState() override;
    // "Map" with basins: "Initial time step", "Number of steps", "Radius of the circle" (and with the
    // exponent the four further rows), the method and the error bound. Otherwise inherited. Always 1.
    std::int16_t EditCountParams() override;
    std::int16_t EditGraphParams() override;
    // From time 0: the exponent, a basin picture with the stored drawings over it, or the inherited
    // points and separatrices.
    std::int16_t DrawPoincareMap(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t RedrawPoincare(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t LoadPoincareSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t SavePoincareSlide(const std::string& fileName, bool fullData) override;
    std::int16_t LoadTrajectorySlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) override;
    bool CheckSlideRecord(std::int32_t index) const override;

    // ---- The graph's events ----

    // TimeStep, then 'B'.
    void WriteBasinMarker() override;
    char ReadBasinMarker(std::int32_t index) override;

    // The [Drawing] line of record `index` of the draw type "Map" (without "D<k>="); empty for none.
    std::string PoincareDrawingLineOf(std::int32_t index);

protected:
    // 'B' lines as basin pictures; orbit and separatrix lines uncheck the basins.
    void ApplyExtraDrawingLine(char kind, TSlideFields& fields) override;
};

} // namespace tv
