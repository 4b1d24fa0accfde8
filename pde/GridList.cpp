/*
 * Sizes, clears and bounds-checks the flat storage behind a grid of fields. GridLength validates a
 * shape before SetShape allocates anything.
 */
#include "pde/GridList.h"

#include "platform/Errors.h"
#include "platform/NumText.h"

#include <algorithm>
#include <new>

namespace tv {

std::int64_t GridLength(std::int32_t dim, std::int32_t n, int rank) {
    if (dim < 0 || n < 0)
        return -1;
    std::int64_t length = dim;
    for (int r = 0; r < rank; ++r) {
        // Testing after every factor keeps the 64-bit product from overflowing. Shape (3, 60, 2)
        // gives 180, then 10800; (2, 40000, 2) reaches 3200000000 and is refused.
        length *= n;
        if (length > 0x7FFFFFFF)
            return -1;
    }
    return length;
}

void TGridList::SetShape(std::int32_t dim, std::int32_t n, int rank) {
    const std::int64_t length = GridLength(dim, n, rank);
    // Other ranks are refused because the offset arithmetic treats whatever is not 2 as
    // one-dimensional.
    if (length < 0 || (rank != 1 && rank != 2))
        throw EIntOverflow();
    // Built aside first, so that a failed allocation keeps the old grid.
    std::vector<long double> items(static_cast<std::size_t>(length), 0.0L);
    // Nothing from here on can throw, so elements and shape change together.
    Items_.swap(items);
    Dim_ = dim;
    Nodes_ = n;
    Rank_ = rank;
}

void TGridList::Clear() {
    std::fill(Items_.begin(), Items_.end(), 0.0L);
}

long double TGridList::GetFlat(std::int64_t i) const {
    // Checked on the 64-bit value before the cast, so 0 and negative indexes are caught too.
    if (i < 1 || i > static_cast<std::int64_t>(Items_.size()))
        throw EListError(Format("List index out of bounds: %d", i));
    return Items_[static_cast<std::size_t>(i - 1)];
}

void TGridList::SetFlat(std::int64_t i, long double v) {
    if (i < 1 || i > static_cast<std::int64_t>(Items_.size()))
        throw EListError(Format("List index out of bounds: %d", i));
    Items_[static_cast<std::size_t>(i - 1)] = v;
}

} // namespace tv
