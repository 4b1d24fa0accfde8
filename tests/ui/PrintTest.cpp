// The Print command end to end: the picture goes through the printer interface into a PDF file, which
// poppler renders back, so the size and place of the printed picture are measured on the page itself.
#include "MainWindowTestSupport.h"

#include "platform/Printer.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tv::test {
namespace {

constexpr int Dpi = 150;

class PrintTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        pdftoppm_ = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    }

    // The page rendered at the printer's resolution: one pixel per device pixel.
    QImage Render(const std::string& pdf) {
        const QString prefix = dir_.filePath(QStringLiteral("page"));
        QProcess process;
        process.start(pdftoppm_, {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-singlefile"),
                                  QString::fromStdString(pdf), prefix});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QImage(prefix + QStringLiteral(".ppm")).convertToFormat(QImage::Format_RGB32);
    }

    // The smallest rectangle holding every pixel that is not white.
    static QRect Inked(const QImage& page) {
        QRect box;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if ((page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    std::string Pdf(const char* name) { return dir_.filePath(QString::fromLatin1(name)).toStdString(); }

    QString pdftoppm_;
    QTemporaryDir dir_;
};

TEST_F(PrintTest, APictureThatFitsPrintsAtItsScreenSize) {
    if (pdftoppm_.isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    SelectHenon();
    main->Draw1->trigger();
    Settle();
    const std::string pdf = Pdf("fits.pdf");
    PdfPrinter printer(pdf, QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), Dpi);
    main->Print1->trigger();
    ASSERT_EQ(printer.Jobs, 1);
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(printer.LastTitle, "Tavrel - [Henon test - Map]");

    // Its physical size on the screen: pixels / screen dots per inch × printer dots per inch.
    const QImage picture = Picture();
    const double screenDpiX = main->PlotControl()->logicalDpiX();
    const double screenDpiY = main->PlotControl()->logicalDpiY();
    const double width = picture.width() * Dpi / screenDpiX;
    const double height = picture.height() * Dpi / screenDpiY;
    const TPrinterPage page = printer.Page();
    ASSERT_LT(width, page.Width - 2 * page.Offset.X);
    ASSERT_LT(height, page.Height - 2 * page.Offset.Y);

    const QImage rendered = Render(pdf);
    ASSERT_FALSE(rendered.isNull());
    EXPECT_NEAR(rendered.width(), 210 / 25.4 * Dpi, 2);
    const QRect inked = Inked(rendered);
    EXPECT_NEAR(inked.width(), width, 2);
    EXPECT_NEAR(inked.height(), height, 2);
    // The corner at the printing offset inside the printable area, which begins at the margin (10 mm,
    // which Qt keeps in whole points).
    EXPECT_NEAR(page.Offset.X, 10 / 25.4 * Dpi, 2);
    EXPECT_NEAR(inked.left(), 2 * page.Offset.X, 2);
    EXPECT_NEAR(inked.top(), 2 * page.Offset.Y, 2);
    // The middle of the page's picture is the middle of the window's.
    const QRgb middle = rendered.pixel(inked.center());
    const QRgb expected = picture.pixel(picture.width() / 2, picture.height() / 2);
    EXPECT_NEAR(qRed(middle), qRed(expected), 8);
    EXPECT_NEAR(qGreen(middle), qGreen(expected), 8);
    EXPECT_NEAR(qBlue(middle), qBlue(expected), 8);
}

TEST_F(PrintTest, ALargerPictureIsShrunkWithItsProportionsToTheAvailableArea) {
    if (pdftoppm_.isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    // A wide plot on a wider landscape page: filling the width would run off the bottom of the page.
    main->resize(760, 420);
    Settle();
    SelectHenon();
    main->Draw1->trigger();
    Settle();
    const QImage picture = Picture();
    ASSERT_GT(picture.width(), picture.height());

    const std::string pdf = Pdf("shrunk.pdf");
    PdfPrinter printer(pdf,
                       QPageSize(QSizeF(150, 60), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(5, 5, 5, 5), Dpi);
    const TPrinterPage page = printer.Page();
    const double availWidth = page.Width - 2 * page.Offset.X;
    const double availHeight = page.Height - 2 * page.Offset.Y;
    ASSERT_GT(availWidth, availHeight);
    ASSERT_GT(picture.height() * availWidth / picture.width(), availHeight);
    ASSERT_GT(picture.width() * Dpi / main->PlotControl()->logicalDpiX(), availWidth);

    main->Print1->trigger();
    ASSERT_EQ(printer.Jobs, 1);
    const QImage rendered = Render(pdf);
    ASSERT_FALSE(rendered.isNull());
    const QRect inked = Inked(rendered);
    // Fitted to the height, the proportions of the plot kept.
    EXPECT_NEAR(inked.height(), availHeight, 2);
    EXPECT_NEAR(inked.width(), picture.width() * availHeight / picture.height(), 2);
    // Inside the printable area, with the printing offset on each side.
    EXPECT_NEAR(inked.left(), 2 * page.Offset.X, 2);
    EXPECT_NEAR(inked.top(), 2 * page.Offset.Y, 2);
    EXPECT_LE(inked.right(), page.Offset.X + page.Width - page.Offset.X + 1);
    EXPECT_LE(inked.bottom(), page.Offset.Y + page.Height - page.Offset.Y + 1);
}

TEST_F(PrintTest, CancelAndPrintersWithoutPicturesPrintNothing) {
    SelectHenon();
    main->Draw1->trigger();
    const std::string pdf = Pdf("none.pdf");
    PdfPrinter printer(pdf, QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), Dpi);

    printer.DialogAnswer = false;
    main->Print1->trigger();
    EXPECT_EQ(printer.Dialogs, 1);
    EXPECT_TRUE(ui.Messages.empty());

    printer.DialogAnswer = true;
    printer.TakesBitmaps = false;
    main->Print1->trigger();
    EXPECT_EQ(printer.Dialogs, 2);
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"Printer can't print bitmaps"});
    EXPECT_EQ(printer.Jobs, 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(pdf)));
}

TEST_F(PrintTest, PrintIsOffWithoutASystem) {
    PdfPrinter printer(Pdf("off.pdf"), QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), Dpi);
    EXPECT_FALSE(main->Print1->isEnabled());
    EXPECT_FALSE(main->PrintSBtn->isEnabled());
    main->Print1Click();
    EXPECT_EQ(printer.Dialogs, 0);
}

} // namespace
} // namespace tv::test
