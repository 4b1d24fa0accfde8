// Drawing control of the main window: the busy state, the enabling of commands, Select, Draw, the redraw
// of stored drawings, resizing, the status bar, cursors and the two point labels.
#include "ui/MainForm.h"

#include "core/ColorCycler.h"
#include "core/GraphSettings.h"
#include "core/Saver.h"
#include "core/System.h"
#include "core/TvConsts.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/ImageCanvas.h"
#include "ui/ActionMenuItem.h"
#include "ui/ChooseSystemForm.h"
#include "ui/PlotControl.h"
#include "ui/QGauge.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace tv {

namespace {

QString FromCrLf(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

} // namespace

Canvas* TTvMainForm::PlotCanvas() {
    return &PaintBox1->Canvas();
}

Canvas* TTvMainForm::PictureCanvas() {
    return FBitmap.get();
}

// ---- Busy state, status bar, labels ----

void TTvMainForm::SetDrawingBusy(bool value) {
    FDrawing = value;
    if (CurrentSystem)
        Gauge2Panel->setVisible(value);
    Gauge2->SetProgress(0);
}

void TTvMainForm::SetStatusText(const std::string& text) {
    StatusPanels[0]->setText(QString::fromStdString(text));
    // A long operation does not return to the event loop before it ends: show the text now.
    StatusPanels[0]->repaint();
}

void TTvMainForm::SetFileStatusText(const std::string& text) {
    StatusPanels[2]->setText(QString::fromStdString(text));
    StatusPanels[2]->repaint();
}

std::string TTvMainForm::StatusText(int panel) const {
    if (panel < 0 || panel > 2)
        return {};
    return StatusPanels[std::size_t(panel)]->text().toStdString();
}

void TTvMainForm::ShowStateText() {
    if (!CurrentSystem)
        return;
    InitialPointLabel->setText(FromCrLf(CurrentSystem->GetStateText()));
    FitPointPanel();
    InitialPointLabel->repaint();
}

namespace {

// The widest line of `text` in `font`; with `wideValues` every value after a '=' counts as one with seven
// integer digits and a sign.
int WidestLine(const QFont& font, const QString& text, bool wideValues) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (const qsizetype eq = line.indexOf(QLatin1Char('=')); wideValues && eq >= 0)
            line = line.left(eq + 1) + QStringLiteral("-0000000.0000");
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

} // namespace

void TTvMainForm::FitPointPanel() {
    // A new system starts from a width that holds its state with values up to seven integer digits; while
    // it stays, the panel only grows (to the longest text shown), so the plot does not change size with
    // every new point.
    int widest = WidestLine(InitialPointLabel->font(), InitialPointLabel->text(), false);
    if (!CurrentPointLabel->isHidden())
        widest = std::max(widest, WidestLine(CurrentPointLabel->font(), CurrentPointLabel->text(), false));
    int width = PointPanel->width();
    if (CurrentSystem != pointPanelSystem_) {
        pointPanelSystem_ = CurrentSystem;
        width = PointPanelWidth;
        widest = std::max(widest, WidestLine(InitialPointLabel->font(), InitialPointLabel->text(), true));
    }
    const QMargins margins = PointPanel->layout()->contentsMargins();
    // Two pixels more: a label may lay its text out a pixel wider than the font reports.
    width = std::max(width, widest + margins.left() + margins.right() + 2);
    if (width != PointPanel->width())
        PointPanel->setFixedWidth(width);
}

void TTvMainForm::ShowPointText(std::int32_t x, std::int32_t y) {
    if (!CurrentSystem || CurrentSystem->WindowDim != 2) {
        CurrentPointLabel->hide();
        return;
    }
    CurrentPointLabel->show();
    try {
        CurrentPointLabel->setText(FromCrLf(CurrentSystem->GetPointText(x, y)));
    } catch (const std::exception&) {
        // A point outside what the scale can map has no coordinates to show.
        CurrentPointLabel->clear();
    }
    FitPointPanel();
    CurrentPointLabel->repaint();
}

std::string TTvMainForm::PictureSizeText() const {
    return std::to_string(FBitmap ? FBitmap->Width() : 0) + "x" +
           std::to_string(FBitmap ? FBitmap->Height() : 0);
}

void TTvMainForm::SetPlotCursor() {
    const bool plane = CurrentSystem && CurrentSystem->WindowDim == 2;
    if (plane && targetCursor_)
        PaintBox1->setCursor(*targetCursor_);
    else
        PaintBox1->unsetCursor();
}

// ---- Enabling of commands ----

void TTvMainForm::SetEditCommandsEnabled(bool enabled) {
    Edit1->menuAction()->setEnabled(enabled);
    // Shortcuts of items in a disabled menu would still act.
    for (QAction* a : Edit1->actions())
        a->setEnabled(enabled);
    for (QAction* a : Color1->actions())
        a->setEnabled(enabled);
}

void TTvMainForm::DisableCommands() {
    for (QAction* a :
         {Saveasslide1,  Savepicture1, Print1,     Showpoint1, Boxedaxes1,  Draw1,       Count1,
          Graph1,        FullData1,    SaveSlSBtn, SavePSBtn,  PrintSBtn,   InitPntSBtn, SysParSBtn,
          ForeColorSBtn, ClearSBtn,    DrawSBtn,   UndoSBtn,   CountOpSBtn, GrOpSBtn})
        a->setEnabled(false);
    SetEditCommandsEnabled(false);
    paintAttached_ = false;
    popupAttached_ = false;
    PaintBox1->OnKeyDown = nullptr;
    commandsEnabled_ = false;
}

void TTvMainForm::EnableCommands() {
    for (QAction* a : {Saveasslide1, Savepicture1, Print1,     Showpoint1,    Boxedaxes1, Draw1,
                       Count1,       Graph1,       FullData1,  OpenSlSBtn,    SaveSlSBtn, SavePSBtn,
                       PrintSBtn,    InitPntSBtn,  SysParSBtn, ForeColorSBtn, ClearSBtn,  DrawSBtn,
                       UndoSBtn,     CountOpSBtn,  GrOpSBtn,   ChooseSBtn,    NewSysSBtn, EdSysPSBtn})
        a->setEnabled(true);
    SetEditCommandsEnabled(true);
    paintAttached_ = true;
    popupAttached_ = true;
    PaintBox1->OnKeyDown = [this](QKeyEvent& e) { PaintBox1KeyDown(e); };
    commandsEnabled_ = true;
}

void TTvMainForm::UpdateCommandsForDrawType(std::uint8_t drawType) {
    const bool fractal = drawType == DrawTypes::Fractal;
    if (!fractal)
        for (QAction* a : {Foreground1, ForegroundColor1, ForeColorSBtn})
            a->setEnabled(true);
    for (QAction* a : {Undo1, Undo2, UndoSBtn, InitialPoint1, InitialPoint2, InitPntSBtn})
        a->setEnabled(!fractal);
    if (CurrentSystem)
        UpdateFullData(*CurrentSystem);
    // Colour cycling recolours the picture's palette pixels, which works on every display.
    Colorcycling1->setEnabled(fractal);
    const std::string& caption = drawType == DrawTypes::PDE ? SMenuInitialConditions : SMenuInitialPoint;
    InitialPoint1->setText(QString::fromStdString(caption));
    InitialPoint2->setText(QString::fromStdString(caption));
    ApplyToolbarHints();
}

void TTvMainForm::UpdateFullData(TSystem& system) {
    FullData1->setEnabled(system.CanSaveFullData());
}

// ---- Select ----

void TTvMainForm::Choose1Click() {
    if (Busy())
        return;
    if (DrawingSaver->Count() > 0 && !Messages().AskYesNo(SUnsavedDrawingLost))
        return;
    if (CurrentSystem && CurrentSystem->DrawType == DrawTypes::Fractal)
        StopColorCycling();
    if (!chooseForm_ || chooseForm_->CategoryBoxes.empty()) {
        Messages().ShowMessage(SNoSystems);
        return;
    }
    if (!chooseForm_->Execute())
        return;
    if (TSystem* chosen = chooseForm_->ChosenSystem())
        SelectSystem(chosen);
}

void TTvMainForm::SelectSystem(TSystem* chosen) {
    if (!chosen || Busy())
        return;
    TSystem* old = CurrentSystem;
    if (old && old != chosen)
        ReleaseCurrentSystem();
    CurrentSystem = chosen;
    try {
        if ((!old || old->DrawType != DrawTypes::Fractal) && chosen->DrawType == DrawTypes::Fractal)
            PaletteOn();
        ResizePicture();
        const std::string caption = chosen->GetCaption();
        setWindowTitle(QString::fromStdString(caption));
        SetApplicationTitle(caption);
        chosen->SetScale();
        SetPlotCursor();
        // The pointer's coordinates shown so far belong to the previous system's plot.
        if (chosen != old)
            CurrentPointLabel->clear();
        CurrentPointLabel->setVisible(chosen->WindowDim == 2);
        FullData1->setChecked(false);
        if (!old || !commandsEnabled_)
            EnableCommands();
        UpdateCommandsForDrawType(chosen->DrawType);
        chosen->InstallMenuItems(FMainSpareItems, FPopupSpareItems, mainSeparator_, popupSeparator_);
        if (RussianInterface())
            chosen->SetRussianCaptions();
        chosen->DrawAxes(true, PlotCanvas(), PictureCanvas());
        SaveScale(*chosen);
        chosen->StartNewSeparatrix = true;
        if (chosen->UsesPalette())
            ColorCycler->RestoreDefaultPalette();
        SetFileStatusText("");
        chosen->EditParameters();
        if (CurrentSystem == chosen)
            ShowStateText();
    } catch (const std::exception& e) {
        Messages().ShowMessage(e.what());
    }
}

void TTvMainForm::SaveScale(TSystem& system) {
    const std::int32_t count = system.WindowDim == 3 ? 3 : 2;
    FScaleSaver->SaveScale(system.DrawType, count, std::span<TAxis* const>(&system.CurAxis[1], 3));
}

// ---- Draw ----

void TTvMainForm::Draw1Click() {
    if (Busy() || !CurrentSystem)
        return;
    TSystem* system = CurrentSystem;
    SetDrawingBusy(true);
    SetStatusText(SDrawing);
    std::optional<BusyCursor> hourglass(std::in_place);
    popupAttached_ = false;
    // A stop asked for while nothing was running (a close during a save or a redraw) is not this drawing's.
    StopDrawingFlag = false;
    std::int16_t result = 0;
    try {
        if (system->DrawType == DrawTypes::Fractal) {
            system->DrawAxes(true, PlotCanvas(), PictureCanvas());
            PaletteOn();
        }
        result = system->Draw(PlotCanvas(), PictureCanvas());
    } catch (const std::exception& e) {
        result = 0;
        Messages().ShowMessage(e.what());
    }
    popupAttached_ = commandsEnabled_;
    hourglass.reset();
    SetDrawingBusy(false);
    SetStatusText("");
    if (CurrentSystem != system)
        return;
    ShowStateText();
    if (system->WindowDim == 2 && result == 1 && system->DrawType != DrawTypes::Fractal)
        MovePointerToLastPoint(*system);
}

void TTvMainForm::MovePointerToLastPoint(TSystem& system) {
    try {
        const TPoint p = system.GetScreenPos();
        const QPoint global = PaintBox1->mapToGlobal(QPoint(p.X, p.Y));
        Cursors().SetCursorPos({global.x(), global.y()});
    } catch (const EInvalidOp&) {
        // A point at infinity or not a number has no place on the screen.
    } catch (const std::exception& e) {
        Messages().ShowMessage(e.what());
    }
}

// ---- Painting ----

void TTvMainForm::ScaleChanged() {
    FScaleChanged = true;
    PaintBox1->update();
    if (redrawPosted_)
        return;
    redrawPosted_ = true;
    // The redraw runs outside the control's paint event: it may process events itself, which a paint
    // event must not.
    QMetaObject::invokeMethod(
        this,
        [this] {
            redrawPosted_ = false;
            if (FScaleChanged)
                PaintBox1Paint();
        },
        Qt::QueuedConnection);
}

void TTvMainForm::InvalidatePicture() {
    pictureNewer_ = true;
    PaintBox1->update();
}

void TTvMainForm::PlotPaintEvent() {
    if (!pictureNewer_ || !FBitmap)
        return;
    pictureNewer_ = false;
    PaintBox1->BackBuffer().CopyFrom(*FBitmap);
    PaintBox1->BackBuffer().TakeTouched();
}

void TTvMainForm::PaintBox1Paint() {
    // Detached during its own run and while no system is current.
    if (!paintAttached_ || !CurrentSystem)
        return;
    TSystem* system = CurrentSystem;
    paintAttached_ = false;
    FRepainting = true;
    if (FScaleChanged) {
        // Cleared first: a change made while the redraw runs asks for one more.
        FScaleChanged = false;
        if (FDrawing)
            GraphSettings.RepaintedWhileDrawing = true;
        BusyCursor hourglass;
        SetStatusText(SRefreshing);
        try {
            system->Redraw(PlotCanvas(), PictureCanvas());
            if (system->DrawType == DrawTypes::Fractal && system->Dimension != 3 && DrawingSaver->Count() > 0)
                QMetaObject::invokeMethod(
                    this, [this] { Draw1Click(); }, Qt::QueuedConnection);
        } catch (const std::exception& e) {
            Messages().ShowMessage(e.what());
        }
    } else {
        InvalidatePicture();
    }
    FRepainting = false;
    SetStatusText(FDrawing ? SDrawing : FSaving ? SSaving : std::string());
    paintAttached_ = CurrentSystem != nullptr && commandsEnabled_;
    PaintBox1->setFocus(Qt::OtherFocusReason);
    if (FScaleChanged && CurrentSystem)
        ScaleChanged();
}

// ---- Size ----

void TTvMainForm::FormResize() {
    if (!FBitmap)
        return;
    StopColorCycling();
    try {
        ResizePicture();
    } catch (const std::exception& e) {
        Messages().ShowMessage(e.what());
        return;
    }
    if (CurrentSystem) {
        try {
            CurrentSystem->SetScale();
        } catch (const std::exception&) {
            // The redraw that follows sets the scale again and shows what is wrong.
        }
        ScaleChanged();
        if (FDrawing && CurrentSystem->DrawType == DrawTypes::Fractal) {
            StopDrawingFlag = true;
            return;
        }
    }
    if (isActiveWindow())
        PaintBox1->setFocus(Qt::OtherFocusReason);
}

void TTvMainForm::ResizePicture() {
    const int w = PaintBox1->width();
    const int h = PaintBox1->height();
    GraphSettings.PlotRect = {0, 0, w, h};
    GraphSettings.PictureWidth = w;
    GraphSettings.PictureHeight = h;
    if (FBitmap->Width() != w || FBitmap->Height() != h) {
        if (!FBitmap->Resize(w, h))
            throw Exception(SNotEnoughMemory);
    }
    FBitmap->SetBrushColor(PaintBox1->Color());
    FBitmap->FillRect({0, 0, w, h});
    StatusPanels[1]->setText(QString::fromStdString(PictureSizeText()));
    InvalidatePicture();
}

// ---- Palette steps of escape-time pictures ----

void TTvMainForm::PaletteOn() {
    ColorCycler->RealizeInto(PlotCanvas());
}

void TTvMainForm::PaletteOff() {
    ColorCycler->SelectOldPalette(PlotCanvas());
}

} // namespace tv
