// The drawing surface that systems, axes and renderers paint on. Two implementations stand behind it:
// ImageCanvas paints into an off-screen QImage (the picture, and the plot control's back buffer),
// RecordingCanvas records the calls for tests. Coordinates are picture pixels, y downwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tv {

// A colour: red in the low byte, green in the next, blue in the third (0x00BBGGRR).
// A value with the high byte 0x01 names an entry of the logical palette (PaletteIndexColor):
// canvases paint it in that entry's current colour and remember the index, so colour cycling can
// recolour such pixels later.
using TColor = std::int32_t;

constexpr TColor RGBColor(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }
constexpr int RedOf(TColor c) { return c & 0xFF; }
constexpr int GreenOf(TColor c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(TColor c) { return (c >> 16) & 0xFF; }
constexpr TColor PaletteIndexColor(int index) { return 0x01000000 | (index & 0xFF); }
constexpr bool IsPaletteIndexColor(TColor c) { return (c & 0xFF000000) == 0x01000000; }
constexpr int PaletteIndexOf(TColor c) { return c & 0xFF; }

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;
// The window background colour of the desktop (the platform's system colour, resolved).
constexpr TColor clBtnFace = 0xF0F0F0;

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Left and Top inside; Right and Bottom one past the last column and row, as FillRect treats them.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

struct FontSpec {
    std::string Family = "Sans Serif";
    int Size = 8; // points; a negative value is a height in pixels
    TColor Color = clBlack;
    bool Bold = false;
    bool Italic = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;

    virtual void SetPenColor(TColor color) = 0;
    virtual TColor PenColor() const = 0;
    virtual void SetPenWidth(int width) = 0;
    virtual int PenWidth() const = 0;
    virtual void SetBrushColor(TColor color) = 0;
    virtual TColor BrushColor() const = 0;
    virtual void SetFont(const FontSpec& font) = 0;
    virtual const FontSpec& Font() const = 0;
    // Transparent: TextOut paints only the glyphs; opaque: first fills the text's box with the brush colour.
    virtual void SetTransparentText(bool transparent) = 0;
    virtual bool TransparentText() const = 0;

    virtual void MoveTo(int x, int y) = 0;
    virtual TPoint PenPos() const = 0;
    // A line from the pen position to (x, y) in the pen colour; the end pixel is not painted; the pen moves there.
    virtual void LineTo(int x, int y) = 0;
    // Consecutive lines through the points; the last point's pixel is not painted. The pen position stays.
    virtual void Polyline(std::span<const TPoint> points) = 0;
    virtual void SetPixel(int x, int y, TColor color) = 0;
    // Pixels (x, y), (x + 1, y), ... in colors[0], colors[1], ...: exactly what SetPixel for each, left
    // to right, paints. Canvases that can paint a row faster than pixel by pixel do so.
    virtual void SetPixelRow(int x, int y, std::span<const TColor> colors) {
        for (std::size_t i = 0; i < colors.size(); ++i)
            SetPixel(x + static_cast<int>(i), y, colors[i]);
    }
    // Pixels (x, y), (x + 1, y), ... in the palette entries entries[0], entries[1], ...: exactly what
    // SetPixelRow paints with PaletteIndexColor(entries[i]).
    virtual void SetPaletteRow(int x, int y, std::span<const std::uint8_t> entries) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            SetPixel(x + static_cast<int>(i), y, PaletteIndexColor(entries[i]));
    }
    // The colour of a pixel (resolved to RGB); clBlack outside the canvas.
    virtual TColor GetPixel(int x, int y) const = 0;
    // Fills Left..Right-1 × Top..Bottom-1 with the brush colour.
    virtual void FillRect(const TRect& rect) = 0;
    // A one-pixel frame of the same area in the brush colour.
    virtual void FrameRect(const TRect& rect) = 0;
    // Text (UTF-8) with its top-left corner at (x, y), in the font's colour.
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    virtual int TextWidth(const std::string& text) = 0;
    virtual int TextHeight(const std::string& text) = 0;

    // ---- Pixels in batches ----
    // The pixels at `points` in one colour, as SetPixel for each in turn (which is what this does);
    // a canvas that can paints them without a call per pixel.
    virtual void SetPixels(std::span<const TPoint> points, TColor color) {
        for (const TPoint& p : points)
            SetPixel(p.X, p.Y, color);
    }
};

// The logical palette that palette-index colours refer to (the colour cycler fills it).
// Entries are plain colours (0x00BBGGRR).
using PaletteTable = std::array<TColor, 256>;
PaletteTable& LogicalPalette();

} // namespace tv
