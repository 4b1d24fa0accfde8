// Axis records: the link between a system's state and the picture. Systems, dialogs, slides and the
// undo-scale store share them.
#pragma once

#include <cstdint>
#include <string>

namespace tv {

class TAxis {
public:
    virtual ~TAxis() = default;

    std::string Name;                 // the variable's name: dialog row and axis title
    std::int32_t Role = 0;            // 1, 2 or 3 for the plotted position, 0 when not plotted
    long double Min = 0;              // plotted range
    long double Max = 0;
    long double Mark = 0;             // mark step: -1 none, 0 automatic, > 0 the step
    long double* Value = nullptr;     // the quantity shown (owned by the system)
    long double* PrevValue = nullptr; // its previous value, for segments
};

// Grid-index and time axes of the parabolic systems carry one more integer.
class TIndexAxis : public TAxis {
public:
    std::int32_t Index = 0;
};

class TTimeAxis : public TAxis {
public:
    std::int32_t Index = 0;
};

} // namespace tv
