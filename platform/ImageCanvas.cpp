/*
 * Paints lines, rectangles, text and rows of pixels straight into the 32-bit memory of a QImage;
 * Qt's painter only renders glyphs. Beside the pixels an index plane, made when the first palette
 * colour is painted, holds 0 for a plain colour and palette index + 1 for a palette colour, so the
 * picture can be recoloured after a palette change without being drawn again. A paint call makes
 * the image writable, resolves its colour into a pixel value and a plane entry, clips, writes both
 * and grows the touched rectangle, which TakeTouched hands out and resets. The pixel pointer, size
 * and stride are cached, so they must be reread whenever the image is replaced or detached.
 */
#include "platform/ImageCanvas.h"

#include "platform/LinePixels.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tv {

namespace {

// qRgb also sets the alpha byte to 255. Callers pass only the low 24 bits, with the palette
// marking masked off.
QRgb ToQRgb(TColor color) {
    return qRgb(RedOf(color), GreenOf(color), BlueOf(color));
}

// Right and Bottom lie just outside the rectangle, so equal edges already mean that it holds no
// pixel.
bool IsEmpty(const TRect& r) {
    return r.Right <= r.Left || r.Bottom <= r.Top;
}

// std::fill, 16 bytes a store: a store per pixel kept large fills busy.
template <class T> void FillSpan(T* p, std::size_t n, T value) {
    constexpr std::size_t perChunk = 16 / sizeof(T);
    std::array<T, perChunk> chunk;
    chunk.fill(value);
    for (; n >= perChunk; n -= perChunk, p += perChunk)
        std::memcpy(p, chunk.data(), sizeof chunk);
    // Fewer than a whole chunk is left here. Seven 32-bit pixels are written as one chunk of four,
    // a half chunk of two and one single store.
    if (n >= perChunk / 2) {
        std::memcpy(p, chunk.data(), sizeof chunk / 2);
        n -= perChunk / 2;
        p += perChunk / 2;
    }
    for (; n > 0; --n)
        *p++ = value;
}

// Pixels and index-plane entries of `count` palette entries. Eight at a time, the eight pixels built in
// registers and both planes stored together: the rows of a picture are long out of the cache when they
// are painted, and a store per pixel, or one plane after the other, waits on them far longer.
void PaletteRowSpan(std::uint32_t* row, std::uint16_t* irow, const std::uint8_t* in, std::size_t count,
                    const std::uint32_t* paletteRgb) {
    // Shared by both loops: the scalar loop goes on where the eight-wide loop stopped.
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    for (; k + 8 <= count; k += 8) {
        std::uint64_t e;
        // memcpy because `in + k` may have any alignment; on this little-endian path entry k
        // becomes the lowest byte of e.
        std::memcpy(&e, in + k, sizeof e);
        const __m128i entries = _mm_cvtsi64_si128(static_cast<long long>(e));
        // Interleaving with zero widens the eight bytes to 16 bits, then 1 is added because 0 in
        // the plane means a plain colour. Entry 255 becomes 256, which is why the plane cannot be
        // made of bytes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(irow + k),
                         _mm_add_epi16(_mm_unpacklo_epi8(entries, zero), one));
        // Eight pixels of one entry (the blocks of a rough picture, the bands of a fine one) need one
        // look-up.
        if (e == 0x0101010101010101u * (e & 0xFF)) {
            // The test above repeats the lowest byte eight times and compares: 0x07 gives
            // 0x0707070707070707, which equals e only when all eight entries are 7.
            const __m128i same = _mm_set1_epi32(static_cast<int>(paletteRgb[e & 0xFF]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k), same);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k + 4), same);
            continue;
        }
        const auto rgb = [&](int i) { return static_cast<int>(paletteRgb[(e >> (8 * i)) & 0xFF]); };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k), _mm_setr_epi32(rgb(0), rgb(1), rgb(2), rgb(3)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k + 4),
                         _mm_setr_epi32(rgb(4), rgb(5), rgb(6), rgb(7)));
    }
