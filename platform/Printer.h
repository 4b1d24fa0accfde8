// Printing the picture: a small printer interface with Qt's printer and print dialog behind it, a stand-in
// that prints to a PDF file (for tests, and wherever a job must go to a known file), and the rule that
// places the picture on the page.
#pragma once

#include "platform/Canvas.h"

#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

#include <cstdint>
#include <memory>
#include <string>

class QPrinter;

namespace tv {

// The page of the chosen printer, in its device pixels.
struct TPrinterPage {
    int Width = 0; // the printable area
    int Height = 0;
    TPoint Offset; // where the printable area starts on the paper
    int DpiX = 0;  // the printer's pixels per inch
    int DpiY = 0;
};

class PrinterService {
public:
    virtual ~PrinterService() = default;
    // The print dialog (printer, copies, print to file); false when the user cancelled.
    virtual bool Setup() = 0;
    // Whether the chosen printer takes pictures.
    virtual bool CanPrintBitmaps() = 0;
    virtual TPrinterPage Page() = 0;
    // One job titled `title` with one page: the picture stretched onto `target`, which is given in device
    // pixels from the corner of the printable area. Raises Exception when the job fails.
    virtual void PrintPicture(const QImage& picture, const TRect& target, const std::string& title) = 0;
};

// The installed printer: Qt's unless another was installed (not owned; nullptr puts Qt's back).
PrinterService& Printers();
void SetPrinterService(PrinterService* service);

// Where the picture of a plot of plotWidth × plotHeight screen pixels goes on the page: at its size on
// the screen when that fits the available area (the printable area less the printing offset on each
// side), otherwise shrunk to it with its proportions kept, so that it never leaves the page. The corner
// is at the printing offset.
TRect PrintPlacement(int plotWidth, int plotHeight, int screenDpiX, int screenDpiY, const TPrinterPage& page);

// a × b / c rounded to the nearest integer (halves away from zero); 0 for c = 0.
std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c);

// The printer of the program: Qt's printer at its high resolution, chosen in Qt's print dialog.
class QtPrinterService final : public PrinterService {
public:
    QtPrinterService();
    ~QtPrinterService() override;
    bool Setup() override;
    bool CanPrintBitmaps() override { return true; }
    TPrinterPage Page() override;
    void PrintPicture(const QImage& picture, const TRect& target, const std::string& title) override;

private:
    std::unique_ptr<QPrinter> printer_;
};

// A printer that writes every job to one PDF file, with a page and resolution of the caller's choice.
// Installs itself on construction and puts the previous printer back on destruction. The print dialog is
// answered by the script (OK unless told otherwise).
class PdfPrinter final : public PrinterService {
public:
    PdfPrinter(std::string fileName, const QPageSize& pageSize, QPageLayout::Orientation orientation,
               const QMarginsF& marginsMillimetres, int dpi);
    ~PdfPrinter() override;
    PdfPrinter(const PdfPrinter&) = delete;
    PdfPrinter& operator=(const PdfPrinter&) = delete;

    bool Setup() override;
    bool CanPrintBitmaps() override { return TakesBitmaps; }
    TPrinterPage Page() override;
    void PrintPicture(const QImage& picture, const TRect& target, const std::string& title) override;

    bool DialogAnswer = true; // what the print dialog answers
    bool TakesBitmaps = true;
    int Dialogs = 0; // print dialogs shown
    int Jobs = 0;    // jobs printed
    std::string LastTitle;
    TRect LastTarget;

private:
    std::unique_ptr<QPrinter> printer_;
    PrinterService* old_;
};

} // namespace tv
