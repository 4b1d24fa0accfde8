// The progress gauges that long loops report to. Computation code sees only this interface; the main window
// points the globals at its gauge controls at start. Until then they point at a gauge that only keeps the
// value, so a loop never has to ask whether a gauge exists.
#pragma once

#include <cstdint>

namespace tv {

class TProgressGauge {
public:
    virtual ~TProgressGauge() = default;
    // Clamps the value to the gauge's range and keeps it; a gauge on the screen repaints only when its
    // percentage changes, so loops may report after every step.
    virtual void SetProgress(std::int32_t value) = 0;
    virtual std::int32_t Progress() const = 0;
};

// A gauge without a window: the range 0..100 and the clamped value.
class TValueGauge final : public TProgressGauge {
public:
    void SetProgress(std::int32_t value) override { progress_ = value < 0 ? 0 : value > 100 ? 100 : value; }
    std::int32_t Progress() const override { return progress_; }

private:
    std::int32_t progress_ = 0;
};

// Drawing loops report here (0..100), slide loading there; never null.
extern TProgressGauge* DrawProgressGauge;
extern TProgressGauge* LoadProgressGauge;
extern TProgressGauge* SpareGauge;

// Points the three globals at the given gauges (not owned); null puts back a windowless gauge.
void SetProgressGauges(TProgressGauge* draw, TProgressGauge* load, TProgressGauge* spare);

} // namespace tv