#endif
    // Paints the last zero to seven entries, or the whole span where SSE2 is not available. The
    // look-up is unchecked, so paletteRgb must cover every entry value passed in.
    for (; k < count; ++k) {
        row[k] = paletteRgb[in[k]];
        irow[k] = std::uint16_t(in[k] + 1);
    }
}

} // namespace

// A positive Size is in points at 96 dots per inch, rounded to whole pixels: 10 points give (960 +
// 36) / 72 = 13. A negative Size is a pixel height with its sign turned round; the smallest int
// has no positive counterpart and becomes 1. Size 0 takes the default of 11 pixels.
QFont ToQFont(const FontSpec& font) {
    QFont q;
    q.setFamily(QString::fromUtf8(font.Family.data(), qsizetype(font.Family.size())));
    int pixels = 11; // 8 points
    if (font.Size > 0)
        pixels = std::max(1, int((std::int64_t(font.Size) * 96 + 36) / 72));
    else if (font.Size < 0)
        pixels = font.Size == std::numeric_limits<int>::min() ? 1 : -font.Size;
    q.setPixelSize(std::min(pixels, 4096));
    q.setBold(font.Bold);
    q.setItalic(font.Italic);
    // Without smoothing, glyph pixels are either on or off, which suits TextOut: it paints one
    // exact colour and cannot blend.
    q.setStyleStrategy(QFont::NoAntialias);
    return q;
}

// image_ is initialised from owned_, so owned_ has to stay declared before it in the class. The
// image is null until Resize gives it a size.
ImageCanvas::ImageCanvas() : owned_(std::make_unique<QImage>()), image_(owned_.get()) {}

// The delegated constructor runs first because Resize already writes through image_.
ImageCanvas::ImageCanvas(int width, int height) : ImageCanvas() {
    Resize(width, height);
}

// Refers to the caller's image, which must outlive the canvas; owned_ stays null, and MakeWritable
// tells the two cases apart by that. An image of another format is replaced in place, since the
// painting code stores whole 32-bit pixels.
ImageCanvas::ImageCanvas(QImage& image) : image_(&image) {
    if (!image.isNull() && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
}

ImageCanvas::~ImageCanvas() = default;

// Refreshes the cached pointer and sizes without detaching: constBits leaves shared pixels shared,
// where bits() would copy them. So bits_ may point into memory that another QImage uses too, and
// only MakeWritable entitles a method to write there.
void ImageCanvas::Reread() const {
    const QImage& image = *image_;
    if (image.isNull() || image.depth() != 32) {
        // With a size of 0 x 0 the bounds tests of the other methods fail, so the null pointer is
        // not followed.
        bits_ = nullptr;
        width_ = height_ = 0;
        stride_ = 0;
        return;
    }
    bits_ = reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(image.constBits()));
    width_ = image.width();
    height_ = image.height();
    // Counted in pixels, not bytes, because bits_ is a pointer to 32-bit values.
    stride_ = image.bytesPerLine() / 4;
}

// Returns false when there are no pixels to paint on. Otherwise bits_, width_, height_ and stride_
// are current and the pixels belong to this image alone.
bool ImageCanvas::MakeWritable() {
    // The owner of a referred image may have put one of another format there.
    if (!image_->isNull() && image_->format() != QImage::Format_RGB32)
        *image_ = image_->convertToFormat(QImage::Format_RGB32);
    Reread();
    if (!bits_)
        return false;
    // Someone holds a shallow copy: give it its own pixels before this canvas writes.
    if (!image_->isDetached()) {
        // Called only for its side effect: the non-const bits() makes the deep copy. The pixels
        // then lie at a new address, so the pointer must be read again.
        image_->bits();
        Reread();
    }
    // Only an image of the canvas's own is remembered as exclusive. The owner of a referred image
    // can copy or replace it between two paint calls without this canvas noticing.
    exclusive_ = owned_ != nullptr;
    return true;
}

