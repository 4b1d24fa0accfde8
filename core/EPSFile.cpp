/*
 * Turns drawing calls into an Encapsulated PostScript file. The constructor derives the
 * points-per-pixel scale, opens the output and writes header and prolog. Pixel calls scale to
 * points, flip y and go on to their Pt counterparts, which build commands from the prolog's short
 * names. Emit packs these into PendingLine and passes filled lines through WriteLine to Output.
 * Close flushes PendingLine and adds the trailer, so it must follow the last drawing call.
 */
#include "core/EPSFile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <exception>
#include <vector>

#include "platform/Errors.h"
#include "platform/NumText.h"
#include "platform/SafeFile.h"

namespace tv {

namespace {

// bd comes first because the later definitions use it. The closing gs and the dictionary's begin
// are undone by gr and end in Close. The initial 0 0 0 srgb must agree with LastColor starting as
// clBlack, or SetColor would wrongly skip the first black.
const char* const Prolog[] = {
    "/BriskoDict 100 dict def",
    "BriskoDict begin",
    "/bd {bind def}  bind def",
    "/cp {closepath} bd /gr {grestore} bd /gs {gsave} bd",
    "/l {lineto} bd /m {moveto} bd /rm {rmoveto} bd /n {newpath} bd",
    "/f {fill} bd /s {stroke} bd /sh {show} bd /slc {setlinecap} bd",
    "/slj {setlinejoin} bd /slw {setlinewidth} bd /srgb {setrgbcolor} bd",
    "/ff {findfont} bd /sf {setfont} bd /scf {scalefont} bd",
    "gs",
    "0 0 0 srgb",
};

// Follows the program's name on the Creator line.
const char* const Credit = "- numerical study of dynamical systems";

std::string Num(long double v) {
    return FormatG(v, 6);
}

int ScreenPixelsPerInch(bool horizontal) {
    // The cast gives null both without an application and with a console-only one; neither has a
    // screen to ask.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const qreal dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
            const int rounded = static_cast<int>(std::lround(dpi));
            if (rounded > 0)
                return rounded;
        }
    }
    return TEPSFile::DefaultPixelsPerInch;
}

// Blanks of a command that lie inside a string literal: breaking the line there would change the text.
std::vector<bool> InsideLiteral(const std::string& s) {
    std::vector<bool> inside(s.size(), false);
    int depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (depth > 0) {
            inside[i] = true;
            // An escaped character is marked and skipped, so \( and \) do not change the depth.
            // For (a b) everything after the opening parenthesis is marked, the closing one
            // included.
            if (c == '\\') {
                if (i + 1 < s.size())
                    inside[++i] = true;
                continue;
            }
        }
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
    }
    return inside;
}

} // namespace

// The output goes to a temporary file beside the target, renamed over it only when complete, so a
// failed or abandoned export never leaves a truncated picture behind.
class TEPSFile::Output {
public:
    explicit Output(const std::string& fileName) {
        if (!file_.Open(fileName))
            throw Exception(file_.ErrorText());
    }

    void Write(const std::string& text) {
        if (!file_.Write(text))
            throw Exception(file_.ErrorText());
    }

    void Commit() {
        if (!file_.Commit())
            throw Exception(file_.ErrorText());
    }

    void Discard() { file_.Cancel(); }

private:
    TSafeFileWriter file_;
};

std::string EPSCreationDate(const std::tm& t) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buffer[64];
    // The double modulo keeps the table index in range even for negative fields: a tm_wday of -1
    // becomes 6, Sat.
    std::snprintf(buffer, sizeof buffer, "%s %s %02d %02d:%02d:%02d %04d", days[((t.tm_wday % 7) + 7) % 7],
                  months[((t.tm_mon % 12) + 12) % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                  t.tm_year + 1900);
    return buffer;
}

std::string EPSEscapeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '(' || c == ')')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

TEPSFile::TEPSFile(const std::string& fileName, int pixelWidth, int pixelHeight, int pixelsPerInch)
    : uncaughtAtStart_(std::uncaught_exceptions()) {
    PixelsPerInchX = pixelsPerInch > 0 ? pixelsPerInch : ScreenPixelsPerInch(true);
    PixelsPerInchY = pixelsPerInch > 0 ? pixelsPerInch : ScreenPixelsPerInch(false);
    // At 96 pixels per inch one pixel is 0.75 points, so a picture 800 pixels wide becomes 600
    // points. WriteHeader runs last because it prints Width and Height.
    PointsPerPixelX = static_cast<float>(72.0L / PixelsPerInchX);
    PointsPerPixelY = static_cast<float>(72.0L / PixelsPerInchY);
    Width = static_cast<float>(static_cast<long double>(pixelWidth) / PixelsPerInchX * 72);
    Height = static_cast<float>(static_cast<long double>(pixelHeight) / PixelsPerInchY * 72);
    PixelWidth = static_cast<float>(pixelWidth);
    PixelHeight = static_cast<float>(pixelHeight);
    WriteHeader(fileName);
}

TEPSFile::~TEPSFile() {
    if (!Opened)
        return;
    // Comparing with the count taken at construction, not with zero, lets an object created while
    // another exception is already unwinding still complete its file.
    if (std::uncaught_exceptions() > uncaughtAtStart_) {
        Opened = false;
        out_->Discard();
        return;
    }
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; callers that care call Close themselves.
    }
}

