// Multi-valued maps for the tests: a fixture with the map fixture's store, canvases, menu items and
// messages plus the scripted dialogs, and the points of the records read back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/MapTestSupport.h"
#include "core/SystemDialogsDouble.h"
#include "core/TvLog.h"
#include "systems/AmbigMap.h"
#include "systems/AmbigMap3D.h"

namespace tv::testing {

// The Sierpinski tetrahedron: four branches (p + v)/2 with v = 0, e1, e2, e3.
class TSierpinskiTetrahedron : public TFractal3DAmbigMapSystem {
public:
    TSierpinskiTetrahedron() {
        Name = "Sierpinski tetrahedron";
        SetDimension(3);
        Branches = 4;
        const char* names[] = {"x", "y", "z"};
        for (int j = 1; j <= 3; ++j) {
            TAxis& a = Axis(DrawTypes::Map, j);
            a.Name = names[j - 1];
            a.Min = -0.5L;
            a.Max = 1.5L;
            a.Value = &X[j];
            a.PrevValue = &XPrev[j];
            a.Role = j;
            CurAxis[j] = &a;
        }
        X = {};
        SetDefaults();
    }
    using TFractal3DAmbigMapSystem::ApplyMap;
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxAmbigValues> y) override {
        for (int b = 0; b < 4; ++b)
            for (int c = 0; c < 3; ++c)
                y[3 * b + c] = (x[c] + (b == c + 1 ? 1 : 0)) / 2;
    }
};

class AmbigFixture : public MapFixture {
public:
    void SetUp() override {
        MapFixture::SetUp();
        DefaultLog().Lines.clear();
    }
    // Installed and ready to draw a new tree, as after selecting it.
    void Ready(TAmbigMapSystem& system) {
        Install(system);
        Prepare(system);
        system.StartNewSeparatrix = true;
    }
    // The points of record `index` after its header, n coordinates each.
    static std::vector<std::vector<long double>> PointsOf(std::int32_t index, int n) {
        const std::vector<unsigned char> r = RecordBytes(index);
        const std::size_t header = r.size() >= 5 && r[4] == 'P' ? 9 + 10 * n : 9;
        std::vector<std::vector<long double>> points;
        for (std::size_t off = header; off + 10 * n <= r.size(); off += 10 * n) {
            std::vector<long double> p;
            for (int j = 0; j < n; ++j)
                p.push_back(ExtIn(r, off + 10 * j));
            points.push_back(p);
        }
        return points;
    }
    static const std::vector<std::string>& Log() { return DefaultLog().Lines; }

    ScriptedDialogs dialogs;
};

} // namespace tv::testing
