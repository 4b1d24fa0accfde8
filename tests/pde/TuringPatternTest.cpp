// Lengyel-Epstein from its homogeneous steady state (u, v) = (a/5, 1 + a^2/25) with a small random
// disturbance forms a Turing pattern: by t = 60 u spans about 0.97..3.6 and the spectrum of u peaks at
// the wavelength the linear analysis predicts (about 7.2, unstable band 5.7..9.0).
#include "PdeTestSupport.h"

#include "pde/CIMA.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tv::testing {
namespace {

class TuringPatternTest : public PdeTest {};

// A small linear congruential generator: the same disturbance on every machine.
struct TLcg {
    std::uint64_t State;
    long double Next() { // uniform in [-1, 1)
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<long double>(State >> 11) / static_cast<long double>(1ULL << 52) - 1;
    }
};

TEST_F(TuringPatternTest, LengyelEpsteinFormsStripesOfThePredictedWavelength) {
    TDiffusionCimaSystem s;
    // The spacing of the default grid, on a smaller periodic square to keep the test short.
    const long double h = s.NodeSpacing;
    const int n = 40;
    s.SetNodeCount(n);
    s.SetAreaWidth(h * (n - 1));
    s.TimeInterval = 60;
    s.StepsBeforePaint = 0; // no pictures on the way
    TLcg random{12345};
    for (std::int32_t k = 1; k <= 2; ++k)
        std::fill_n(s.CurrentGrids.Field(k), s.CurrentGrids.FieldLength(), k == 1 ? 2.4L : 6.76L);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            s.CurrentGrids.At(1, i, j) += 0.01L * random.Next();
            s.CurrentGrids.At(2, i, j) += 0.01L * random.Next();
        }
    ASSERT_EQ(s.Draw(&screen, &picture), 1);

    long double lo = 1e9L, hi = -1e9L, mean = 0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            const long double u = s.CurrentGrids.At(1, i, j);
            lo = std::min(lo, u);
            hi = std::max(hi, u);
            mean += u / (n * n);
        }
    EXPECT_NEAR(static_cast<double>(lo), 0.97, 0.25);
    EXPECT_NEAR(static_cast<double>(hi), 3.6, 0.4);

    // Power of u by wave number |k| (in units of 2 pi / L, L = n h the period), from the discrete
    // Fourier transform; the wavelength of the strongest ring.
    std::map<int, long double> power;
    for (int p = 0; p < n; ++p)
        for (int q = 0; q <= n / 2; ++q) {
            const int kp = p <= n / 2 ? p : p - n;
            if (kp == 0 && q == 0)
                continue;
            long double re = 0, im = 0;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const long double phase = 2 * Pi * (static_cast<long double>(kp) * i + q * j) / n;
                    const long double u = s.CurrentGrids.At(1, i + 1, j + 1) - mean;
                    re += u * std::cos(phase);
                    im -= u * std::sin(phase);
                }
            power[static_cast<int>(std::lround(std::sqrt(static_cast<long double>(kp * kp + q * q))))] +=
                re * re + im * im;
        }
    int peak = 0;
    for (const auto& [k, value] : power)
        if (peak == 0 || value > power[peak])
            peak = k;
    const long double wavelength = n * h / peak;
    RecordProperty("wavelength", std::to_string(static_cast<double>(wavelength)));
    RecordProperty("range",
                   std::to_string(static_cast<double>(lo)) + ".." + std::to_string(static_cast<double>(hi)));
    EXPECT_GE(wavelength, 5.7L);
    EXPECT_LE(wavelength, 9.0L);
}

} // namespace
} // namespace tv::testing
