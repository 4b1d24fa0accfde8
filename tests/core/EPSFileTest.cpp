// The EPS writer: exact text of the header, prolog, body and trailer, line packing, and acceptance of
// the files by a real PostScript interpreter.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "core/EPSFile.h"
#include "platform/Errors.h"

using namespace tv;

namespace {

// Binary mode keeps the CR LF pairs that the tests compare. A file that can't be opened reads as
// an empty string, so the failure shows up in the caller's comparison.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Cuts only at the full CR LF pair, so a lone LF stays inside its line and makes a comparison
// fail. Text that ends in CR LF yields one more, empty element: "a\r\nb\r\n" gives "a", "b" and
// "". Callers use that element to check the last line end.
std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

// Also the index of the first body line, since lines are counted from 0.
constexpr std::size_t HeaderLines = 18; // 8 comment lines with the empty one, 10 prolog lines

// The body lines of a finished file (between the prolog and "gr").
std::vector<std::string> BodyLines(const std::string& path) {
    std::vector<std::string> lines = SplitCrLf(ReadAll(path));
    // The 5 are at least one body line, "gr", "end", "%%EOF" and the empty element after the last
    // line end. The check is not fatal because gtest's ASSERT macros need a function that returns
    // void.
    EXPECT_GE(lines.size(), HeaderLines + 5);
    EXPECT_EQ(lines.back(), ""); // the last line has its line end
    // With the empty element gone the trailer is exactly the last three lines, which both the "gr"
    // check and the returned range count on.
    lines.pop_back();
    EXPECT_EQ(lines[lines.size() - 3], "gr");
    return {lines.begin() + HeaderLines, lines.end() - 3};
}

// The commands as emitted, each followed by its blank: a line broken at a blank lost that blank.
std::string Rejoin(const std::vector<std::string>& body) {
    std::string s;
    for (const std::string& line : body) {
        s += line;
        // A line that ends with a command's own blank must not get a second one. An empty line, as
        // is left when a command fills the line before to its last column, adds nothing.
        if (!line.empty() && line.back() != ' ')
            s += ' ';
    }
    return s;
}

// Gives each test its own temporary folder, removed with the fixture. A test may therefore reuse
// one file name for several files without meeting those of another test.
class EPSFiles : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so no test writes to an
    // invalid folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string Path(const std::string& name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    QTemporaryDir dir_;
};

} // namespace