// Builds the list of offsets that a wide pen stamps at each pixel of a line. An empty list stands
// for the one-pixel pen, and Line and Polyline choose their path by it.
void ImageCanvas::SetPenWidth(int width) {
    penWidth_ = std::clamp(width, 1, 1000);
    penDisc_.clear();
    if (penWidth_ == 1)
        return;
    // A round pen of diameter penWidth_ centred on the line pixel.
    const double r = penWidth_ / 2.0;
    // An even width has no middle pixel, so its disc is centred half a pixel further on. Width 3
    // spans -1..1 around 0; width 4 spans -1..2 around 0.5, and its four corners (1.5² + 1.5² =
    // 4.5 > 4) drop out, leaving 12 pixels.
    const int lo = -(penWidth_ - 1) / 2;
    const int hi = penWidth_ / 2;
    const double centre = (penWidth_ % 2 == 0) ? 0.5 : 0.0;
    for (int j = lo; j <= hi; ++j)
        for (int i = lo; i <= hi; ++i) {
            const double u = i - centre, v = j - centre;
            if (u * u + v * v <= r * r + 1e-9)
                penDisc_.push_back({i, j});
        }
}

// Only marks the QFont as outdated; QtFont builds it at the next use, so setting an equal font
// again costs nothing.
void ImageCanvas::SetFont(const FontSpec& font) {
    if (!(font == font_))
        fontValid_ = false;
    font_ = font;
}

const QFont& ImageCanvas::QtFont() {
    if (!fontValid_) {
        qfont_ = ToQFont(font_);
        fontValid_ = true;
    }
    return qfont_;
}

// Looks a palette colour up in the palette as it is now and keeps its index, raised by 1, for
// later recolouring: index 0 is stored as 1, which leaves 0 free for plain colours.
inline ImageCanvas::Ink ImageCanvas::Resolve(TColor color) {
    if (IsPaletteIndexColor(color)) {
        const int index = PaletteIndexOf(color);
        return {ToQRgb(LogicalPalette()[std::size_t(index)] & 0xFFFFFF), std::uint16_t(index + 1)};
    }
    return {ToQRgb(color & 0xFFFFFF), 0};
}

// A new plane starts as zeros, so whatever was painted before counts as plain. Since assign may
// move the data, pointers into the plane must be taken after this call.
void ImageCanvas::EnsureIndexPlane() {
    const std::size_t size = std::size_t(width_) * std::size_t(height_);
    if (indexes_.size() != size)
        indexes_.assign(size, 0);
}

// Both need Writable() first.
inline void ImageCanvas::PlotUnchecked(int x, int y, Ink ink) {
    bits_[std::ptrdiff_t(y) * stride_ + x] = ink.rgb;
    // Once the plane exists, a plain colour must write its 0 as well; a stale entry would make
    // RecolourFromPalette paint over the plain pixel.
    if (ink.index != 0 || !indexes_.empty()) {
        EnsureIndexPlane();
        indexes_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = ink.index;
    }
}

void ImageCanvas::Plot(int x, int y, Ink ink) {
    // A negative coordinate turns into a huge unsigned value, so one comparison per axis checks
    // both ends of the range.
    if (unsigned(x) < unsigned(width_) && unsigned(y) < unsigned(height_))
        PlotUnchecked(x, y, ink);
}

// Takes 64-bit edges because callers add 1 to, or a pen's reach to, coordinates that may already
// be at the limit of int. The rectangle is held to the picture before it is merged.
void ImageCanvas::Touch(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    Refresh();
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, width_);
    bottom = std::min<std::int64_t>(bottom, height_);
    if (right <= left || bottom <= top)
        return;
    // An empty rectangle is replaced rather than merged: its zero edges would otherwise stretch
    // the union to the corner at (0, 0).
    if (IsEmpty(touched_)) {
        touched_ = {int(left), int(top), int(right), int(bottom)};
        return;
    }
    touched_.Left = std::min(touched_.Left, int(left));
    touched_.Top = std::min(touched_.Top, int(top));
    touched_.Right = std::max(touched_.Right, int(right));
    touched_.Bottom = std::max(touched_.Bottom, int(bottom));
}

// Hands over the area painted since the previous call and starts a new one, so a second call with
// no painting in between returns an empty rectangle.
TRect ImageCanvas::TakeTouched() {
    const TRect r = touched_;
    touched_ = {};
    return r;
}

