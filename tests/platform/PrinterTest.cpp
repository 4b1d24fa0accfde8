// Where the picture goes on the printed page, and the PDF printer that stands in for a real one.
#include "platform/Printer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(PrinterTest, MulDivRoundsHalvesAwayFromZero) {
    struct Case {
        std::int64_t a, b, c, expected;
    };
    const Case cases[] = {
        {200, 300, 96, 625}, // 625 exactly
        {100, 600, 96, 625}, // 625 exactly
        {1, 3, 2, 2},        // 1.5 -> 2
        {5, 1, 2, 3},        // 2.5 -> 3 (not to even)
        {-5, 1, 2, -3},      // -2.5 -> -3
        {7, 1, 3, 2},        // 2.33 -> 2
        {8, 1, 3, 3},        // 2.67 -> 3
        {1000000, 4800, 96, 50000000},
        {1, 1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(PrinterTest, PicturePlacementKeepsTheScreenSizeWhenItFitsAndOtherwiseShrinksInsideThePage) {
    struct Case {
        const char* what;
        int plotWidth, plotHeight;
        TPrinterPage page;
        TRect expected;
    };
    // 600 dpi printer, 96 dpi screen: 96 screen pixels are one inch, 600 printer pixels.
    const Case cases[] = {
        {"fits: its physical screen size", 192, 96, {4800, 6600, {100, 50}, 600, 600}, {100, 50, 1300, 650}},
        {"exactly the available width", 96 * 7, 96, {4200, 6600, {0, 0}, 600, 600}, {0, 0, 4200, 600}},
        {"wide picture on a portrait page: fitted to the width",
         960,
         480,
         {4800, 6600, {0, 0}, 600, 600},
         {0, 0, 4800, 2400}},
        {"tall picture on a portrait page: fitted to the height",
         480,
         1200,
         {4800, 6600, {0, 0}, 600, 600},
         {0, 0, 2640, 6600}},
        {"the offset is taken off both sides",
         960,
         480,
         {4800, 6600, {200, 100}, 600, 600},
         {200, 100, 200 + 4400, 100 + 2200}},
        // The width-first rule of a landscape page would make this one 4800 × 4650 on a 4600 high page.
        {"nearly square wide picture on a landscape page: the height is the bound",
         960,
         930,
         {4800, 4600, {0, 0}, 600, 600},
         {0, 0, 960 * 4600 / 930, 4600}},
        // And the height-first rule of a portrait page would make this one 5400 wide on a 4000 wide page.
        {"slightly tall picture on a narrow portrait page: the width is the bound",
         900,
         1000,
         {4000, 6000, {0, 0}, 600, 600},
         {0, 0, 4000, 1000 * 4000 / 900}},
        {"printer with unequal resolutions", 96, 96, {4800, 6600, {0, 0}, 600, 300}, {0, 0, 600, 300}},
        {"no room left by the offset", 96, 96, {100, 100, {60, 60}, 600, 600}, {60, 60, 60, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TRect r = PrintPlacement(c.plotWidth, c.plotHeight, 96, 96, c.page);
        EXPECT_EQ(r, c.expected) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
        const int availWidth = std::max(0, c.page.Width - 2 * c.page.Offset.X);
        const int availHeight = std::max(0, c.page.Height - 2 * c.page.Offset.Y);
        EXPECT_LE(r.Width(), availWidth);
        EXPECT_LE(r.Height(), availHeight);
    }
}

TEST(PrinterTest, PdfPrinterInstallsItselfReportsItsPageAndWritesOneJobPerPicture) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("job.pdf").toStdString();
    PrinterService* qtPrinter = &Printers();
    {
        PdfPrinter printer(file, QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 20, 10, 20),
                           300);
        EXPECT_EQ(&Printers(), &printer);
        EXPECT_TRUE(Printers().Setup());
        printer.DialogAnswer = false;
        EXPECT_FALSE(Printers().Setup());
        EXPECT_EQ(printer.Dialogs, 2);

        // A4 is 210 × 297 mm; at 300 dpi a millimetre is 300 / 25.4 pixels.
        const TPrinterPage page = printer.Page();
        const double mm = 300 / 25.4;
        EXPECT_NEAR(page.Width, 190 * mm, 4);
        EXPECT_NEAR(page.Height, 257 * mm, 4);
        EXPECT_NEAR(page.Offset.X, 10 * mm, 2); // Qt keeps margins in whole points
        EXPECT_NEAR(page.Offset.Y, 20 * mm, 2);
        EXPECT_EQ(page.DpiX, 300);
        EXPECT_EQ(page.DpiY, 300);

        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        printer.PrintPicture(picture, {10, 10, 50, 40}, "Tavrel");
        EXPECT_EQ(printer.Jobs, 1);
        EXPECT_EQ(printer.LastTitle, "Tavrel");
    }
    EXPECT_EQ(&Printers(), qtPrinter);
    QFile pdf(QString::fromStdString(file));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));
}

} // namespace
} // namespace tv