TEST_F(EPSFiles, SmallFileExactText) {
    const std::string path = Path("small.eps");
    {
        // 96 pixels per inch make a pixel 72/96 = 0.75 points: 500 x 400 pixels become the 375 x
        // 300 points of the bounding box.
        TEPSFile eps(path, 500, 400, 96);
        eps.SetColor(clBlack); // black is already set by the prolog
        eps.SetColor(clRed);
        eps.SetColor(clRed);
        eps.SetLineWidth(0.4f);
        eps.SetLineCap(1);
        // A dot is written as a line of length zero. PostScript paints it as a round spot only
        // because the round cap was set before.
        eps.Dot(0, 0);
        eps.Dot(500, 400);
        eps.Line(100, 100, 200, 300);
        eps.SetFont("Helvetica", 8);
        eps.TextOut("a(b)\\c", 4, 8);
        eps.SetColor(RGBColor(188, 0, 64));
        eps.Close();
    }
    const std::vector<std::string> lines = SplitCrLf(ReadAll(path));
    // 18 lines of header and prolog, one body line, three trailer lines and the empty element
    // after the last line end make 23.
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[0], "%!PS-Adobe-3.0 EPSF-3.0");
    EXPECT_EQ(lines[1], "%%BoundingBox: 0 0 375 300");
    EXPECT_EQ(lines[2], "%%HiResBoundingBox: 0 0 375 300");
    // The program's name once, then what it is.
    EXPECT_EQ(lines[3], "%%Creator: Tavrel - numerical study of dynamical systems");
    // The date is that of the run, so only its form can be checked; the names are the fixed
    // English ones and the day has two digits.
    EXPECT_TRUE(QRegularExpression("^%%CreationDate: (Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                                   "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                   "\\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}$")
                    .match(QString::fromStdString(lines[4]))
                    .hasMatch())
        << lines[4];
    EXPECT_EQ(lines[5], "%%Title: small.eps");
    EXPECT_EQ(lines[6], "%%EndComments");
    EXPECT_EQ(lines[7], "");
    const char* prolog[] = {"/BriskoDict 100 dict def",
                            "BriskoDict begin",
                            "/bd {bind def}  bind def",
                            "/cp {closepath} bd /gr {grestore} bd /gs {gsave} bd",
                            "/l {lineto} bd /m {moveto} bd /rm {rmoveto} bd /n {newpath} bd",
                            "/f {fill} bd /s {stroke} bd /sh {show} bd /slc {setlinecap} bd",
                            "/slj {setlinejoin} bd /slw {setlinewidth} bd /srgb {setrgbcolor} bd",
                            "/ff {findfont} bd /sf {setfont} bd /scf {scalefont} bd",
                            "gs",
                            "0 0 0 srgb"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(lines[8 + i], prolog[i]);
    // Pixel y runs down and page y runs up: (100, 100) becomes x = 75, y = 300 - 75 = 225, and the
    // text at (4, 8) lands on 3, 294. Colour parts are divided by 255 and printed with six
    // significant digits, 188 giving 0.737255 and 64 giving 0.25098. The second SetColor(clRed)
    // leaves no trace.
    EXPECT_EQ(lines[18], "1 0 0 srgb 0.4 slw 1 slc 0 300 m 0 300 l s 375 0 m 375 0 l s 75 225 m 150 75 l s "
                         "/Helvetica ff 8 scf sf 3 294 m (a\\(b\\)\\\\c) sh 0.737255 0 0.25098 srgb ");
    EXPECT_EQ(lines[19], "gr");
    EXPECT_EQ(lines[20], "end");
    EXPECT_EQ(lines[21], "%%EOF");
    EXPECT_EQ(lines[22], ""); // a line end after "%%EOF", as text tools and spoolers expect, and nothing more
}

TEST_F(EPSFiles, BoundingBoxes) {
    struct Case {
        int ppi, width, height;
        const char* box;
        const char* hiRes;
    };
    // The plain box holds whole points and the HiRes box the exact size. At 144 ppi a pixel is
    // half a point: 5 x 7 gives 2.5 x 3.5, rounded to 2 x 4, and 3 x 1 gives 1.5 x 0.5, rounded to
    // 2 x 0. At 120 ppi, 333 pixels are 199.8 points.
    const Case cases[] = {
        {96, 500, 400, "0 0 375 300", "0 0 375 300"}, {72, 640, 480, "0 0 640 480", "0 0 640 480"},
        {144, 5, 7, "0 0 2 4", "0 0 2.5 3.5"}, // halves round to even
        {144, 3, 1, "0 0 2 0", "0 0 1.5 0.5"},        {120, 1000, 333, "0 0 600 200", "0 0 600 199.8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ppi);
        const std::string path = Path("box.eps");
        {
            // The writer has its own block because its destructor completes the file, which must
            // happen before the file is read below.
            TEPSFile eps(path, c.width, c.height, c.ppi);
            EXPECT_FLOAT_EQ(eps.PointsPerPixelX, 72.0f / c.ppi);
        }
        const std::vector<std::string> lines = SplitCrLf(ReadAll(path));
        EXPECT_EQ(lines[1], std::string("%%BoundingBox: ") + c.box);
        EXPECT_EQ(lines[2], std::string("%%HiResBoundingBox: ") + c.hiRes);
    }
}

TEST_F(EPSFiles, ResolutionComesFromTheScreen) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Without the last argument the constructor takes the resolution from the primary screen, so a
    // QGuiApplication must exist by then.
    TEPSFile eps(Path("screen.eps"), 100, 100);
    EXPECT_EQ(eps.PixelsPerInchX, std::lround(screen->logicalDotsPerInchX()));
    EXPECT_EQ(eps.PixelsPerInchY, std::lround(screen->logicalDotsPerInchY()));
}

