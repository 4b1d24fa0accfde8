/*
 * Sizes and zeroes byte matrices and keeps a 1-based owning list of them, whose order changes by
 * swapping pointers, so no matrix bytes are copied.
 */
#include "systems/ByteRectMatrix.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/Errors.h"

namespace tv {

void TByteRectMatrix::SetSize(std::int32_t rows, std::int32_t cols) {
    // Tested before the product, since −2 × −3 would pass as 6.
    if (rows < 0 || cols < 0)
        throw ERangeError();
    std::int32_t size = 0;
    if (__builtin_mul_overflow(rows, cols, &size))
        throw EIntOverflow();
    // Allocated before any member changes, so a failed allocation leaves the old bytes and
    // dimensions in place.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), 0);
    bytes_.swap(bytes);
    Rows = rows;
    Cols = cols;
}

void TByteRectMatrix::Clear() {
    std::fill(bytes_.begin(), bytes_.end(), std::uint8_t{0});
}

namespace {

[[noreturn]] void IndexError(std::int32_t i) {
    throw EListError("List index out of bounds (" + std::to_string(i) + ")");
}

} // namespace

TByteRectMatrix* TByteRectMatrixList::Items(std::int32_t i) const {
    if (i < 1)
        return nullptr;
    if (i > Count())
        IndexError(i);
    return items_[static_cast<std::size_t>(i - 1)].get();
}

void TByteRectMatrixList::Add(std::unique_ptr<TByteRectMatrix> m) {
    items_.push_back(std::move(m));
}

void TByteRectMatrixList::Exchange(std::int32_t i, std::int32_t j) {
    if (i < 1 || i > Count())
        IndexError(i);
    if (j < 1 || j > Count())
        IndexError(j);
    // Pointers got from Items keep their matrix, which now has the other index; i equal to j
    // changes nothing.
    std::swap(items_[static_cast<std::size_t>(i - 1)], items_[static_cast<std::size_t>(j - 1)]);
}

} // namespace tv