// Right and bottom are exclusive. Writable() has to come before the clipping, which relies on the
// current width_ and height_.
void ImageCanvas::FillArea(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                           Ink ink) {
    if (!Writable())
        return;
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, width_);
    bottom = std::min<std::int64_t>(bottom, height_);
    if (right <= left || bottom <= top)
        return;
    // The rule of PlotUnchecked, decided once for the whole area instead of at each pixel.
    const bool withIndexes = ink.index != 0 || !indexes_.empty();
    if (withIndexes)
        EnsureIndexPlane();
    // Rows of the index plane are packed at width_ entries, while rows of pixels are stride_
    // apart, so the two offsets are computed separately.
    const std::size_t w = std::size_t(width_);
    for (std::int64_t y = top; y < bottom; ++y) {
        std::uint32_t* row = bits_ + y * stride_;
        FillSpan(row + left, std::size_t(right - left), ink.rgb);
        if (withIndexes)
            FillSpan(indexes_.data() + std::size_t(y) * w + std::size_t(left), std::size_t(right - left),
                     ink.index);
    }
    Touch(left, top, right, bottom);
}

void ImageCanvas::Line(TPoint from, TPoint to) {
    if (!Writable())
        return;
    const Ink ink = Resolve(penColor_);
    if (penDisc_.empty()) {
        // PlotUnchecked has no bounds test of its own; it relies on the walk staying within the
        // width and height passed here. The false leaves out the end pixel, so joined lines do not
        // paint their joint twice.
        ForEachLinePixel(from.X, from.Y, to.X, to.Y, width_, height_, false,
                         [&](int x, int y) { PlotUnchecked(x, y, ink); });
        Touch(std::min(from.X, to.X), std::min(from.Y, to.Y), std::int64_t(std::max(from.X, to.X)) + 1,
              std::int64_t(std::max(from.Y, to.Y)) + 1);
        return;
    }
    // A wide pen is a geometric pen: it covers the whole line, both ends included. The walk runs over
    // the picture grown by the pen's reach so that a line just outside still paints its visible edge.
    const int reach = penWidth_ / 2 + 1;
    // Adding the reach moves the line into the coordinates of the grown picture, and the plot
    // below takes it off again. With a pen of width 4 the reach is 3: a line at y = -2 is walked
    // at y = 1 and still paints the part of its disc that falls on row 0. The clamp keeps the sums
    // within int.
    ForEachLinePixel(int(std::clamp<std::int64_t>(std::int64_t(from.X) + reach, INT32_MIN, INT32_MAX)),
                     int(std::clamp<std::int64_t>(std::int64_t(from.Y) + reach, INT32_MIN, INT32_MAX)),
                     int(std::clamp<std::int64_t>(std::int64_t(to.X) + reach, INT32_MIN, INT32_MAX)),
                     int(std::clamp<std::int64_t>(std::int64_t(to.Y) + reach, INT32_MIN, INT32_MAX)),
                     width_ + 2 * reach, height_ + 2 * reach, true, [&](int x, int y) {
                         // Plot and not PlotUnchecked, because parts of the disc may fall outside
                         // the picture.
                         for (const TPoint& d : penDisc_)
                             Plot(x - reach + d.X, y - reach + d.Y, ink);
                     });
    Touch(std::int64_t(std::min(from.X, to.X)) - reach, std::int64_t(std::min(from.Y, to.Y)) - reach,
          std::int64_t(std::max(from.X, to.X)) + reach + 1, std::int64_t(std::max(from.Y, to.Y)) + reach + 1);
}

// The pen position moves even when nothing could be painted, so a following LineTo starts from the
// right place.
void ImageCanvas::LineTo(int x, int y) {
    Line(penPos_, {x, y});
    penPos_ = {x, y};
}

