// The file commands of the main window: slides, pictures, printing and palettes.
#include "ui/MainForm.h"

#include "core/ColorCycler.h"
#include "core/IniFile.h"
#include "core/ProgressGauge.h"
#include "core/Saver.h"
#include "core/Slide.h"
#include "core/SysList.h"
#include "core/System.h"
#include "core/TvConsts.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/ImageCanvas.h"
#include "platform/Printer.h"
#include "platform/Pump.h"
#include "platform/SafeFile.h"
#include "ui/ActionMenuItem.h"
#include "ui/ChooseSystemForm.h"
#include "ui/PlotControl.h"
#include "ui/QGauge.h"

#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <optional>

namespace tv {

// Moves drawings, pictures and palettes between the window and files or the printer. Apart from
// the full-data check mark, a command returns at once while the window is busy, asks in a dialog,
// and leaves the work to the current system, FBitmap or the colour cycler. Loading a slide is the
// longest path: it finds or imports the system named in the file, releases the current one, makes
// the found one current and lets it read its own data. Where messages are handled after a dialog,
// the busy and system checks are repeated.
std::string ForceExtension(const std::string& fileName, const std::string& ext) {
    const std::size_t dot = fileName.rfind('.');
    // The text after the last dot must equal the extension exactly. With "bmp", "a.bmp" is
    // returned unchanged, while "a.v2" becomes "a.v2.bmp": another ending is kept, not replaced.
    if (dot != std::string::npos && fileName.compare(dot + 1, std::string::npos, ext) == 0)
        return fileName;
    return fileName + "." + ext;
}

// ---- Slides ----

void TTvMainForm::OpenSlide1Click() {
    if (Busy())
        return;
    if (DrawingSaver->Count() > 0 && !Messages().AskYesNo(SUnsavedDrawingLost))
        return;
    const std::string fileName = FileDialogs().OpenFileName(
        {.Title = SOpenSlide, .Filter = SSlideFilter, .InitialDir = openSlideDir_, .DefaultExt = "ini"});
    if (fileName.empty())
        return;
    // A cancelled dialog returns above, so it keeps this starting folder for the next time.
    openSlideDir_.clear();
    SetFileStatusText(fileName);
    LoadSlideFile(fileName);
}

namespace {

// The registered system whose catalogue name is exactly `name`, or null.
TSystem* FindExactly(const std::string& name) {
    for (std::int32_t i = 0; i < SystemList->Count(); ++i)
        if (SystemList->Names(i) == name)
            return SystemList->Objects(i);
    return nullptr;
}

// The position in DrawTypeNames is itself the plot kind's number, since LoadSlideFile casts it
// straight to DrawType: the order of that table must match DrawTypes. -1 means that no name
// matched.
int DrawTypeIndex(const std::string& name) {
    for (std::size_t k = 0; k < DrawTypeNames.size(); ++k)
        if (SameCatalogueName(DrawTypeNames[k], name))
            return static_cast<int>(k);
    return -1;
}

} // namespace

// Up to the release of the old system this method returns without replacing CurrentSystem. After
// that the found system stays current even if its slide turns out to be invalid or is refused.
void TTvMainForm::LoadSlideFile(const std::string& fileName) {
    if (Busy())
        return;
    // Everything below, the system's own reading included, reads the file once.
    const TIniReadScope reading(fileName);
    std::string systemName;
    if (ReadIniString(fileName, "[System]", "Name", systemName) == 0) {
        Messages().ShowMessage(SSlideNotFound);
        return;
    }
    TSystem* found = FindExactly(systemName);
    if (!found) {
        // A system the catalogue does not know gets one chance to be imported from the slide. The
        // second search, not the import's result alone, decides whether loading goes on.
        if (!ImportSlideSystem(fileName))
            return;
        found = FindExactly(systemName);
        if (!found)
            return;
    }

    TSystem* old = CurrentSystem;
    // This also happens when the slide belongs to the system already current, so its earlier data
    // is cleared before the new data is read.
    if (old)
        ReleaseCurrentSystem();
    FScaleSaver->Clear();
    CurrentSystem = found;
    if (found != old)
        CurrentPointLabel->clear(); // the coordinates were the previous system's
    SetPlotCursor();
    if (!old || !commandsEnabled_)
        EnableCommands();
    if ((!old || old->DrawType != DrawTypes::Fractal) && found->DrawType == DrawTypes::Fractal)
        PaletteOn();
    ShowStateText();

    bool invalid = false;
    {
        SetDrawingBusy(true);
        SetStatusText(SLoading);
        // Held in an optional so that the hourglass can end before SaveScale, whose error message
        // then comes up without it.
        std::optional<BusyCursor> hourglass(std::in_place);
        StopDrawingFlag = false;
        try {
            ResizePicture();
            std::string drawTypeName;
            ReadIniString(fileName, "[Graph]", "DrawType", drawTypeName);
            const int drawType = DrawTypeIndex(drawTypeName);
            if (drawType < 0) {
                Messages().ShowMessage(SInvalidSlideFile);
                // An unknown plot kind still goes through the common end of the busy state; the
                // flag skips just the last state text and the pointer move.
                invalid = true;
            } else {
                const std::uint8_t oldDrawType = found->DrawType;
                // The plot kind is set before LoadSlide runs. No reinstall is needed, because the
                // previous system's items left the menus in ReleaseCurrentSystem.
                ShowDrawType(*found, static_cast<std::uint8_t>(drawType), false);
                FullData1->setChecked(false);
                found->StartNewSeparatrix = true;
                // An escape-time slide paints through the palette, whatever the system showed before.
                if (found->DrawType == DrawTypes::Fractal)
                    PaletteOn();
                if (found->DrawType != DrawTypes::Fractal)
                    Gauge1Panel->show();
                LoadProgressGauge->SetProgress(0);
                std::int16_t result = 0;
                // Caught here and not by the outer handler: result stays 0, so an exception takes
                // the same way back as a refusal, with the gauge hidden and the old plot kind
                // restored.
                try {
                    result = found->LoadSlide(fileName, PlotCanvas(), PictureCanvas());
                } catch (const std::exception& e) {
                    Messages().ShowMessage(e.what());
                }
                Gauge1Panel->hide();
                if (result == 0) {
                    // A slide the system refused leaves it as it was, its plot kind included.
                    if (found->DrawType != oldDrawType)
                        ShowDrawType(*found, oldDrawType, true);
                    // ResizePicture has already filled the picture with the background, so without
                    // this a refused slide would leave an empty plot.
                    found->DrawAxes(true, PlotCanvas(), PictureCanvas());
                }
                CurrentPointLabel->setVisible(found->WindowDim == 2);
            }
        } catch (const std::exception& e) {
            Messages().ShowMessage(e.what());
        }
        SetStatusText("");
        SetDrawingBusy(false);
        hourglass.reset();
        try {
            SaveScale(*found);
        } catch (const std::exception& e) {
            Messages().ShowMessage(e.what());
        }
    }
    if (invalid || CurrentSystem != found)
        return;
    ShowStateText();
    if (found->WindowDim == 2 && found->DrawType != DrawTypes::Fractal)
        MovePointerToLastPoint(*found);
}

// Brings the caption, the enabled commands and the system's own menu items in line with the plot
// kind. Pass true for `reinstall` when the system's items are already in the menus: they are taken
// out first, so that they are not installed twice.
void TTvMainForm::ShowDrawType(TSystem& system, std::uint8_t drawType, bool reinstall) {
    system.DrawType = drawType;
    const std::string caption = system.GetCaption();
    setWindowTitle(QString::fromStdString(caption));
    SetApplicationTitle(caption);
    UpdateCommandsForDrawType(system.DrawType);
    // The system's own items may depend on the plot kind.
    if (reinstall) {
        system.RemoveMenuItems();
        ResetSpareItems();
    }
    system.InstallMenuItems(FMainSpareItems, FPopupSpareItems, mainSeparator_, popupSeparator_);
    if (RussianInterface())
        system.SetRussianCaptions();
}

void TTvMainForm::Saveasslide1Click() {
    TSystem* system = CurrentSystem;
    if (Busy() || !system)
        return;
    const std::string fileName = FileDialogs().SaveFileName(
        {.Title = SSaveAsSlide, .Filter = SSlideFilter, .InitialDir = saveSlideDir_, .DefaultExt = "ini"});
    if (fileName.empty())
        return;
    saveSlideDir_.clear();
    SetFileStatusText(fileName);
    SetStatusText(SSaving);
    // While this is set, closeEvent answers a close request by raising StopSavingFlag, and
    // PaintBox1Paint puts the saving text back after a repaint.
    FSaving = true;
    StopSavingFlag = false;
    {
        BusyCursor hourglass;
        try {
            if (system->SaveSlide(fileName, FullData1->isChecked()) == 0) {
                // Nothing was written over the old file; the user learns why.
                const std::string& reason = SlideSaveError();
                Messages().ShowMessage(reason.empty() ? SCannotSaveSlide : SCannotSaveSlide + ": " + reason);
            }
        } catch (const std::exception& e) {
            Messages().ShowMessage(SCannotSaveSlide + ": " + e.what());
        }
    }
    SetStatusText("");
    FSaving = false;
}

void TTvMainForm::FullData1Click() {
    if (Busy())
        return;
    // Command has already undone Qt's own toggle, so this is the one change that counts: an
    // unchecked item ends up checked.
    FullData1->setChecked(!FullData1->isChecked());
}

// ---- Pictures and printing ----

void TTvMainForm::Savepicture1Click() {
    TSystem* system = CurrentSystem;
    if (Busy() || !system)
        return;
    // The dialog reports the chosen filter here: 2 writes EPS, and anything else, the initial 1
    // included, writes BMP.
    int filter = 1;
    const std::string fileName = FileDialogs().SaveFileName(
        {.Title = SSavePicture, .Filter = SPictureFilter, .InitialDir = pictureDir_}, &filter);
    if (fileName.empty())
        return;
    pictureDir_.clear();
    // A redraw that is due runs first, so that the file gets what the window shows.
    InvalidatePicture();
    ProcessMessagesNow();
    // The messages just handled may have started another command or changed the current system.
    if (Busy() || CurrentSystem != system)
        return;
    SetStatusText(SSaving);
    // With painting detached PaintBox1Paint returns at once, so no redraw changes the picture
    // while it is being written. The former state is put back afterwards, unless no system is
    // left.
    const bool attached = paintAttached_;
    paintAttached_ = false;
    {
        BusyCursor hourglass;
        try {
            if (filter == 2)
                system->SaveEPS(ForceExtension(fileName, "eps"), *FBitmap, FBitmap->Width(),
                                FBitmap->Height());
            else
                SaveBitmap(ForceExtension(fileName, "bmp"));
        } catch (const std::exception& e) {
            Messages().ShowMessage(SCannotSavePicture + ": " + e.what());
        }
    }
    paintAttached_ = attached && CurrentSystem != nullptr;
    SetStatusText("");
    InvalidatePicture();
}

void TTvMainForm::SaveBitmap(const std::string& fileName) {
    // A 24-bit bitmap, through the safe writer: a failure leaves an old file whole.
    const QImage image = FBitmap->Image().convertToFormat(QImage::Format_RGB888);
    // Encoding goes to memory first, so a failure there is thrown before the target file is
    // touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP"))
        throw Exception("The picture could not be written");
    std::string error;
    if (!WriteFileSafely(fileName, std::string_view(bytes.constData(), std::size_t(bytes.size())), &error))
        throw Exception(error);
}

void TTvMainForm::Print1Click() {
    if (Busy() || !CurrentSystem)
        return;
    PrinterService& printer = Printers();
    if (!printer.Setup())
        return;
    ProcessMessagesNow();
    if (Busy() || !CurrentSystem)
        return;
    if (!printer.CanPrintBitmaps()) {
        Messages().ShowMessage("Printer can't print bitmaps");
        return;
    }
    // The picture at its size on the screen, or shrunk to the page.
    const TRect target = PrintPlacement(FBitmap->Width(), FBitmap->Height(), PaintBox1->logicalDpiX(),
                                        PaintBox1->logicalDpiY(), printer.Page());
    try {
        printer.PrintPicture(FBitmap->Image(), target, ApplicationTitle());
    } catch (const std::exception& e) {
        Messages().ShowMessage(SPrintError + ": " + e.what());
    }
}

// ---- Palettes ----

void TTvMainForm::LoadPalette1Click() {
    if (Busy())
        return;
    const std::string fileName = FileDialogs().OpenFileName(
        {.Title = SLoadPalette, .Filter = SPaletteFilter, .InitialDir = paletteDir_, .DefaultExt = "plt"});
    if (fileName.empty())
        return;
    paletteDir_.clear();
    ColorCycler->LoadPaletteFile(fileName);
    ColorCycler->ResetCycle();
    // Pictures painted through the palette show its new colours at once.
    FBitmap->RecolourFromPalette();
    // The window's canvas has pixels of its own; recolouring FBitmap alone would leave the old
    // colours on the screen until the next copy in PlotPaintEvent.
    PaintBox1->Canvas().RecolourFromPalette();
}

} // namespace tv
