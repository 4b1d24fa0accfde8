// Box counting of a point cloud in three-space. The bounding box of the cloud is covered by a grid of cubes
// of edge B whose corners lie at Min, Min + B, Min + B + B, ... on each axis, every coordinate grown by
// adding B to the one before (so exactly the values a loop over the cubes walks through); a cube holds
// the points p with corner ≤ p < corner + B on all three axes, so a point on an upper face belongs to the
// next cube. N is the number of cubes that hold a point, Total the number of cubes of the grid, and the
// box-counting dimension ln N / ln(1/B).
//
// N is found without testing the cubes one by one: each point's cell on each axis comes from one walk along
// that axis's grid beside the points sorted by that coordinate, and N is the number of distinct cells.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "systems/Point3D.h"

namespace tv {

// A cloud ready to be counted: its points and their order along each axis, made once.
class TBoxCountCloud {
public:
    // Points with a coordinate that is not a finite number are left out.
    explicit TBoxCountCloud(std::vector<T3DPoint> points);

    std::size_t Size() const { return Points_.size(); }
    const std::vector<T3DPoint>& Points() const { return Points_; }
    // The smallest and the largest coordinate along axis 0 (x), 1 (y) or 2 (z); EListError for an empty
    // cloud.
    long double Min(int axis) const;
    long double Max(int axis) const;
    // The indexes of the points in ascending order of the coordinate of that axis.
    const std::vector<std::uint32_t>& Order(int axis) const {
        return Order_.at(static_cast<std::size_t>(axis));
    }
    // The coordinates of that axis in ascending order.
    const std::vector<long double>& Sorted(int axis) const {
        return Sorted_.at(static_cast<std::size_t>(axis));
    }

private:
    std::vector<T3DPoint> Points_;
    std::array<std::vector<std::uint32_t>, 3> Order_;
    std::array<std::vector<long double>, 3> Sorted_;
};

// The coordinate of a point along axis 0, 1 or 2.
inline long double Coordinate(const T3DPoint& p, int axis) {
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// Called between batches of points and of grid steps with the share of the work done (0..100); it may
// raise to end the count.
using TBoxCountCheck = std::function<void(std::int32_t percent)>;

// The cubes of the grid: Trunc((Max − Min)/B + 1) per axis, multiplied, all in extended precision (the
// count of an axis can pass 2^21 and their product 2^64). B = 0 leaves the division's floating-point
// fault for the caller to report. EListError for an empty cloud.
long double BoxGridTotal(const TBoxCountCloud& cloud, long double boxSize);

// The number of cubes that hold a point. Raises EPrecisionError (SPrecisionError) when a grid coordinate
// stops growing (c + B = c) before the grid covers the cloud; EListError for an empty cloud; B must be
// positive.
long double OccupiedBoxes(const TBoxCountCloud& cloud, long double boxSize, const TBoxCountCheck& check);

} // namespace tv
