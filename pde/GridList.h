// The state of a parabolic system: Dim fields on a grid of N nodes per space axis (N x N in two
// dimensions, N in one), held in one contiguous run so that an integrator sweeps it as a flat array.
// Field k comes after field k - 1; a two-dimensional field is stored row by row (i, then j fastest).
// Indexes are 1-based like the rest of the program's containers.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace tv {

class TGridList {
public:
    TGridList() = default;
    TGridList(std::int32_t dim, std::int32_t n, int rank) { SetShape(dim, n, rank); }

    // Dim zero fields of n^rank nodes. A shape whose element count passes the 32-bit flat index range
    // raises EIntOverflow and leaves the list as it was; so does a failed allocation.
    void SetShape(std::int32_t dim, std::int32_t n, int rank);
    // Every element := 0, the shape kept.
    void Clear();
    // Exchanges contents and shapes (no element is copied).
    void Swap(TGridList& other) noexcept {
        Items_.swap(other.Items_);
        std::swap(Dim_, other.Dim_);
        std::swap(Nodes_, other.Nodes_);
        std::swap(Rank_, other.Rank_);
    }

    std::int32_t Dim() const { return Dim_; }
    std::int32_t Nodes() const { return Nodes_; }
    int Rank() const { return Rank_; }
    // Elements of one field, and of all fields.
    std::size_t FieldLength() const {
        return Rank_ == 2 ? std::size_t(Nodes_) * std::size_t(Nodes_) : std::size_t(Nodes_);
    }
    std::size_t Length() const { return Items_.size(); }
    bool SameShape(const TGridList& other) const {
        return Dim_ == other.Dim_ && Nodes_ == other.Nodes_ && Rank_ == other.Rank_;
    }

    // Element (i, j) of field k, unchecked: the computing loops address only nodes they know to exist.
    long double& At(std::int32_t k, std::int32_t i, std::int32_t j) { return Items_[Offset(k, i, j)]; }
    long double At(std::int32_t k, std::int32_t i, std::int32_t j) const { return Items_[Offset(k, i, j)]; }
    // Node i of a one-dimensional field k, unchecked.
    long double& At(std::int32_t k, std::int32_t i) { return Items_[Offset(k, i, 1)]; }
    long double At(std::int32_t k, std::int32_t i) const { return Items_[Offset(k, i, 1)]; }
    // The first element of field k.
    long double* Field(std::int32_t k) { return Items_.data() + std::size_t(k - 1) * FieldLength(); }
    const long double* Field(std::int32_t k) const {
        return Items_.data() + std::size_t(k - 1) * FieldLength();
    }

    // Element i = 1 .. Length() of all fields taken as one run; outside raises EListError.
    long double GetFlat(std::int64_t i) const;
    void SetFlat(std::int64_t i, long double v);

    long double* Data() { return Items_.data(); }
    const long double* Data() const { return Items_.data(); }

private:
    std::size_t Offset(std::int32_t k, std::int32_t i, std::int32_t j) const {
        const std::size_t n = std::size_t(Nodes_);
        return Rank_ == 2 ? (std::size_t(k - 1) * n + std::size_t(i - 1)) * n + std::size_t(j - 1)
                          : std::size_t(k - 1) * n + std::size_t(i - 1);
    }

    std::vector<long double> Items_;
    std::int32_t Dim_ = 0;
    std::int32_t Nodes_ = 0;
    int Rank_ = 2;
};

// The step schemes see a grid list as its flat run of elements.
inline long double* Elements(TGridList& g) {
    return g.Data();
}
inline const long double* Elements(const TGridList& g) {
    return g.Data();
}

// Elements of a grid list of that shape, or -1 when the count passes the 32-bit flat index range.
std::int64_t GridLength(std::int32_t dim, std::int32_t n, int rank);

} // namespace tv
