/*
 * Builds a table of 256 colours while compiling, from 15 fixed colours, 230 taken from a colour
 * cube and 11 more fixed ones, and hands it out by reference. The running index k joins the three
 * parts, so their sizes must add up to 256.
 */
#include "colour/BuiltinPalette.h"

namespace tv {

namespace {

constexpr std::array<TRGBBytes, 256> MakeBuiltinPalette() {
    std::array<TRGBBytes, 256> p{};
    constexpr TRGBBytes head[15] = {{0, 0, 188},     {0, 188, 0},   {188, 188, 0},   {188, 0, 0},
                                    {188, 0, 188},   {0, 188, 188}, {192, 192, 192}, {192, 220, 192},
                                    {164, 200, 240}, {128, 0, 0},   {0, 128, 0},     {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}};
    constexpr TRGBBytes tail[11] = {{252, 248, 240}, {160, 160, 164}, {128, 128, 128}, {252, 0, 0},
                                    {0, 252, 0},     {252, 252, 0},   {0, 0, 252},     {252, 0, 252},
                                    {0, 252, 252},   {94, 130, 255},  {114, 200, 88}};
    int k = 0;
    for (const TRGBBytes& c : head)
        p[k++] = c;
    // A colour cube, red varying fastest, then green, then blue. The palette takes 230 of its 245 colours:
    // it leaves out the first row (green and blue at 60) and stops at (220, 220, 188).
    constexpr std::uint8_t redGreen[7] = {60, 92, 124, 156, 188, 220, 252};
    constexpr std::uint8_t blue[5] = {60, 92, 124, 156, 188};
    int cube = 0;
    for (std::uint8_t b : blue)
        for (std::uint8_t g : redGreen)
            for (std::uint8_t r : redGreen) {
                // The counter also runs over colours that are left out. Number 7 is (60, 92, 60)
                // and lands in element 15; number 236 is the last one taken and lands in element
                // 244.
                if (cube >= 7 && cube < 7 + 230)
                    p[k++] = {r, g, b};
                ++cube;
            }
    for (const TRGBBytes& c : tail)
        p[k++] = c;
    return p;
}

constexpr std::array<TRGBBytes, 256> BuiltinPaletteData = MakeBuiltinPalette();

// These checks pin both ends of the cube part and the last element, so a shifted or resized part
// stops the build.
static_assert(BuiltinPaletteData[15] == TRGBBytes{60, 92, 60});
static_assert(BuiltinPaletteData[244] == TRGBBytes{220, 220, 188});
static_assert(BuiltinPaletteData[255] == TRGBBytes{114, 200, 88});

} // namespace

// The table is a constant with static storage, so the reference stays valid for the whole run.
const std::array<TRGBBytes, 256>& BuiltinPalette() {
    return BuiltinPaletteData;
}

} // namespace tv
