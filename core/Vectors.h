// Numeric containers of the parabolic systems: 1-based vectors of extended floats or 32-bit integers,
// square matrices stored row by row, and owning lists of them that can also be addressed with one flat
// index over all their elements. Element access checks its index and raises EListError outside.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace tv {

namespace detail {
[[noreturn]] void VectorIndexError(std::int64_t index);
// True when 1 <= i <= n.
inline bool InRange(std::int32_t i, std::int32_t n) {
    return static_cast<std::uint32_t>(i) - 1u < static_cast<std::uint32_t>(n);
}
} // namespace detail

template <typename T> class TVectorOf {
public:
    TVectorOf() = default;
    explicit TVectorOf(std::int32_t n) { SetCount(n); }

    std::int32_t Count() const { return static_cast<std::int32_t>(Items_.size()); }
    // Discards the elements and holds n zeros.
    void SetCount(std::int32_t n) {
        if (n < 0)
            detail::VectorIndexError(n);
        Items_.assign(static_cast<std::size_t>(n), T{});
    }
    T Get(std::int32_t i) const {
        if (!detail::InRange(i, Count()))
            detail::VectorIndexError(i);
        return Items_[static_cast<std::size_t>(i - 1)];
    }
    void Put(std::int32_t i, T v) {
        if (!detail::InRange(i, Count()))
            detail::VectorIndexError(i);
        Items_[static_cast<std::size_t>(i - 1)] = v;
    }
    // Every element := 0.
    void Clear() { std::fill(Items_.begin(), Items_.end(), T{}); }
    // Every element := v.
    void Fill(T v) { std::fill(Items_.begin(), Items_.end(), v); }

    // The elements in order (element 1 first).
    T* Data() { return Items_.data(); }
    const T* Data() const { return Items_.data(); }

private:
    std::vector<T> Items_;
};

class TVector : public TVectorOf<long double> {
public:
    using TVectorOf::TVectorOf;
};

class TIntVector : public TVectorOf<std::int32_t> {
public:
    using TVectorOf::TVectorOf;
};

class TMatrix {
public:
    TMatrix() = default;
    explicit TMatrix(std::int32_t n) { SetSize(n); }

    std::int32_t Order() const { return Order_; }
    // Discards the elements and holds n x n zeros.
    void SetSize(std::int32_t n);
    long double Get(std::int32_t i, std::int32_t j) const { return Items_[Offset(i, j)]; }
    void Put(std::int32_t i, std::int32_t j, long double v) { Items_[Offset(i, j)] = v; }
    void Clear() { std::fill(Items_.begin(), Items_.end(), 0.0L); }

    // Element (i, j) is Data()[(i - 1) * Order() + (j - 1)].
    long double* Data() { return Items_.data(); }
    const long double* Data() const { return Items_.data(); }

private:
    std::size_t Offset(std::int32_t i, std::int32_t j) const {
        if (!detail::InRange(i, Order_))
            detail::VectorIndexError(i);
        if (!detail::InRange(j, Order_))
            detail::VectorIndexError(j);
        return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(Order_) +
               static_cast<std::size_t>(j - 1);
    }

    std::int32_t Order_ = 0;
    std::vector<long double> Items_;
};

// An owning list, 1-based. GetFlat/SetFlat treat all held objects as one run of elements, each object
// having the size of the first.
template <typename T> class TObjectList {
public:
    std::int32_t Count() const { return static_cast<std::int32_t>(Items_.size()); }
    T& Items(std::int32_t i) const {
        if (!detail::InRange(i, Count()))
            detail::VectorIndexError(i);
        return *Items_[static_cast<std::size_t>(i - 1)];
    }
    // Appends item, which the list owns from then on; returns it.
    T& Add(std::unique_ptr<T> item) {
        Items_.push_back(std::move(item));
        return *Items_.back();
    }
    // Removes entry i and hands it back to the caller.
    std::unique_ptr<T> Delete(std::int32_t i) {
        if (!detail::InRange(i, Count()))
            detail::VectorIndexError(i);
        auto it = Items_.begin() + (i - 1);
        std::unique_ptr<T> item = std::move(*it);
        Items_.erase(it);
        return item;
    }
    // Frees every held object.
    void Clear() { Items_.clear(); }

    long double GetFlat(std::int32_t i) const;
    void SetFlat(std::int32_t i, long double v);

private:
    std::vector<std::unique_ptr<T>> Items_;
};

extern template class TObjectList<TVector>;
extern template class TObjectList<TMatrix>;

class TVectorList : public TObjectList<TVector> {};
class TMatrixList : public TObjectList<TMatrix> {};

} // namespace tv
