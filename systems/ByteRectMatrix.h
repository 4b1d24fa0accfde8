// Byte matrices for the voxel scan: each holds one plane of the grid, 1 for a voxel inside the set and 0
// for one outside, and the scan keeps a window of four of them in a list that it rotates plane by plane.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tv {

// Rows × Cols bytes, 1-based, row by row: element (r, c) is byte (r − 1)·Cols + (c − 1).
class TByteRectMatrix {
public:
    TByteRectMatrix() = default;
    TByteRectMatrix(std::int32_t rows, std::int32_t cols) { SetSize(rows, cols); }
    static std::unique_ptr<TByteRectMatrix> CreateSized(std::int32_t rows, std::int32_t cols) {
        return std::make_unique<TByteRectMatrix>(rows, cols);
    }

    // All zero at the new size. A negative size raises ERangeError, a product beyond the 32-bit range
    // EIntOverflow; the matrix is then as before.
    void SetSize(std::int32_t rows, std::int32_t cols);
    // Indexes are the caller's to keep in range, as in the scan's inner loop.
    std::uint8_t GetByte(std::int32_t row, std::int32_t col) const {
        return bytes_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(Cols) +
                      static_cast<std::size_t>(col - 1)];
    }
    void SetByte(std::int32_t row, std::int32_t col, std::uint8_t value) {
        bytes_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(Cols) +
               static_cast<std::size_t>(col - 1)] = value;
    }
    void Clear();
    // Row r starts at Data() + (r − 1)·Cols.
    std::uint8_t* Data() { return bytes_.data(); }
    const std::uint8_t* Data() const { return bytes_.data(); }

    std::int32_t Rows = 0;
    std::int32_t Cols = 0;

private:
    std::vector<std::uint8_t> bytes_;
};

// An owning list of byte matrices, 1-based.
class TByteRectMatrixList {
public:
    // Null for i < 1; EListError beyond the count.
    TByteRectMatrix* Items(std::int32_t i) const;
    void Add(std::unique_ptr<TByteRectMatrix> m);
    // Swaps entries i and j (1-based); EListError when either is outside the list.
    void Exchange(std::int32_t i, std::int32_t j);
    void Clear() { items_.clear(); }
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }

private:
    std::vector<std::unique_ptr<TByteRectMatrix>> items_;
};

} // namespace tv
