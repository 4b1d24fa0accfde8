// The iterates of a batch of an orbit drawing (TOrbitBatch), computed with the point held in locals, each
// iterate written once, as a record stores it, into the batch's bytes. TMapSystem computes them through its
// virtual ApplyMap and WrapPoint; a built-in map names TInlineMapSteps as its base, so that its batches call
// its own ApplyMap (and WrapPoint) directly, where the compiler can inline the formula into the loop:
//
//     class THenonSystem : public TInlineMapSteps<THenonSystem, TFrBoundMapSystem> { ... };
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <type_traits>
#include <typeinfo>

#include "core/Globals.h"
#include "core/MapSystem.h"
#include "core/PixelTransform.h"
#include "platform/Extended.h"

namespace tv {

// Up to `size` iterates of the current point X[1..n] into `bytes` (n extended numbers of ExtendedSize
// bytes each), `done` counting them as they come; ended early by Esc asked for by a step. `map(x, y)` is
// ApplyMap; `wrap` is false for a system without a WrapPoint of its own, else the call of WrapPoint, which
// sees X the new point and XPrev the previous one as in the step by step drawing. The map reads the point and
// writes its image in cells of its own, the image starting as a copy of the point (components the map leaves
// alone keep their values). After it, X and XPrev are both the last iterate.
template <std::int32_t N, class Map, class Wrap, class Sink>
void MapIteratesOf(TSystem& s, std::int32_t n, Map map, Wrap wrap, Sink sink, unsigned char* bytes,
                   std::int64_t size, std::int64_t& done) {
    constexpr std::int32_t Max = TSystem::MaxDimension;
    const std::int32_t m = N > 0 ? N : n;
    std::array<long double, Max> x, y;
    for (std::int32_t j = 0; j < Max; ++j) {
        x[j] = s.XPrev[j + 1];
        y[j] = s.X[j + 1];
    }
    for (std::int32_t j = 0; j < m; ++j)
        x[j] = s.X[j + 1];
    // The count in a local, handed out when a step throws.
    std::int64_t k = done;
    try {
        while (k < size) {
            for (std::int32_t j = 0; j < m; ++j)
                y[j] = x[j];
            map(std::span<const long double, Max>(x), std::span<long double, Max>(y));
            if constexpr (!std::is_same_v<Wrap, bool>) {
                for (std::int32_t j = 0; j < m; ++j) {
                    s.XPrev[j + 1] = x[j];
                    s.X[j + 1] = y[j];
                }
                wrap();
                for (std::int32_t j = 0; j < m; ++j)
                    y[j] = s.X[j + 1];
            }
            unsigned char* out = bytes + k * m * ExtendedSize;
            for (std::int32_t j = 0; j < m; ++j) {
                StoreExtended(y[j], out + j * ExtendedSize);
                x[j] = y[j];
            }
            sink(y);
            ++k;
            // Esc asked for by a step itself ends the batch there, as it ends the drawing there.
            if (StopDrawingFlag) [[unlikely]]
                break;
        }
    } catch (...) {
        done = k;
        throw;
    }
    done = k;
    for (std::int32_t j = 0; j < m; ++j) {
        s.X[j + 1] = x[j];
        s.XPrev[j + 1] = x[j];
    }
}

// MapIteratesOf with the point held in single numbers for the common dimensions; where `pixels` asks for
// them and the plane view allows it, the pixels of the iterates taken as they come (TPlanePixels::Put).
template <class Map, class Wrap>
void MapIteratesOf(TSystem& s, std::int32_t n, Map map, Wrap wrap, unsigned char* bytes, std::int64_t size,
                   std::int64_t& done, TIteratePixels* pixels) {
    const auto iterates = [&](auto sink) {
        switch (n) {
        case 2:
            MapIteratesOf<2>(s, n, map, wrap, sink, bytes, size, done);
            break;
        case 3:
            MapIteratesOf<3>(s, n, map, wrap, sink, bytes, size, done);
            break;
        default:
            MapIteratesOf<0>(s, n, map, wrap, sink, bytes, size, done);
            break;
        }
    };
    if (pixels && pixels->Plane && pixels->Plane->Direct() && pixels->J1 >= 0 && pixels->J1 < n &&
        pixels->J2 >= 0 && pixels->J2 < n) {
        const TPlanePixels& plane = *pixels->Plane;
        TPoint* out = pixels->Out;
        // Counted in a local: a step that throws leaves the batch without pixels anyway.
        std::ptrdiff_t count = 0;
        // The places of the plotted components known to the compiler where they are the common ones, so
        // that the point stays in registers.
        const auto take = [&](auto first, auto second) {
            iterates([&](const std::array<long double, TSystem::MaxDimension>& y) {
                count += plane.Put(y[first], y[second], out[count]);
            });
        };
        using First = std::integral_constant<std::size_t, 0>;
        using Second = std::integral_constant<std::size_t, 1>;
        const auto j1 = static_cast<std::size_t>(pixels->J1), j2 = static_cast<std::size_t>(pixels->J2);
        if (j1 == 0 && j2 == 1)
            take(First{}, Second{});
        else if (j1 == 1 && j2 == 0)
            take(Second{}, First{});
        else
            take(j1, j2);
        pixels->Count = count;
        return;
    }
    iterates([](const std::array<long double, TSystem::MaxDimension>&) {});
}

// The base of a built-in map System (derived from Base, a TMapSystem): its orbit batches call
// System::ApplyMap and System::WrapPoint without the virtual call. A class derived from System with a
// map of its own goes the virtual way.
template <class System, class Base> class TInlineMapSteps : public Base {
public:
    using Base::Base;

protected:
    // Flattened: the map's formula, defined out of line in the system's own file, is inlined there.
    [[gnu::flatten]] void MapIterates(unsigned char* bytes, std::int64_t size, std::int64_t& done,
                                      TIteratePixels* pixels) override {
        auto& s = static_cast<System&>(*this);
        if (typeid(s) != typeid(System)) {
            Base::MapIterates(bytes, size, done, pixels);
            return;
        }
        const auto map = [&s](std::span<const long double, TSystem::MaxDimension> x,
                              std::span<long double, TSystem::MaxDimension> y) { s.System::ApplyMap(x, y); };
        const std::int32_t n = std::clamp<std::int32_t>(s.Dimension, 0, TSystem::MaxDimension);
        if constexpr (std::is_same_v<decltype(&System::WrapPoint), bool (TSystem::*)()>)
            MapIteratesOf(s, n, map, false, bytes, size, done, pixels);
        else
            MapIteratesOf(
                s, n, map, [&s] { s.System::WrapPoint(); }, bytes, size, done, pixels);
    }
};

} // namespace tv
