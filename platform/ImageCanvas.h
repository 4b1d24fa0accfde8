// A canvas over an off-screen QImage: the picture of the main window and the plot control's back buffer.
#pragma once

#include "platform/Canvas.h"

#include <QFont>
#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

class QFontMetrics;

namespace tv {

// Paints into a 32-bit RGB QImage that it owns, or into one that the caller owns. Beside the pixels it
// keeps a palette-index plane: a pixel painted with a palette-index colour remembers the entry, so that
// RecolourFromPalette can show a changed palette (colour cycling) without drawing the picture again.
// Everything outside the image is clipped silently.
class ImageCanvas : public Canvas {
public:
    ImageCanvas();
    ImageCanvas(int width, int height);
    // Paints into `image`, which must outlive the canvas; it is converted to RGB32 if it has another format.
    explicit ImageCanvas(QImage& image);
    ~ImageCanvas() override;
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;

    int Width() const override {
        Refresh();
        return width_;
    }
    int Height() const override {
        Refresh();
        return height_;
    }

    void SetPenColor(TColor color) override { penColor_ = color; }
    TColor PenColor() const override { return penColor_; }
    void SetPenWidth(int width) override;
    int PenWidth() const override { return penWidth_; }
    void SetBrushColor(TColor color) override { brushColor_ = color; }
    TColor BrushColor() const override { return brushColor_; }
    void SetFont(const FontSpec& font) override;
    const FontSpec& Font() const override { return font_; }
    void SetTransparentText(bool transparent) override { transparentText_ = transparent; }
    bool TransparentText() const override { return transparentText_; }

    void MoveTo(int x, int y) override { penPos_ = {x, y}; }
    TPoint PenPos() const override { return penPos_; }
    void LineTo(int x, int y) override;
    void Polyline(std::span<const TPoint> points) override;
    void SetPixel(int x, int y, TColor color) override;
    void SetPixels(std::span<const TPoint> points, TColor color) override;
    void SetPixelRow(int x, int y, std::span<const TColor> colors) override;
    void SetPaletteRow(int x, int y, std::span<const std::uint8_t> entries) override;
    TColor GetPixel(int x, int y) const override;
    void FillRect(const TRect& rect) override;
    void FrameRect(const TRect& rect) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    int TextHeight(const std::string& text) override;

    // New size, all white, no palette indexes. False (and an empty canvas) when the memory for the
    // picture cannot be had or a side is not positive.
    bool Resize(int width, int height);
    QImage& Image() {
        exclusive_ = false;
        return *image_;
    }
    const QImage& Image() const {
        exclusive_ = false;
        return *image_;
    }
    // Takes over the size, the pixels and the palette indexes of `source` (not its pen, brush or font).
    void CopyFrom(const ImageCanvas& source);

    // Repaints every palette-indexed pixel in the current colour of its LogicalPalette() entry.
    // Returns false when the picture holds no palette-indexed pixel (nothing to do).
    bool RecolourFromPalette();
    // The palette entry a pixel was painted with, or -1 for a plain colour or a point outside.
    int PaletteIndexAt(int x, int y) const;
    bool HasPaletteIndexes() const { return !indexes_.empty(); }

    // The bounding rectangle of everything painted since the last call (empty when nothing was); the
    // screen canvas asks its widget to show exactly that.
    TRect TakeTouched();

private:
    struct Ink {
        std::uint32_t rgb;   // QRgb
        std::uint16_t index; // 0 plain, else palette entry + 1
    };
    static Ink Resolve(TColor color);
    // The image's geometry and pixel address are cached. The cache is trusted only while the canvas owns
    // its image and nobody could have reached the image since the cache was read (Image() and CopyFrom
    // withdraw the trust); otherwise every call reads the image again, and a write first detaches an image
    // that another QImage shares.
    void Refresh() const {
        if (!exclusive_)
            Reread();
    }
    void Reread() const;
    bool Writable() { return exclusive_ || MakeWritable(); }
    bool MakeWritable();
    void Plot(int x, int y, Ink ink);
    void PlotUnchecked(int x, int y, Ink ink);
    void FillArea(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, Ink ink);
    void Line(TPoint from, TPoint to);
    void EnsureIndexPlane();
    // The part inside the image of a row of `size` pixels from (x, y): the place of its first pixel in
    // the row, its column and its length. False, and nothing to paint, when no pixel of it is inside or
    // the image cannot be written.
    struct RowPart {
        std::size_t First = 0;
        std::int64_t Column = 0;
        std::size_t Count = 0;
    };
    bool RowInside(int x, int y, std::size_t size, RowPart& part);
    // The logical palette in pixel form, taken again only when it changed.
    const std::uint32_t* PaletteRgb();
    void Touch(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
    const QFont& QtFont();

    std::unique_ptr<QImage> owned_;
    QImage* image_ = nullptr;
    mutable bool exclusive_ = false;
    mutable std::uint32_t* bits_ = nullptr;
    mutable int width_ = 0;
    mutable int height_ = 0;
    mutable std::ptrdiff_t stride_ = 0; // in pixels
    // Palette entry + 1 per pixel, 0 for plain colours; empty until a palette colour is first painted.
    std::vector<std::uint16_t> indexes_;
    // PaletteRgb's copy of the logical palette and its entries as pixels (empty until first needed).
    PaletteTable paletteSeen_{};
    std::vector<std::uint32_t> paletteRgb_;

    TColor penColor_ = clBlack;
    int penWidth_ = 1;
    std::vector<TPoint> penDisc_; // pixel offsets stamped along a line by a wide pen
    TColor brushColor_ = clWhite;
    FontSpec font_;
    bool fontValid_ = false;
    QFont qfont_;
    bool transparentText_ = false;
    TPoint penPos_;
    TRect touched_;
};

// The QFont that a FontSpec stands for on every canvas: Size in points at 96 dots per inch (a negative
// Size is a height in pixels), glyphs without antialiasing so that text pixels are exactly the font colour.
QFont ToQFont(const FontSpec& font);

} // namespace tv
