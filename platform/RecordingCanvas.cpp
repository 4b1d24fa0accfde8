/*
 * Turns each drawing call into a line of text that starts with a verb, and passes the call on when
 * it wraps another canvas. Setters and pen moves also update the canvas's own copy of the state,
 * which later lines such as fills draw on. Without a target, SetPixel fills a sparse map that
 * GetPixel reads; lines, fills and text leave no pixels there. LinesOf and Count search the log by
 * verb.
 */
#include "platform/RecordingCanvas.h"

#include <algorithm>

namespace tv {

namespace {

std::string PointText(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}

std::string RectText(const TRect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

std::string_view FirstWord(std::string_view line) {
    // Without a blank, find returns npos and the whole line is the verb, as for a polyline with no
    // points.
    return line.substr(0, line.find(' '));
}

} // namespace

RecordingCanvas::RecordingCanvas(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)) {}

// Starts from the target's current state, so the copies agree with it before any setter is called.
// The target is held by pointer and must outlive this canvas.
RecordingCanvas::RecordingCanvas(Canvas& target)
    : target_(&target), width_(target.Width()), height_(target.Height()), penColor_(target.PenColor()),
      penWidth_(target.PenWidth()), brushColor_(target.BrushColor()), font_(target.Font()),
      transparentText_(target.TransparentText()), penPos_(target.PenPos()) {}

// A palette colour is logged by its index, such as pal5, which keeps it distinct from a plain
// colour number.
std::string RecordingCanvas::ColorText(TColor color) {
    if (IsPaletteIndexColor(color))
        return "pal" + std::to_string(PaletteIndexOf(color));
    return std::to_string(color);
}

// The whole first word must match: "pen" does not find "penwidth 2".
std::vector<std::string> RecordingCanvas::LinesOf(std::string_view verb) const {
    std::vector<std::string> result;
    for (const std::string& line : lines_)
        if (FirstWord(line) == verb)
            result.push_back(line);
    return result;
}

std::size_t RecordingCanvas::Count(std::string_view verb) const {
    return std::size_t(std::count_if(lines_.begin(), lines_.end(),
                                     [verb](const std::string& l) { return FirstWord(l) == verb; }));
}

int RecordingCanvas::Width() const {
    // Asked of the target at each call, so a change of its size shows here.
    return target_ ? target_->Width() : width_;
}
int RecordingCanvas::Height() const {
    return target_ ? target_->Height() : height_;
}

void RecordingCanvas::SetPenColor(TColor color) {
    penColor_ = color;
    Record("pen " + ColorText(color));
    if (target_)
        target_->SetPenColor(color);
}

void RecordingCanvas::SetPenWidth(int width) {
    penWidth_ = width;
    Record("penwidth " + std::to_string(width));
    if (target_)
        target_->SetPenWidth(width);
}

void RecordingCanvas::SetBrushColor(TColor color) {
    brushColor_ = color;
    Record("brush " + ColorText(color));
    if (target_)
        target_->SetBrushColor(color);
}

void RecordingCanvas::SetFont(const FontSpec& font) {
    font_ = font;
    // Gives, for instance, "font Sans,10,0,bold,italic"; the style words appear only when set.
    std::string line = "font " + font.Family + "," + std::to_string(font.Size) + "," + ColorText(font.Color);
    if (font.Bold)
        line += ",bold";
    if (font.Italic)
        line += ",italic";
    Record(std::move(line));
    if (target_)
        target_->SetFont(font);
}

void RecordingCanvas::SetTransparentText(bool transparent) {
    transparentText_ = transparent;
    Record(transparent ? "transparent 1" : "transparent 0");
    if (target_)
        target_->SetTransparentText(transparent);
}

void RecordingCanvas::MoveTo(int x, int y) {
    penPos_ = {x, y};
    Record("moveto " + PointText(x, y));
    if (target_)
        target_->MoveTo(x, y);
}

void RecordingCanvas::LineTo(int x, int y) {
    penPos_ = {x, y};
    Record("lineto " + PointText(x, y));
    if (target_)
        target_->LineTo(x, y);
}

// Leaves penPos_ as it was, unlike LineTo. Two points give "polyline 0,0 10,5".
void RecordingCanvas::Polyline(std::span<const TPoint> points) {
    std::string line = "polyline";
    for (const TPoint& p : points)
        line += " " + PointText(p.X, p.Y);
    Record(std::move(line));
    if (target_)
        target_->Polyline(points);
}

void RecordingCanvas::SetPixel(int x, int y, TColor color) {
    // Logged even when the point lies outside; only the map is limited to the canvas area.
    Record("pixel " + PointText(x, y) + " " + ColorText(color));
    if (target_)
        target_->SetPixel(x, y, color);
    else if (x >= 0 && y >= 0 && x < width_ && y < height_)
        pixels_[{x, y}] = color;
}

// Without a target, a point outside reads black and one inside that was never set reads white.
TColor RecordingCanvas::GetPixel(int x, int y) const {
    if (target_)
        return target_->GetPixel(x, y);
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return clBlack;
    const auto it = pixels_.find({x, y});
    if (it == pixels_.end())
        return clWhite;
    // A palette index is resolved at reading, through the palette of that moment; other colours
    // lose their top byte, so 0x020000FF reads as 0x0000FF.
    return IsPaletteIndexColor(it->second) ? LogicalPalette()[std::size_t(PaletteIndexOf(it->second))]
                                           : (it->second & 0xFFFFFF);
}

void RecordingCanvas::FillRect(const TRect& rect) {
    // The brush colour is written into the line, so it can be checked without looking back for the
    // last "brush" line.
    Record("fill " + RectText(rect) + " " + ColorText(brushColor_));
    if (target_)
        target_->FillRect(rect);
}

void RecordingCanvas::FrameRect(const TRect& rect) {
    Record("frame " + RectText(rect) + " " + ColorText(brushColor_));
    if (target_)
        target_->FrameRect(rect);
}

void RecordingCanvas::TextOut(int x, int y, const std::string& text) {
    // The text goes last, so blanks in it need no quoting.
    Record("text " + PointText(x, y) + " " + text);
    if (target_)
        target_->TextOut(x, y, text);
}

// The width ignores the font and the target, so it is the same on every machine. "né" is three
// bytes but two code points, hence 2 × CharWidth.
int RecordingCanvas::TextWidth(const std::string& text) {
    // Code points: every byte that does not continue a UTF-8 sequence.
    const auto chars = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
    return int(chars) * CharWidth;
}

int RecordingCanvas::TextHeight(const std::string&) {
    return LineHeight;
}

} // namespace tv
