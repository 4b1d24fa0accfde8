// What the canvas tests share: the logical palette kept for a test and given back after it, and two
// pictures compared pixel by pixel, colours and palette entries.
#pragma once

#include <gtest/gtest.h>

#include "platform/ImageCanvas.h"

namespace tv {

// A test that may change the logical palette: the palette as it was comes back after it.
class SavedPaletteTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = LogicalPalette(); }
    void TearDown() override { LogicalPalette() = saved_; }

    // Entry i of the logical palette becomes colour(i).
    template <class Colour> static void FillPalette(Colour colour) {
        for (int i = 0; i < 256; ++i)
            LogicalPalette()[std::size_t(i)] = colour(i);
    }

private:
    PaletteTable saved_{};
};

// The same colour and palette entry at every pixel of `expected`, and a palette plane on both or neither.
inline void ExpectSamePicture(const ImageCanvas& expected, const ImageCanvas& actual) {
    EXPECT_EQ(actual.HasPaletteIndexes(), expected.HasPaletteIndexes());
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x) {
            EXPECT_EQ(actual.GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;
            EXPECT_EQ(actual.PaletteIndexAt(x, y), expected.PaletteIndexAt(x, y)) << x << "," << y;
        }
}

} // namespace tv
