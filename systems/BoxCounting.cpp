#include "systems/BoxCounting.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/TvConsts.h"
#include "platform/Errors.h"

namespace tv {

namespace {

// Points and grid steps between two calls of the check.
constexpr std::size_t Batch = 4096;

[[noreturn]] void EmptyCloud() {
    throw EListError("List index out of bounds (0)");
}

// Reports the share of the work done to the check at most once per batch.
class TProgress {
public:
    TProgress(const TBoxCountCheck& check, long double work) : Check_(check), Work_(std::max(work, 1.0L)) {}
    void Add(std::size_t units) {
        Done_ += static_cast<long double>(units);
        if (++Calls_ % Batch == 0 && Check_)
            Check_(static_cast<std::int32_t>(std::min(Done_ * 100 / Work_, 100.0L)));
    }
    void Flush() {
        if (Check_)
            Check_(static_cast<std::int32_t>(std::min(Done_ * 100 / Work_, 100.0L)));
    }

private:
    const TBoxCountCheck& Check_;
    long double Work_;
    long double Done_ = 0;
    std::size_t Calls_ = 0;
};

// The cell of every point along one axis: one walk up the grid beside the points in ascending order.
// Cell i is [g_i, g_i + B) with g_0 = Min and g_(i+1) = g_i + B, as the cube loop computes them.
std::int64_t AxisCells(const TBoxCountCloud& cloud, int axis, long double boxSize,
                       std::vector<std::int64_t>& cells, TProgress& progress) {
    const std::vector<T3DPoint>& points = cloud.Points();
    const std::vector<std::uint32_t>& order = cloud.Order(axis);
    const std::vector<long double>& sorted = cloud.Sorted(axis);
    cells.assign(points.size(), 0);
    long double corner = cloud.Min(axis);
    std::int64_t cell = 0;
    std::size_t k = 0;
    while (k < order.size()) {
        const long double next = corner + boxSize;
        // The cube loop would test this corner for ever.
        if (!(next > corner))
            throw EPrecisionError(SPrecisionError);
        std::size_t taken = 0;
        while (k < order.size() && sorted[k] < next) {
            cells[order[k]] = cell;
            ++k;
            ++taken;
        }
        corner = next;
        ++cell;
        progress.Add(taken + 1);
    }
    return cell; // cells used along this axis
}

} // namespace

TBoxCountCloud::TBoxCountCloud(std::vector<T3DPoint> points) {
    std::erase_if(points, [](const T3DPoint& p) {
        return !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z);
    });
    Points_ = std::move(points);
    // Sorted by the coordinate rounded to double first, which is fast and keeps the order of unequal
    // doubles (rounding is monotone); only runs of equal doubles are then ordered in extended precision.
    struct TKey {
        double Key;
        std::uint32_t Index;
    };
    std::vector<TKey> keys(Points_.size());
    for (int axis = 0; axis < 3; ++axis) {
        for (std::size_t i = 0; i < Points_.size(); ++i)
            keys[i] = {static_cast<double>(Coordinate(Points_[i], axis)), static_cast<std::uint32_t>(i)};
        std::sort(keys.begin(), keys.end(), [](const TKey& a, const TKey& b) { return a.Key < b.Key; });
        const auto exact = [this, axis](const TKey& a, const TKey& b) {
            return Coordinate(Points_[a.Index], axis) < Coordinate(Points_[b.Index], axis);
        };
        for (std::size_t i = 0; i < keys.size();) {
            std::size_t j = i + 1;
            while (j < keys.size() && keys[j].Key == keys[i].Key)
                ++j;
            if (j - i > 1)
                std::sort(keys.begin() + static_cast<std::ptrdiff_t>(i),
                          keys.begin() + static_cast<std::ptrdiff_t>(j), exact);
            i = j;
        }
        std::vector<std::uint32_t>& order = Order_[static_cast<std::size_t>(axis)];
        std::vector<long double>& sorted = Sorted_[static_cast<std::size_t>(axis)];
        order.resize(keys.size());
        sorted.resize(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            order[i] = keys[i].Index;
            sorted[i] = Coordinate(Points_[keys[i].Index], axis);
        }
    }
}

long double TBoxCountCloud::Min(int axis) const {
    if (Points_.empty())
        EmptyCloud();
    return Sorted(axis).front();
}

long double TBoxCountCloud::Max(int axis) const {
    if (Points_.empty())
        EmptyCloud();
    return Sorted(axis).back();
}

long double BoxGridTotal(const TBoxCountCloud& cloud, long double boxSize) {
    long double total = 1;
    for (int axis = 2; axis >= 0; --axis)
        total *= std::trunc((cloud.Max(axis) - cloud.Min(axis)) / boxSize + 1);
    return total;
}

long double OccupiedBoxes(const TBoxCountCloud& cloud, long double boxSize, const TBoxCountCheck& check) {
    if (cloud.Size() == 0)
        EmptyCloud();
    const std::size_t n = cloud.Size();
    // The work: for each axis its points and its grid steps, then the distinct cells.
    long double work = static_cast<long double>(n);
    for (int axis = 0; axis < 3; ++axis)
        work += static_cast<long double>(n) + std::trunc((cloud.Max(axis) - cloud.Min(axis)) / boxSize + 1);
    TProgress progress(check, work);

    std::array<std::vector<std::int64_t>, 3> cells;
    std::array<long double, 3> used{};
    for (int axis = 0; axis < 3; ++axis)
        used[static_cast<std::size_t>(axis)] = static_cast<long double>(
            AxisCells(cloud, axis, boxSize, cells[static_cast<std::size_t>(axis)], progress));

    std::size_t distinct = 0;
    if (used[0] * used[1] * used[2] < 0x1p63L) {
        // One 64-bit key per point.
        const auto ny = static_cast<std::uint64_t>(used[1]);
        const auto nz = static_cast<std::uint64_t>(used[2]);
        std::vector<std::uint64_t> keys(n);
        for (std::size_t i = 0; i < n; ++i)
            keys[i] =
                (static_cast<std::uint64_t>(cells[0][i]) * ny + static_cast<std::uint64_t>(cells[1][i])) *
                    nz +
                static_cast<std::uint64_t>(cells[2][i]);
        std::sort(keys.begin(), keys.end());
        distinct = static_cast<std::size_t>(std::unique(keys.begin(), keys.end()) - keys.begin());
    } else {
        std::vector<std::array<std::int64_t, 3>> keys(n);
        for (std::size_t i = 0; i < n; ++i)
            keys[i] = {cells[0][i], cells[1][i], cells[2][i]};
        std::sort(keys.begin(), keys.end());
        distinct = static_cast<std::size_t>(std::unique(keys.begin(), keys.end()) - keys.begin());
    }
    progress.Add(n);
    progress.Flush();
    return static_cast<long double>(distinct);
}

} // namespace tv
