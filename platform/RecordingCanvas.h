// A canvas that writes down every call, for tests of what the painting code does.
#pragma once

#include "platform/Canvas.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tv {

// Each painting or state call becomes one line of Lines():
//   "pen C", "penwidth W", "brush C", "font Family,Size,C[,bold][,italic]", "transparent 0|1",
//   "moveto X,Y", "lineto X,Y", "polyline X1,Y1 X2,Y2 ...", "pixel X,Y C", "fill L,T,R,B C", "frame L,T,R,B
//   C", "text X,Y the text"
// where C is a colour in decimal, or "pal" and the entry for a palette-index colour ("pal5"); fill and frame
// name the brush colour. Text metrics are fixed so that layouts are the same on every machine:
// CharWidth pixels per character (UTF-8 code point) and LineHeight pixels per line.
// When built over a target canvas, every call is also passed on to it (metrics stay the fixed ones).
class RecordingCanvas : public Canvas {
public:
    static constexpr int CharWidth = 6;
    static constexpr int LineHeight = 13;

    explicit RecordingCanvas(int width = 640, int height = 480);
    explicit RecordingCanvas(Canvas& target);

    const std::vector<std::string>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }
    // The lines whose first word is `verb` ("pixel", "polyline", ...), and their number.
    std::vector<std::string> LinesOf(std::string_view verb) const;
    std::size_t Count(std::string_view verb) const;
    static std::string ColorText(TColor color);

    int Width() const override;
    int Height() const override;

    void SetPenColor(TColor color) override;
    TColor PenColor() const override { return penColor_; }
    void SetPenWidth(int width) override;
    int PenWidth() const override { return penWidth_; }
    void SetBrushColor(TColor color) override;
    TColor BrushColor() const override { return brushColor_; }
    void SetFont(const FontSpec& font) override;
    const FontSpec& Font() const override { return font_; }
    void SetTransparentText(bool transparent) override;
    bool TransparentText() const override { return transparentText_; }

    void MoveTo(int x, int y) override;
    TPoint PenPos() const override { return penPos_; }
    void LineTo(int x, int y) override;
    void Polyline(std::span<const TPoint> points) override;
    void SetPixel(int x, int y, TColor color) override;
    // The target's pixel; without a target the colour last given to SetPixel there (white if none,
    // black outside): lines, fills and texts are not rasterised.
    TColor GetPixel(int x, int y) const override;
    void FillRect(const TRect& rect) override;
    void FrameRect(const TRect& rect) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    int TextHeight(const std::string& text) override;

private:
    void Record(std::string line) { lines_.push_back(std::move(line)); }

    Canvas* target_ = nullptr;
    int width_;
    int height_;
    std::vector<std::string> lines_;
    std::map<std::pair<int, int>, TColor> pixels_;
    TColor penColor_ = clBlack;
    int penWidth_ = 1;
    TColor brushColor_ = clWhite;
    FontSpec font_;
    bool transparentText_ = false;
    TPoint penPos_;
};

} // namespace tv
