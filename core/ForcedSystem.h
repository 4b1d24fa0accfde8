// TDiffEq3_2System: periodically forced equations x' = F(x, t), F of period 2π/ω in t, studied through
// the stroboscopic map P: integrate one forcing period from the forcing phase 0. The draw type "Map"
// draws the orbit of P (points) or the images of a short segment under P^m (separatrices), with the
// records of PoincareSystem.h; the systems are planar and the records hold coordinates 1 and 2.
//
// A built-in forced system derives from it, overrides RightSide (time t runs from 0 over each period) and
// names its frequency in its constructor, for instance with the parameter P3:
//
//     TDuffing() {
//         SetDimension(2);
//         NParam = 3;
//         SetFrequencyParam(3); // ω = Params[3]; editing P3 changes the period of the next drawing
//         ...
//     }
//
// or with a fixed value through SetFrequencyValue(ω). A user-defined system of the type
// "Diff. eq. with 3/2 deg. of freedom" starts with the value 1.
#pragma once

#include <cstdint>
#include <string>

#include "core/PoincareSystem.h"

namespace tv {

class TDiffEq3_2System : public TDiffEqPoincMapSystem {
public:
    // The frequency is left unnamed: the concrete constructor names it before the first drawing.
    TDiffEq3_2System();
    void CreateUser() override;

    // "Traject": as the trajectory branch. "Map" with separatrices: "Initial time step", "Number of
    // partition subintervals", "Number of the interval iterations", "Order of subharmonic"; otherwise
    // "Number of dots" and "Initial time step"; each with the method and the error bound. Counts are
    // taken by magnitude; a step of 0 and a D or m of 0 are refused. Always 1.
    std::int16_t EditCountParams() override;
    // The slide value of the key Frequency: "P<k>" or the number.
    std::string FrequencyText() const override;
    TUserFamily Family() const override;
    TDiffEq3_2System* ForcedEquation() override { return this; }

    // One forcing period |2π/ω| from T = 0 (backwards for a negative TimeStep), the steps cut to end on
    // the period. X and T change only when the whole period was integrated. ω = 0 raises EZeroDivide;
    // Esc raises EStopDrawing between any two steps; a failed step raises "Precision error". 1.
    std::int16_t PoincareStep() override;
    // Points or separatrices, as one record. 1 when complete; 0 after a division by zero or an overflow
    // (message shown, state back at the previous point).
    std::int16_t DrawPoincareMap(Canvas* canvas1, Canvas* canvas2) override;
    // Replays every record of the draw type; X and T are as before.
    std::int16_t RedrawPoincare(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t DeleteLastPoincare() override;
    std::int16_t SetPoincareDefaults() override;
    std::int16_t LoadPoincareSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t SavePoincareSlide(const std::string& fileName, bool fullData) override;
    std::int16_t ReplayPoincareEPS(TEPSFile& eps) override;

    // The coordinates a point of the map keeps in its record, its slide line and after Undo: X[1], X[2]
    // of a plane map here.
    virtual std::int32_t MapComponents() const { return 2; }
    // As the branch, and a point record's last point in all its coordinates.
    std::int16_t RestoreLastDrawingState() override;

    // ω given as a number.
    void SetFrequencyValue(long double w);
    // ω is the parameter P<k>, k = 1..20 (ERangeError otherwise).
    void SetFrequencyParam(std::int32_t k);
    // The value ω refers to; raises when it was never named.
    long double GetFrequency() const;

    long double FrequencyValue = 0;
    std::int32_t FrequencyParam = 0;  // k of P<k>, 0 when given as a number
    long double* Frequency = nullptr; // FrequencyValue or Params[k]
    bool FrequencyByParam = false;

protected:
    // A [Drawing] line of the draw type "Map" once its colour, step and kind are read, before the forced
    // branch reads its own kinds 'S', 'C' and 'P': a branch with kinds of its own reads them here (raising
    // for a bad field), and sets what the forced kinds change of its state. The base does nothing.
    virtual void ApplyExtraDrawingLine(char kind, TSlideFields& fields);

private:
    // Separatrix drawing (new or continued) after the common start; 1 when complete.
    std::int16_t DrawSeparatrices(Canvas* canvas1, Canvas* canvas2, FpGuard& guard, bool fresh);
    std::int16_t DrawPoints(Canvas* canvas1, Canvas* canvas2, FpGuard& guard, TColor color);
};

} // namespace tv
