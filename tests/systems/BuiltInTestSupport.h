// Checks of what the constructor of a built-in system set, shared by the tests of the built-in families.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/System.h"

namespace tv::testing {

// The text lines, NParam and P1.. of a constructed system.
inline void ExpectEquations(const TSystem& s, const std::vector<std::string>& text,
                            const std::vector<long double>& params) {
    EXPECT_EQ(s.Text, text);
    ASSERT_EQ(s.NParam, static_cast<std::int32_t>(params.size()));
    for (std::size_t i = 0; i < params.size(); ++i)
        EXPECT_EQ(s.Params[i + 1], params[i]) << "P" << i + 1;
}

// One axis of a constructed system: its name, role, range and cells, with the automatic mark.
inline void ExpectAxis(const TAxis& a, const char* name, int role, long double min, long double max,
                       const long double* value, const long double* prev) {
    SCOPED_TRACE(name);
    EXPECT_EQ(a.Name, name);
    EXPECT_EQ(a.Role, role);
    EXPECT_EQ(a.Min, min);
    EXPECT_EQ(a.Max, max);
    EXPECT_EQ(a.Mark, 0);
    EXPECT_EQ(a.Value, value);
    EXPECT_EQ(a.PrevValue, prev);
}

// One row of a table of axes: where it stands, what it is and which cells it shows.
struct TAxisCase {
    std::uint8_t DrawType;
    int Position;
    const char* Name;
    int Role;
    long double Min, Max;
    const long double* Value;
    const long double* Prev;
};

inline void ExpectAxes(const TSystem& s, std::initializer_list<TAxisCase> axes) {
    for (const TAxisCase& e : axes)
        ExpectAxis(s.Axis(e.DrawType, e.Position), e.Name, e.Role, e.Min, e.Max, e.Value, e.Prev);
}

} // namespace tv::testing