void ImageCanvas::Polyline(std::span<const TPoint> points) {
    if (points.size() < 2)
        return;
    if (!penDisc_.empty()) {
        for (std::size_t i = 1; i < points.size(); ++i)
            Line(points[i - 1], points[i]);
        return;
    }
    // The lines of a thin pen one after another, as Line paints them, with the colour resolved, the
    // picture made writable and the touched rectangle grown once for the whole run. The rectangle is the
    // union of what each line would touch: its box held to the picture, left out when that is empty.
    if (!Writable())
        return;
    const Ink ink = Resolve(penColor_);
    // Mostly every point lies in the picture: the union is then the box of the points.
    bool inside = true;
    // Gathers the box of the points and whether all of them are in the picture, in one pass before
    // any painting.
    int minX = points[0].X, minY = points[0].Y, maxX = minX, maxY = minY;
    for (const TPoint& p : points) {
        inside = inside && unsigned(p.X) < unsigned(width_) && unsigned(p.Y) < unsigned(height_);
        minX = std::min(minX, p.X);
        minY = std::min(minY, p.Y);
        maxX = std::max(maxX, p.X);
        maxY = std::max(maxY, p.Y);
    }
    // Starts inside out, so the first visible line sets all four edges; if there is none, left
    // stays beyond right and nothing is reported as touched.
    std::int64_t left = width_, top = height_, right = 0, bottom = 0;
    // Generic in plot, so the choice between the two ways of storing a pixel is made once per run
    // and not at each pixel.
    const auto walk = [&](auto plot) {
        for (std::size_t i = 1; i < points.size(); ++i) {
            const TPoint from = points[i - 1], to = points[i];
            // Computed in 64 bits, since the difference of two int coordinates can exceed int.
            const std::int64_t dx = std::int64_t(to.X) - from.X, dy = std::int64_t(to.Y) - from.Y;
            // A line to a neighbouring pixel lights its start alone.
            if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
                // A line of no length paints nothing, because its only pixel is also its left-out
                // end.
                if ((dx | dy) != 0 &&
                    (inside || (unsigned(from.X) < unsigned(width_) && unsigned(from.Y) < unsigned(height_))))
                    plot(from.X, from.Y);
            } else {
                ForEachLinePixel(from.X, from.Y, to.X, to.Y, width_, height_, false, plot);
            }
            if (inside)
                continue;
            const std::int64_t l = std::max<std::int64_t>(std::min(from.X, to.X), 0);
            const std::int64_t t = std::max<std::int64_t>(std::min(from.Y, to.Y), 0);
            // One past the last column, held to the picture: in a picture 100 wide, a line from x
            // = 90 to x = 120 gives min(121, 100) = 100.
            const std::int64_t r = std::min<std::int64_t>(std::int64_t(std::max(from.X, to.X)) + 1, width_);
            const std::int64_t b = std::min<std::int64_t>(std::int64_t(std::max(from.Y, to.Y)) + 1, height_);
            if (l < r && t < b) {
                left = std::min(left, l);
                top = std::min(top, t);
                right = std::max(right, r);
                bottom = std::max(bottom, b);
            }
        }
    };
    // A plain colour on a picture without palette indexes leaves the index plane alone.
    if (ink.index == 0 && indexes_.empty())
        walk([&](int x, int y) { bits_[std::ptrdiff_t(y) * stride_ + x] = ink.rgb; });
    else
        walk([&](int x, int y) { PlotUnchecked(x, y, ink); });
    if (inside)
        Touch(minX, minY, std::int64_t(maxX) + 1, std::int64_t(maxY) + 1);
    else if (left < right && top < bottom)
        Touch(left, top, right, bottom);
}

void ImageCanvas::SetPixel(int x, int y, TColor color) {
    if (Writable() && unsigned(x) < unsigned(width_) && unsigned(y) < unsigned(height_)) {
        PlotUnchecked(x, y, Resolve(color));
        // Points mostly land inside what was touched already.
        if (x < touched_.Left || x >= touched_.Right || y < touched_.Top || y >= touched_.Bottom)
            Touch(x, y, std::int64_t(x) + 1, std::int64_t(y) + 1);
    }
}