TEST_F(EPSFiles, PixelCornersMapOntoThePage) {
    TEPSFile eps(Path("corners.eps"), 640, 480, 96);
    EXPECT_FLOAT_EQ(eps.Width, 480);
    EXPECT_FLOAT_EQ(eps.Height, 360);
    eps.Dot(0, 0);
    eps.Dot(640, 480);
    eps.TextOut("x", 320, 240);
    // PendingLine holds the commands not yet put out as a line, so coordinates can be checked
    // without finishing the file. The page is 480 x 360 points: the top left pixel corner maps to
    // 0 360, the bottom right one to 480 0 and the middle to 240 180.
    EXPECT_EQ(eps.PendingLine, "0 360 m 0 360 l s 480 0 m 480 0 l s 240 180 m (x) sh ");
}

TEST_F(EPSFiles, LinePacking) {
    struct Case {
        const char* name;
        std::function<void(TEPSFile&)> draw;
        std::vector<std::string> body;
    };
    // The lengths sit around the limit of 254 characters per line. These three names count the
    // letters alone, so a253 with its blank is exactly 254.
    const std::string a199(199, 'a'), a200(200, 'a'), a253(253, 'a');
    // These two names include the blank that follows the command, hence one letter fewer.
    const std::string a230(229, 'a'), a250(249, 'a');
    // Twenty two-digit numbers with 19 blanks between them, 59 characters. A blank at every third
    // place makes the column of the break easy to work out.
    std::string numbers;
    for (int i = 10; i < 30; ++i)
        numbers += (numbers.empty() ? "" : " ") + std::to_string(i);
    const Case cases[] = {
        {"a command ending at 254 with its blank fills the line",
         [&](TEPSFile& e) {
             e.Emit(a253);
             e.Emit("b");
         },
         {a253 + " ", "b "}},
        {"a command ending at 254 without its blank ends the line",
         [&](TEPSFile& e) {
             e.Emit(a199);
             // 199 + 1 + 54 = 254 leaves no room for the blank, so it is dropped and not carried
             // over. The new line is still empty when the file is completed and appears as an
             // empty body line.
             e.Emit(std::string(54, 'c'));
         },
         {a199 + " " + std::string(54, 'c'), ""}},
        {"split at the last blank that fits",
         [&](TEPSFile& e) {
             e.Emit(a200);
             e.Emit(numbers);
         },
         // 201 + 53 characters: "10 11 ... 27" reaches column 254 with the blank before "28" removed
         {a200 + " " + numbers.substr(0, 53), numbers.substr(54) + " "}},
        {"no blank fits: the command starts the next line",
         [&](TEPSFile& e) {
             e.Emit(a250);
             // The line already has 250 characters and the first blank of the command would come
             // after 258, so there is nothing to split at and the whole command moves down.
             e.Emit("abcdefgh ijk");
         },
         {a250 + " ", "abcdefgh ijk "}},
        {"blanks inside a text are no break points",
         [&](TEPSFile& e) {
             e.Emit(a230);
             // After "1 2 m " the line has 236 characters and the text with its parentheses needs
             // 19, one too many. The blanks inside the text would fit, but a break there would
             // change the string that is shown, so the line ends before the parenthesis.
             e.TextOutPt("hello world again", 1, 2);
         },
         {a230 + " 1 2 m", "(hello world again) sh "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("pack.eps");
        {
            TEPSFile eps(path, 100, 100, 72);
            c.draw(eps);
        }
        const std::vector<std::string> body = BodyLines(path);
        EXPECT_EQ(body, c.body);
    }
}

TEST_F(EPSFiles, ManyCommandsKeepLinesShortAndStartNewPaths) {
    const std::string path = Path("many.eps");
    std::string expected;
    {
        TEPSFile eps(path, 100, 100, 72);
        for (int i = 1; i <= 450; ++i) {
            // Every seventh command carries a text with a blank, so that line breaks meet both
            // kinds of blank at many different columns.
            const std::string command = "c" + std::to_string(i) + (i % 7 == 0 ? " (with blank) sh" : " x");
            eps.Emit(command);
            // The writer puts "n" (newpath) before every 200th command, here before c200 and c400.
            expected += (i % 200 == 0 ? "n " : "") + command + " ";
        }
    }
    const std::vector<std::string> body = BodyLines(path);
    for (const std::string& line : body)
        EXPECT_LE(line.size(), 254u);
    // Where the lines break is left open here; only the sequence of commands and the length of the
    // lines are checked.
    EXPECT_EQ(Rejoin(body), expected);
}

TEST_F(EPSFiles, ColourCommandsOnlyOnChange) {
    TEPSFile eps(Path("colour.eps"), 10, 10, 72);
    eps.SetColor(clBlack);
    // The prolog has set black, so asking for black first adds nothing.
    EXPECT_EQ(eps.PendingLine, "");
    eps.SetColor(RGBColor(0, 128, 255));
    eps.SetColor(RGBColor(0, 128, 255));
    // The background has the current colour, so its path follows with no second srgb.
    eps.FillBackground(RGBColor(0, 128, 255));
    eps.SetColor(clBlack);
    EXPECT_EQ(eps.PendingLine, "0 0.501961 1 srgb 0 0 m 0 10 l 10 10 l 10 0 l cp f 0 0 0 srgb ");
    // Colour, background and colour: the whole filled path counts as one command, and the requests
    // that changed nothing don't count.
    EXPECT_EQ(eps.CommandCount, 3);
}

TEST(EPSText, EscapingAndDates) {
    EXPECT_EQ(EPSEscapeText("f(x) = a\\b"), "f\\(x\\) = a\\\\b");
    EXPECT_EQ(EPSEscapeText("plain"), "plain");
    // The fields follow the C convention: years from 1900, months from 0 and weekdays from Sunday
    // = 0. Month 2 is therefore March and weekday 2 Tuesday. The one-digit day, hour, minute and
    // second check the leading zeros.
    std::tm t{};
    t.tm_year = 2002 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_wday = 2;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    EXPECT_EQ(EPSCreationDate(t), "Tue Mar 05 09:07:03 2002");
    t.tm_year = 1999 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_wday = 5;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
    EXPECT_EQ(EPSCreationDate(t), "Fri Dec 31 23:59:58 1999");
}

TEST_F(EPSFiles, UncreatableFileRaises) {
    const std::string path = Path("no/such/folder/x.eps");
    // The failure comes from the constructor, before anything is drawn, and the folders of the
    // path are not created on the way.
    EXPECT_THROW(TEPSFile(path, 10, 10, 72), Exception);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

namespace {

// The fields count in steps: exitCode and output mean something only if ran is set, and box only
// if hasBox is set.
struct GsResult {
    bool ran = false;
    int exitCode = -1;
    QString output;
    int box[4] = {0, 0, 0, 0};
    bool hasBox = false;
};

GsResult RunGhostscriptBBox(const std::string& path) {
    GsResult r;
    QProcess gs;
    // The bbox device reports on the error channel, so both channels are merged into one text to
    // search.
    gs.setProcessChannelMode(QProcess::MergedChannels);
    // With NOPAUSE and BATCH, Ghostscript neither waits for a key after a page nor stays at its
    // prompt, which would run into the time limit below.
    gs.start("gs", {"-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox", QString::fromStdString(path)});
    if (!gs.waitForStarted(10000) || !gs.waitForFinished(60000))
        return r;
    r.ran = true;
    r.exitCode = gs.exitCode();
    r.output = QString::fromLocal8Bit(gs.readAll());
    const QRegularExpressionMatch m =
        QRegularExpression("%%BoundingBox: (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)").match(r.output);
    // The pattern wants "%%" directly before "BoundingBox", so the HiRes line of the same report
    // doesn't match.
    if (m.hasMatch()) {
        r.hasBox = true;
        for (int i = 0; i < 4; ++i)
            r.box[i] = m.captured(i + 1).toInt();
    }
    return r;
}

// A picture like the axes painter and the replay routines write: background, axes, labels, dots, segments.
void DrawSample(TEPSFile& eps, int w, int h, bool background) {
    if (background)
        eps.FillBackground(RGBColor(240, 240, 240));
    eps.SetLineWidth(0.4f);
    eps.SetLineCap(1);
    eps.SetColor(clBlack);
    eps.Line(10, float(h - 10), float(w - 10), float(h - 10));
    eps.Line(10, float(h - 10), 10, 10);
    eps.SetFont("Helvetica", 8);
    eps.TextOut("-1.5", 12, float(h - 12));
    // The parentheses and the backslash would break the PostScript string if they went out without
    // escapes.
    eps.TextOut("f(x) = (a\\b)", float(w / 3), float(h / 2));
    eps.SetFont("Times-Bold-Oblique", 10);
    eps.TextOut("x (units)", float(w) * 0.55f, float(h - 14));
    // Neighbouring values of i differ in red, so every pass emits a colour change besides its two
    // marks, which makes enough commands to pass the writer's path restarts several times. The
    // curve stays between 0.1 and 0.9 of the inner height and the segments end at least 17 pixels
    // from the right edge, so no mark may fall outside the box.
    for (int i = 0; i < 600; ++i) {
        const float t = float(i) / 600;
        eps.SetColor(RGBColor(i % 256, (3 * i) % 256, 255 - i % 256));
        eps.Dot(20 + t * float(w - 40), 20 + (0.5f + 0.4f * std::sin(12 * t)) * float(h - 40));
        eps.Line(20 + t * float(w - 40), float(h / 2), 20 + t * float(w - 40) + 3, float(h / 2) + 5);
    }
}

} // namespace

TEST_F(EPSFiles, GhostscriptAcceptsTheFilesAndFindsTheirMarksInsideTheBox) {
    if (QStandardPaths::findExecutable("gs").isEmpty())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    struct Case {
        const char* name;
        int width, height, ppi;
        bool background;
    };
    const Case cases[] = {
        {"with background", 500, 400, 96, true},
        {"marks only", 500, 400, 96, false},
        {"odd size, 144 ppi", 333, 251, 144, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("gs.eps");
        float width = 0, height = 0;
        {
            TEPSFile eps(path, c.width, c.height, c.ppi);
            DrawSample(eps, c.width, c.height, c.background);
            // The page size is kept outside the block because the writer is gone by the time the
            // box is compared.
            width = eps.Width;
            height = eps.Height;
            eps.Close();
        }
        const GsResult r = RunGhostscriptBBox(path);
        ASSERT_TRUE(r.ran);
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_FALSE(r.output.contains("Error")) << r.output.toStdString();
        ASSERT_TRUE(r.hasBox) << r.output.toStdString();
        // Ghostscript reports whole points, so the limits below allow one point on each side; 333
        // pixels at 144 ppi are 166.5 points, for instance.
        const int boxWidth = static_cast<int>(std::lround(width)),
                  boxHeight = static_cast<int>(std::lround(height));
        EXPECT_GE(r.box[0], -1);
        EXPECT_GE(r.box[1], -1);
        EXPECT_LE(r.box[2], boxWidth + 1);
        EXPECT_LE(r.box[3], boxHeight + 1);
        EXPECT_LT(r.box[0], r.box[2]); // something was painted
        // Only a background fills the page to its edges; marks alone have to lie inside but need
        // not reach them.
        if (c.background) {
            EXPECT_LE(r.box[0], 1);
            EXPECT_LE(r.box[1], 1);
            EXPECT_GE(r.box[2], boxWidth - 1);
            EXPECT_GE(r.box[3], boxHeight - 1);
        }
    }
}

TEST_F(EPSFiles, DestroyCompletesTheFileButAnErrorLeavesTheOldOne) {
    const std::string path = Path("keep.eps");
    {
        TEPSFile eps(path, 10, 10, 72);
        eps.Dot(1, 1);
    } // no Close: destroying the writer completes the file
    const std::string complete = ReadAll(path);
    // On a page 10 points high the dot at y = 1 comes out at 10 - 1 = 9. The rest is the trailer
    // that the destructor adds.
    const std::string tail = "1 9 m 1 9 l s \r\ngr\r\nend\r\n%%EOF\r\n";
    ASSERT_GE(complete.size(), tail.size());
    EXPECT_EQ(complete.substr(complete.size() - tail.size()), tail);

    try {
        TEPSFile eps(path, 20, 20, 72);
        eps.Dot(2, 2);
        // The writer is now destroyed by a passing exception instead of a normal end of its block.
        // It must then drop what it has, so that a canceled export doesn't replace a good file
        // with half a picture.
        throw EStopDrawing("Drawing canceled");
    } catch (const EStopDrawing&) {
    }
    EXPECT_EQ(ReadAll(path), complete);
}
