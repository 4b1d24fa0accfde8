/*
 * Sends a picture to a QPrinter as a one-page job and computes the rectangle it covers. Printers()
 * gives the service in force, and a job runs through Setup, Page, PrintPlacement and PrintPicture
 * in that order. The Qt service has no printer until Setup creates one, while PdfPrinter builds
 * its own on construction; both then go through PageOf and PrintOn. The installed service is one
 * pointer shared by the whole program.
 */
#include "platform/Printer.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace tv {
namespace {

// Returned by reference, so the same slot serves for reading and writing; null means Qt's service.
PrinterService*& Installed() {
    static PrinterService* installed = nullptr;
    return installed;
}

TPrinterPage PageOf(QPrinter& printer) {
    // The printable area in device pixels, placed on the paper.
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
    TPrinterPage page;
    page.Width = paint.width();
    page.Height = paint.height();
    page.Offset = {paint.left(), paint.top()};
    page.DpiX = printer.logicalDpiX();
    page.DpiY = printer.logicalDpiY();
    return page;
}

void PrintOn(QPrinter& printer, const QImage& picture, const TRect& target, const std::string& title) {
    printer.setDocName(QString::fromStdString(title));
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception("The print job could not be started");
    // A straight copy of the pixels, stretched: no smoothing between them.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(target.Left, target.Top, target.Width(), target.Height()), picture);
    // end() runs first because it finishes the job; the printer state read after it also catches
    // an error reported only then.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw Exception("The print job failed");
}

} // namespace

PrinterService& Printers() {
    if (Installed())
        return *Installed();
    static QtPrinterService service;
    return service;
}

void SetPrinterService(PrinterService* service) {
    Installed() = service;
}

// The product must fit 64 bits. Adding half the divisor before dividing rounds: 5 × 1 / 2 gives (5
// + 1) / 2 = 3, and -5 gives -3.
std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0)
        return 0;
    const std::int64_t product = a * b;
    // The sign is set aside because integer division cuts toward zero, so adding half would
    // misround negative values.
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t n = std::llabs(product);
    const std::int64_t d = std::llabs(c);
    const std::int64_t q = (n + d / 2) / d;
    return negative ? -q : q;
}

// Example: 800 × 600 at 96 dpi on a 600 dpi page becomes 5000 × 3750. With 4600 × 6600 available
// the width binds, since 4600 × 600 <= 6600 × 800, and the result is 4600 × 3450.
TRect PrintPlacement(int plotWidth, int plotHeight, int screenDpiX, int screenDpiY,
                     const TPrinterPage& page) {
    const std::int64_t availWidth = std::max<std::int64_t>(0, std::int64_t(page.Width) - 2 * page.Offset.X);
    const std::int64_t availHeight = std::max<std::int64_t>(0, std::int64_t(page.Height) - 2 * page.Offset.Y);
    // The picture at its physical size on the screen.
    std::int64_t w = MulDiv(plotWidth, page.DpiX, screenDpiX);
    std::int64_t h = MulDiv(plotHeight, page.DpiY, screenDpiY);
    if (w > availWidth || h > availHeight) {
        // An empty plot can still get here through its other dimension; this keeps the divisions
        // below from dividing by zero.
        if (plotWidth <= 0 || plotHeight <= 0) {
            w = h = 0;
        } else if (availWidth * plotHeight <= availHeight * plotWidth) {
            // The width is the tighter bound: filling it leaves the height inside the page.
            w = availWidth;
            h = plotHeight * availWidth / plotWidth;
        } else {
            h = availHeight;
            w = plotWidth * availHeight / plotHeight;
        }
    }
    const int left = page.Offset.X;
    const int top = page.Offset.Y;
    return {left, top, left + static_cast<int>(w), top + static_cast<int>(h)};
}

// ---- Qt's printer ----

QtPrinterService::QtPrinterService() = default;
QtPrinterService::~QtPrinterService() = default;

bool QtPrinterService::Setup() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    // Created once and kept, so a later dialog starts from the same printer object.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The printer belongs to the application's run: it must not outlive it in static storage.
        QObject::connect(qApp, &QObject::destroyed, [this] { printer_.reset(); });
    }
    QPrintDialog dialog(printer_.get(), DialogParent());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

TPrinterPage QtPrinterService::Page() {
    // Before Setup the page is all zeros, for which PrintPlacement returns an empty rectangle.
    return printer_ ? PageOf(*printer_) : TPrinterPage{};
}

void QtPrinterService::PrintPicture(const QImage& picture, const TRect& target, const std::string& title) {
    if (!printer_)
        throw Exception("No printer was chosen");
    PrintOn(*printer_, picture, target, title);
}

// ---- The PDF printer ----

PdfPrinter::PdfPrinter(std::string fileName, const QPageSize& pageSize, QPageLayout::Orientation orientation,
                       const QMarginsF& marginsMillimetres, int dpi)
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)), old_(Installed()) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromStdString(fileName));
    printer_->setResolution(dpi);
    printer_->setPageLayout(QPageLayout(pageSize, orientation, marginsMillimetres, QPageLayout::Millimeter));
    // Comes last, when the printer is fully configured; old_ already holds the previous service.
    SetPrinterService(this);
}

PdfPrinter::~PdfPrinter() {
    // Nested printers must end in reverse order of creation for the right one to come back.
    SetPrinterService(old_);
}

bool PdfPrinter::Setup() {
    ++Dialogs;
    return DialogAnswer;
}

TPrinterPage PdfPrinter::Page() {
    return PageOf(*printer_);
}

void PdfPrinter::PrintPicture(const QImage& picture, const TRect& target, const std::string& title) {
    // Title and target are noted before printing and stay even if the job throws; Jobs counts only
    // those that succeeded.
    LastTitle = title;
    LastTarget = target;
    PrintOn(*printer_, picture, target, title);
    ++Jobs;
}

} // namespace tv