void ImageCanvas::SetPixels(std::span<const TPoint> points, TColor color) {
    if (points.empty() || !Writable())
        return;
    const Ink ink = Resolve(color);
    // As SetPixel: points mostly land inside what was touched already, and the rare one outside grows it.
    const auto paint = [&](auto plot) {
        // A copy of the touched rectangle to test against; it must be taken again after Touch, or
        // later points in the newly added area would call Touch needlessly.
        TRect box = touched_;
        for (const TPoint& p : points) {
            if (unsigned(p.X) < unsigned(width_) && unsigned(p.Y) < unsigned(height_)) {
                plot(p);
                if (p.X < box.Left || p.X >= box.Right || p.Y < box.Top || p.Y >= box.Bottom) [[unlikely]] {
                    Touch(p.X, p.Y, std::int64_t(p.X) + 1, std::int64_t(p.Y) + 1);
                    box = touched_;
                }
            }
        }
    };
    // A plain colour on a picture without palette indexes leaves the index plane alone.
    if (ink.index == 0 && indexes_.empty())
        paint([&](TPoint p) { bits_[std::ptrdiff_t(p.Y) * stride_ + p.X] = ink.rgb; });
    else
        paint([&](TPoint p) { PlotUnchecked(p.X, p.Y, ink); });
}

// Cuts a row of `size` pixels starting at column x down to its visible part. With x = -3, size 10
// and a picture 5 wide, first is 3 and last is min(10, 5 + 3) = 8, so five pixels starting at
// column 0 remain. On false, part is left unset.
bool ImageCanvas::RowInside(int x, int y, std::size_t size, RowPart& part) {
    if (size == 0 || !Writable() || unsigned(y) >= unsigned(height_))
        return false;
    // Pixels [first, last) of the row, on columns x + first ...
    const std::int64_t first = std::max<std::int64_t>(0, -std::int64_t(x));
    const std::int64_t last = std::min<std::int64_t>(std::int64_t(size), std::int64_t(width_) - x);
    if (last <= first)
        return false;
    part = {std::size_t(first), x + first, std::size_t(last - first)};
    return true;
}

void ImageCanvas::SetPixelRow(int x, int y, std::span<const TColor> colors) {
    RowPart part;
    if (!RowInside(x, y, colors.size(), part))
        return;
    const std::int64_t column = part.Column;
    const std::size_t count = part.Count;
    const TColor* in = colors.data() + part.First;
    std::uint32_t* row = bits_ + std::ptrdiff_t(y) * stride_ + column;
    const std::uint32_t* paletteRgb = PaletteRgb();
    const auto inkOf = [&](std::size_t k) -> Ink {
        const TColor color = in[k];
        if (IsPaletteIndexColor(color)) {
            const int index = PaletteIndexOf(color);
            return {paletteRgb[index], std::uint16_t(index + 1)};
        }
        return {ToQRgb(color & 0xFFFFFF), 0};
    };
    // Carries over from the first loop to the second. The palette pixel that ends the first loop
    // has not been written yet, so the second begins with that same pixel.
    std::size_t k = 0;
    if (indexes_.empty()) {
        // Plain colours need no index plane; the first palette colour makes one (all plain so far).
        for (; k < count; ++k) {
            const Ink i = inkOf(k);
            if (i.index != 0)
                break;
            row[k] = i.rgb;
        }
    }
    if (k < count) {
        // The fresh plane is all zeros, which is already right for the plain pixels written by the
        // first loop.
        EnsureIndexPlane();
        std::uint16_t* irow = indexes_.data() + std::size_t(y) * std::size_t(width_) + std::size_t(column);
        for (; k < count; ++k) {
            const Ink i = inkOf(k);
            row[k] = i.rgb;
            irow[k] = i.index;
        }
    }
    Touch(column, y, column + std::int64_t(count), std::int64_t(y) + 1);
}

void ImageCanvas::SetPaletteRow(int x, int y, std::span<const std::uint8_t> entries) {
    RowPart part;
    if (!RowInside(x, y, entries.size(), part))
        return;
    const std::int64_t column = part.Column;
    const std::size_t count = part.Count;
    const std::uint8_t* in = entries.data() + part.First;
    const std::uint32_t* paletteRgb = PaletteRgb();
    // Each entry here is a palette colour, so the plane is needed in any case; it must exist
    // before irow is computed.
    EnsureIndexPlane();
    std::uint32_t* row = bits_ + std::ptrdiff_t(y) * stride_ + column;
    std::uint16_t* irow = indexes_.data() + std::size_t(y) * std::size_t(width_) + std::size_t(column);
    PaletteRowSpan(row, irow, in, count, paletteRgb);
    Touch(column, y, column + std::int64_t(count), std::int64_t(y) + 1);
}

