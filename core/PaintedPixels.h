// The pixels a drawing in one colour has painted since the last event pass, a bit each. A long orbit of
// a map, a deep tree of a multi-valued one or a trajectory that winds round an attractor lands on the
// same few thousand pixels again and again; a pixel that is marked needs no painting, as both canvases
// hold the drawing's colour there already. Writing it again would cost two scattered writes into two pictures
// of megabytes, the bit test a read of a table that stays in the cache.
//
// Only an event pass can change the canvases while such a drawing runs (a repaint that replays the picture,
// a zoom, a resize, new colours), so the marks are forgotten at every pass; the canvases' sizes are read
// again then.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Pump.h"

namespace tv {

class TPaintedPixels {
public:
    // For a drawing in one colour on these canvases (either may be null).
    TPaintedPixels(Canvas* canvas1, Canvas* canvas2) : canvas1_(canvas1), canvas2_(canvas2) {}

    // The pixels of `pixels` that are not marked, in their order, each once; they are marked now. Pixels
    // outside the canvases are kept: they paint nothing, as before. The span lives until the next call.
    std::span<const TPoint> Fresh(std::span<const TPoint> pixels) {
        if (passes_ != PumpPasses()) [[unlikely]]
            Forget();
        fresh_.resize(std::max(fresh_.size(), pixels.size()));
        std::size_t kept = 0;
        for (const TPoint& p : pixels)
            if (Take(p))
                fresh_[kept++] = p;
        return {fresh_.data(), kept};
    }

    // Whether pixel p is to be painted: true (and p marked now) unless it is marked.
    bool Fresh(TPoint p) {
        if (passes_ != PumpPasses()) [[unlikely]]
            Forget();
        return Take(p);
    }

private:
    bool Take(TPoint p) {
        if (unsigned(p.X) >= unsigned(width_) || unsigned(p.Y) >= unsigned(height_)) [[unlikely]]
            return true;
        const std::size_t at = std::size_t(p.Y) * std::size_t(width_) + std::size_t(p.X);
        std::uint64_t& word = marks_[at / 64];
        const std::uint64_t bit = std::uint64_t{1} << (at % 64);
        if (word & bit)
            return false;
        word |= bit;
        return true;
    }

    void Forget() {
        passes_ = PumpPasses();
        width_ = height_ = 0;
        for (const Canvas* c : {canvas1_, canvas2_})
            if (c) {
                width_ = std::max(width_, c->Width());
                height_ = std::max(height_, c->Height());
            }
        // A table for a picture of more pixels than any screen has would cost more than it saves.
        constexpr std::size_t MostPixels = std::size_t{1} << 27;
        const std::size_t size = std::size_t(width_) * std::size_t(height_);
        if (size > MostPixels)
            width_ = height_ = 0;
        marks_.assign(size > MostPixels ? 0 : (size + 63) / 64, 0);
    }

    Canvas* canvas1_;
    Canvas* canvas2_;
    std::uint64_t passes_ = PumpPasses() + 1; // the event passes the marks were made after
    int width_ = 0, height_ = 0;
    std::vector<std::uint64_t> marks_;
    std::vector<TPoint> fresh_;
};

} // namespace tv