void TEPSFile::WriteHeader(const std::string& fileName) {
    CommandCount = 0;
    LastColor = clBlack;
    const std::size_t slash = fileName.find_last_of("\\/");
    Title = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    out_ = std::make_unique<Output>(fileName);
    Opened = true;

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);

    WriteLine("%!PS-Adobe-3.0 EPSF-3.0");
    // This box takes whole numbers while the next line keeps the fraction: 801 pixels at 96 per
    // inch give 601 here and 600.75 there.
    WriteLine("%%BoundingBox: 0 0 " + std::to_string(Round(Width)) + " " + std::to_string(Round(Height)));
    WriteLine("%%HiResBoundingBox: 0 0 " + Num(Width) + " " + Num(Height));
    WriteLine(std::string("%%Creator: Tavrel ") + Credit);
    WriteLine("%%CreationDate: " + EPSCreationDate(local));
    WriteLine("%%Title: " + Title);
    WriteLine("%%EndComments");
    WriteLine("");
    for (const char* line : Prolog)
        WriteLine(line);
}

void TEPSFile::WriteLine(const std::string& line) {
    out_->Write(line + "\r\n");
}

void TEPSFile::Close() {
    if (!Opened)
        return;
    // Cleared before writing, so that after a failure here the destructor does not try to complete
    // the discarded file again.
    Opened = false;
    try {
        WriteLine(PendingLine);
        PendingLine.clear();
        WriteLine("gr");
        WriteLine("end");
        WriteLine("%%EOF");
        out_->Commit();
    } catch (...) {
        out_->Discard();
        throw;
    }
}

void TEPSFile::Emit(const std::string& command) {
    std::string s = command;
    // The prefix goes before the whole command, so n never clears a path that this command is
    // still building.
    if (++CommandCount >= NewPathInterval) {
        s = "n " + s;
        CommandCount = 0;
    }
    s += ' ';
    if (PendingLine.size() + s.size() <= MaxLineLength) {
        PendingLine += s;
        return;
    }
    const std::vector<bool> inside = InsideLiteral(s);
    for (std::size_t j = s.size(); j-- > 0;) {
        // Looks for the last blank that still fits, and the line end replaces it. With 250
        // characters pending, "1 0 0 srgb " would make 261; the blanks at 10 and 5 are too far,
        // the one at 3 gives a line of 253, and "0 srgb " stays pending.
        if (s[j] == ' ' && !inside[j] && PendingLine.size() + j <= MaxLineLength) {
            PendingLine.append(s, 0, j);
            WriteLine(PendingLine);
            PendingLine = s.substr(j + 1);
            return;
        }
    }
    // No usable blank: the pending text goes out alone and the command starts the next line uncut,
    // even if it is longer than MaxLineLength.
    WriteLine(PendingLine);
    PendingLine = s;
}

void TEPSFile::SetColor(TColor color) {
    // Palette-index colours paint in the current palette's colour.
    if (IsPaletteIndexColor(color))
        color = LogicalPalette()[PaletteIndexOf(color)];
    // Only the low 24 bits count, so values differing just in the top byte are one colour and
    // cause no second srgb.
    color &= 0xFFFFFF;
    if (color == LastColor)
        return;
    LastColor = color;
    Emit(Num(RedOf(color) / 255.0L) + " " + Num(GreenOf(color) / 255.0L) + " " + Num(BlueOf(color) / 255.0L) +
         " srgb");
}

void TEPSFile::SetLineWidth(float width) {
    Emit(Num(width) + " slw");
}

void TEPSFile::SetLineCap(std::uint8_t cap) {
    Emit(std::to_string(cap) + " slc");
}

void TEPSFile::FillBackground(TColor color) {
    SetColor(color);
    const std::string w = Num(Width), h = Num(Height);
    // LastColor is now the background colour, so whatever is drawn next needs its own SetColor to
    // be visible.
    Emit("0 0 m 0 " + h + " l " + w + " " + h + " l " + w + " 0 l cp f");
}

void TEPSFile::SetFont(const std::string& name, float size) {
    // The name is inserted as a PostScript name without escaping, so it must contain no blanks or
    // delimiters. The size is in points and is not scaled from pixels.
    Emit("/" + name + " ff " + Num(size) + " scf sf");
}

void TEPSFile::DotPt(float x, float y) {
    const std::string sx = Num(x), sy = Num(y);
    // A dot is a line of zero length. PostScript paints such a stroke only with round caps, so
    // SetLineCap(1) has to be in force.
    Emit(sx + " " + sy + " m " + sx + " " + sy + " l s");
}

void TEPSFile::LinePt(float x1, float y1, float x2, float y2) {
    Emit(Num(x1) + " " + Num(y1) + " m " + Num(x2) + " " + Num(y2) + " l s");
}

void TEPSFile::TextOutPt(const std::string& text, float x, float y) {
    Emit(Num(x) + " " + Num(y) + " m (" + EPSEscapeText(text) + ") sh");
}

void TEPSFile::Dot(float x, float y) {
    // Subtracting from PixelHeight turns y upwards: in a picture 600 pixels high at 96 per inch, y
    // = 100 becomes (600 - 100) * 0.75 = 375 points.
    DotPt(static_cast<float>(static_cast<long double>(x) * PointsPerPixelX),
          static_cast<float>((static_cast<long double>(PixelHeight) - y) * PointsPerPixelY));
}

void TEPSFile::Line(float x1, float y1, float x2, float y2) {
    LinePt(static_cast<float>(static_cast<long double>(x1) * PointsPerPixelX),
           static_cast<float>((static_cast<long double>(PixelHeight) - y1) * PointsPerPixelY),
           static_cast<float>(static_cast<long double>(x2) * PointsPerPixelX),
           static_cast<float>((static_cast<long double>(PixelHeight) - y2) * PointsPerPixelY));
}

void TEPSFile::TextOut(const std::string& text, float x, float y) {
    TextOutPt(text, static_cast<float>(static_cast<long double>(x) * PointsPerPixelX),
              static_cast<float>((static_cast<long double>(PixelHeight) - y) * PointsPerPixelY));
}

} // namespace tv