// Keeps the palette converted to Qt's pixel values and compares it with the current one at each
// call, so a changed palette is noticed without a notification. The pointer holds only until a
// later call rebuilds the table.
const std::uint32_t* ImageCanvas::PaletteRgb() {
    const PaletteTable& palette = LogicalPalette();
    if (paletteRgb_.empty() || palette != paletteSeen_) {
        paletteSeen_ = palette;
        paletteRgb_.resize(palette.size());
        for (std::size_t i = 0; i < palette.size(); ++i)
            paletteRgb_[i] = ToQRgb(palette[i] & 0xFFFFFF);
    }
    return paletteRgb_.data();
}

// Gives black outside the picture and the plain colour inside, also for a pixel painted with a
// palette colour; PaletteIndexAt tells its index.
TColor ImageCanvas::GetPixel(int x, int y) const {
    Refresh();
    if (unsigned(x) >= unsigned(width_) || unsigned(y) >= unsigned(height_))
        return clBlack;
    const QRgb p = bits_[std::ptrdiff_t(y) * stride_ + x];
    return RGBColor(qRed(p), qGreen(p), qBlue(p));
}

void ImageCanvas::FillRect(const TRect& rect) {
    FillArea(rect.Left, rect.Top, rect.Right, rect.Bottom, Resolve(brushColor_));
}

// Draws with the brush colour, not the pen, as four strips one pixel thick inside the rectangle.
// As Right and Bottom are exclusive, a rectangle from 0 to 10 gets its lines at 0 and 9.
void ImageCanvas::FrameRect(const TRect& r) {
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    const Ink ink = Resolve(brushColor_);
    const std::int64_t right = r.Right, bottom = r.Bottom;
    FillArea(r.Left, r.Top, right, std::int64_t(r.Top) + 1, ink);
    FillArea(r.Left, bottom - 1, right, bottom, ink);
    FillArea(r.Left, r.Top, std::int64_t(r.Left) + 1, bottom, ink);
    FillArea(right - 1, r.Top, right, bottom, ink);
}

// The point (x, y) is the top left corner of the text box, not the baseline, which lies
// metrics.ascent() lower. Unless the text is transparent, the box is first filled with the brush
// colour.
void ImageCanvas::TextOut(int x, int y, const std::string& text) {
    const QFont& font = QtFont();
    const QFontMetrics metrics(font);
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const int width = metrics.horizontalAdvance(s);
    const int height = metrics.height();
    if (!transparentText_)
        FillArea(x, y, std::int64_t(x) + width, std::int64_t(y) + height, Resolve(brushColor_));
    if (s.isEmpty() || !Writable())
        return;

    // The glyphs are rendered into a mask over the visible part of their box (italics and some glyphs
    // reach beyond the advance); every covered mask pixel gets exactly the font colour.
    const QRect glyphs =
        metrics.boundingRect(s).translated(0, metrics.ascent()).united(QRect(0, 0, width, height));
    const std::int64_t left = std::max<std::int64_t>(0, std::int64_t(x) + glyphs.left());
    const std::int64_t top = std::max<std::int64_t>(0, std::int64_t(y) + glyphs.top());
    // QRect::right() is the last column inside the rectangle, hence the + 1 for an exclusive edge;
    // the same holds for bottom().
    const std::int64_t right = std::min<std::int64_t>(width_, std::int64_t(x) + glyphs.right() + 1);
    const std::int64_t bottom = std::min<std::int64_t>(height_, std::int64_t(y) + glyphs.bottom() + 1);
    if (right <= left || bottom <= top)
        return;
    QImage mask(int(right - left), int(bottom - top), QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull())
        return;
    mask.fill(Qt::transparent);
    {
        // The painter lives in a block of its own so that it has finished with the mask before the
        // pixels are read.
        QPainter painter(&mask);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // drawText takes the baseline's start, here relative to the mask's corner: text at x = -5
        // has its mask begin at column 0 and is drawn at -5, so its cut-off part stays outside.
        painter.drawText(
            QPointF(double(std::int64_t(x) - left), double(std::int64_t(y) - top + metrics.ascent())), s);
    }
    const Ink ink = Resolve(font_.Color);
    for (int j = 0; j < mask.height(); ++j) {
        const QRgb* row = reinterpret_cast<const QRgb*>(mask.constScanLine(j));
        for (int i = 0; i < mask.width(); ++i)
            if (qAlpha(row[i]) >= 128)
                PlotUnchecked(int(left) + i, int(top) + j, ink);
    }
    Touch(left, top, right, bottom);
}

