#include "core/Vectors.h"

#include "platform/Errors.h"
#include "platform/NumText.h"

namespace tv {

namespace detail {
void VectorIndexError(std::int64_t index) {
    throw EListError(Format("List index out of bounds (%d)", index));
}
} // namespace detail

void TMatrix::SetSize(std::int32_t n) {
    // n * n elements must stay addressable with 32-bit flat indexes.
    if (n < 0 || static_cast<std::int64_t>(n) * n > 0x7FFFFFFF)
        detail::VectorIndexError(n);
    Items_.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0L);
    Order_ = n;
}

namespace {

std::int64_t ElementCount(const TVector& v) {
    return v.Count();
}
std::int64_t ElementCount(const TMatrix& m) {
    return static_cast<std::int64_t>(m.Order()) * m.Order();
}

// Element e (1-based, row by row inside a matrix).
long double& Element(TVector& v, std::int32_t e) {
    if (!detail::InRange(e, v.Count()))
        detail::VectorIndexError(e);
    return v.Data()[e - 1];
}
long double& Element(TMatrix& m, std::int32_t e) {
    if (e < 1 || e > ElementCount(m))
        detail::VectorIndexError(e);
    return m.Data()[e - 1];
}

[[noreturn]] void FlatIndexError(std::int32_t i) {
    throw EListError("List index out of bounds: " + std::to_string(i));
}

} // namespace

template <typename T> long double TObjectList<T>::GetFlat(std::int32_t i) const {
    const std::int64_t per = Items_.empty() ? 0 : ElementCount(*Items_.front());
    if (Items_.empty() || i < 1 || i > per * Count())
        FlatIndexError(i);
    const std::int64_t k = (i - 1) / per;
    // An object smaller than the first raises EListError here instead of being read past its end.
    return Element(*Items_[static_cast<std::size_t>(k)], static_cast<std::int32_t>((i - 1) % per + 1));
}

template <typename T> void TObjectList<T>::SetFlat(std::int32_t i, long double v) {
    const std::int64_t per = Items_.empty() ? 0 : ElementCount(*Items_.front());
    if (Items_.empty() || i < 1 || i > per * Count())
        FlatIndexError(i);
    const std::int64_t k = (i - 1) / per;
    Element(*Items_[static_cast<std::size_t>(k)], static_cast<std::int32_t>((i - 1) % per + 1)) = v;
}

template class TObjectList<TVector>;
template class TObjectList<TMatrix>;

} // namespace tv
