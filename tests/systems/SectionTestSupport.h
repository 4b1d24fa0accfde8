// The environment of a section drawing: the system's spare items installed, its scale and axes drawn
// on the two pictures, and a new start asked for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/OdeTestSupport.h"

namespace tv::testing {

template <class System> class SectionMapTest : public OdeTest {
protected:
    void SetUp() override {
        OdeTest::SetUp();
        Install(s);
        s.SetScale();
        s.DrawAxes(true, &screen, &picture);
        s.StartNewSeparatrix = true;
    }
    void Separatrices(bool on) {
        if (mainItems[1].Checked() != on)
            mainItems[1].Click();
    }
    std::size_t Size(std::int32_t index) { return static_cast<std::size_t>(Store().StreamSize(index)); }
    System s;
};

} // namespace tv::testing