int ImageCanvas::TextWidth(const std::string& text) {
    return QFontMetrics(QtFont()).horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

// The height is that of a line in the current font, whatever the text says.
int ImageCanvas::TextHeight(const std::string&) {
    return QFontMetrics(QtFont()).height();
}

// Discards the old picture and starts a white one without palette indexes. A size of zero or less,
// or a failed allocation, leaves a null image and returns false. The exclusive mark goes first,
// because the cached pointer belongs to the image being replaced.
bool ImageCanvas::Resize(int width, int height) {
    exclusive_ = false;
    indexes_.clear();
    touched_ = {};
    if (width <= 0 || height <= 0) {
        *image_ = QImage();
        return false;
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        *image_ = QImage();
        return false;
    }
    image.fill(qRgb(255, 255, 255));
    *image_ = std::move(image);
    Touch(0, 0, width, height);
    return true;
}

// Takes over the picture and its palette indexes, and marks the whole picture as touched. Pen,
// brush and font stay as they are.
void ImageCanvas::CopyFrom(const ImageCanvas& source) {
    if (&source == this)
        return;
    *image_ = *source.image_; // shared until the next paint detaches it
    // Both canvases now share the same pixels, so the source must lose its mark too; otherwise its
    // next paint would show up in this copy.
    exclusive_ = source.exclusive_ = false;
    const std::size_t size = std::size_t(Width()) * std::size_t(Height());
    if (source.indexes_.size() == size)
        indexes_ = source.indexes_;
    else
        indexes_.clear();
    touched_ = {};
    Touch(0, 0, Width(), Height());
}

// Repaints the pixels that came from the palette with its present colours and leaves plain ones
// alone. Returns false when no index plane fits the picture or it cannot be written.
bool ImageCanvas::RecolourFromPalette() {
    Refresh();
    const std::size_t size = std::size_t(width_) * std::size_t(height_);
    if (indexes_.empty() || indexes_.size() != size || !Writable())
        return false;
    // One slot more than the 256 entries, to be indexed by the stored value directly: value v
    // finds palette[v - 1]. Slot 0 is not read, since the loop skips plain pixels.
    std::array<QRgb, 257> colours{};
    const PaletteTable& palette = LogicalPalette();
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i + 1] = ToQRgb(palette[i] & 0xFFFFFF);
    for (int y = 0; y < height_; ++y) {
        std::uint32_t* row = bits_ + std::ptrdiff_t(y) * stride_;
        const std::uint16_t* index = indexes_.data() + std::size_t(y) * std::size_t(width_);
        for (int x = 0; x < width_; ++x)
            if (const std::uint16_t v = index[x])
                row[x] = colours[v];
    }
    Touch(0, 0, width_, height_);
    return true;
}

int ImageCanvas::PaletteIndexAt(int x, int y) const {
    Refresh();
    if (unsigned(x) >= unsigned(width_) || unsigned(y) >= unsigned(height_))
        return -1;
    if (indexes_.size() != std::size_t(width_) * std::size_t(height_))
        return -1;
    const std::size_t at = std::size_t(y) * std::size_t(width_) + std::size_t(x);
    // A stored 8 gives index 7, and the 0 of a plain pixel gives -1, the same answer as outside
    // the picture or without a plane.
    return int(indexes_[at]) - 1;
}

} // namespace tv
