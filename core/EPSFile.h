// Encapsulated PostScript output of a picture. Callers draw in picture pixels (y downwards); the file
// holds points (y upwards) and short commands defined by a small prolog dictionary.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "platform/Canvas.h"

namespace tv {

class TEPSFile {
public:
    static constexpr std::size_t MaxLineLength = 254;
    static constexpr int NewPathInterval = 200; // every 200th command starts a new path
    static constexpr int DefaultPixelsPerInch = 96;

    // Creates the file and writes header and prolog. pixelsPerInch 0 takes the screen's logical
    // resolution (96 without a GUI application); tests pass their own. Raises a file error when the file
    // cannot be created.
    TEPSFile(const std::string& fileName, int pixelWidth, int pixelHeight, int pixelsPerInch = 0);
    // Completes the file like Close, errors swallowed. When an exception is passing through, the
    // unfinished file is dropped instead and the target stays as it was (the file is written through a
    // temporary file that replaces the target only when complete).
    ~TEPSFile();
    TEPSFile(const TEPSFile&) = delete;
    TEPSFile& operator=(const TEPSFile&) = delete;

    // Writes the trailer and closes the file; raises a file error when that fails.
    void Close();

    void SetColor(TColor color);
    void SetLineWidth(float width);
    void SetLineCap(std::uint8_t cap); // 0 butt, 1 round, 2 square
    void FillBackground(TColor color);
    void SetFont(const std::string& name, float size);

    // Points, y upwards.
    void DotPt(float x, float y);
    void LinePt(float x1, float y1, float x2, float y2);
    void TextOutPt(const std::string& text, float x, float y);

    // Picture pixels, y downwards; y of TextOut is the baseline.
    void Dot(float x, float y);
    void Line(float x1, float y1, float x2, float y2);
    void TextOut(const std::string& text, float x, float y);

    // Appends one command to the body.
    void Emit(const std::string& command);

    float Width = 0; // points
    float Height = 0;
    float PixelWidth = 0;
    float PixelHeight = 0;
    std::string PendingLine;
    std::string Title; // file name without its folder
    std::int32_t CommandCount = 0;
    bool Opened = false;
    TColor LastColor = clBlack;
    std::int32_t PixelsPerInchX = DefaultPixelsPerInch;
    std::int32_t PixelsPerInchY = DefaultPixelsPerInch;
    float PointsPerPixelX = 0.75f;
    float PointsPerPixelY = 0.75f;

private:
    class Output;

    void WriteHeader(const std::string& fileName);
    void WriteLine(const std::string& line);

    std::unique_ptr<Output> out_;
    int uncaughtAtStart_ = 0;
};

// "Tue Mar 05 09:07:03 2002": English names whatever the locale.
std::string EPSCreationDate(const std::tm& time);

// The text inside a PostScript string literal: '\', '(' and ')' get a backslash.
std::string EPSEscapeText(const std::string& text);

} // namespace tv
