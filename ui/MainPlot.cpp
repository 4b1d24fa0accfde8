// What the user does on the plot itself (zoom rectangle, click to set the point and draw, keys) and the
// editing commands of the Edit, View and Options menus.
#include "ui/MainForm.h"

#include "core/ColorCycler.h"
#include "core/GraphSettings.h"
#include "core/Saver.h"
#include "core/System.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"
#include "platform/ImageCanvas.h"
#include "ui/PlotControl.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

namespace tv {

namespace {

// Inverts the outline of r (Right and Bottom exclusive) in the image, every other pixel when dotted, so
// that a second call at the same place restores the picture. Returns the area touched.
QRect InvertOutline(QImage& image, const TRect& r, bool dotted) {
    // Right and Bottom are exclusive, so the last pixels drawn lie one before them: {10, 20, 13,
    // 22} covers x 10 to 12 and y 20 to 21. A rectangle without area gives an empty QRect, and
    // DrawRubberBand then repaints nothing.
    const int left = r.Left;
    const int top = r.Top;
    const int right = r.Right - 1;
    const int bottom = r.Bottom - 1;
    if (right < left || bottom < top)
        return {};
    auto invert = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
            return;
        // The parity is taken from the image coordinates and not from the corner of r, so the same
        // pixels are left out whichever rectangle asks: (10, 20) is inverted, (11, 20) is skipped.
        if (dotted && (x + y) % 2 != 0)
            return;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // XOR with the three colour bytes turns a colour into its complement and leaves alpha
        // alone; the same XOR again restores it. The cast needs an image of 32 bits a pixel.
        line[x] ^= 0x00FFFFFF;
    };
    for (int x = left; x <= right; ++x) {
        invert(x, top);
        // A frame one pixel high must not be inverted twice, which would erase it; the vertical
        // sides below leave out the corners for the same reason.
        if (bottom != top)
            invert(x, bottom);
    }
    for (int y = top + 1; y < bottom; ++y) {
        invert(left, y);
        if (right != left)
            invert(right, y);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

// ---- The zoom rectangle ----

void TTvMainForm::DrawRubberBand(const TRect& r, bool onBitmap) {
    // A dotted frame on plots, a solid inverted one on escape-time pictures, where dots would vanish
    // among the colours.
    const bool dotted = !(CurrentSystem && CurrentSystem->DrawType == DrawTypes::Fractal);
    // The frame in the bitmap is drawn without a repaint, whereas the one in the back buffer
    // follows the mouse and has to reach the screen, so just the touched area is repainted.
    if (onBitmap) {
        InvertOutline(FBitmap->Image(), r, dotted);
        return;
    }
    const QRect touched = InvertOutline(PaintBox1->BackBuffer().Image(), r, dotted);
    if (!touched.isEmpty())
        PaintBox1->update(touched);
}

// Erases the frame by inverting it a second time at its last place. FSelecting stays set: while
// the button is held, the next move starts a new selection at its own position, and
// FSelectionCancelled keeps the release from counting as a click.
void TTvMainForm::CancelRubberBand() {
    if (FEndX != FStartX && FEndY != FStartY)
        DrawRubberBand({FStartX, FStartY, FEndX, FEndY}, false);
    FRubberBand = false;
    FRestartSelection = true;
    FSelectionCancelled = true;
    SetPlotCursor();
    FEndX = FStartX;
    FEndY = FStartY;
}

void TTvMainForm::PaintBox1MouseDown(QMouseEvent& event) {
    if (!MouseSelectionArmed || event.button() != Qt::LeftButton || Busy() || ColorCyclingTimer->isActive())
        return;
    FRubberBand = false;
    FSelectionCancelled = false;
    const QPoint p = event.position().toPoint();
    const TRect& plot = GraphSettings.PlotRect;
    if (CurrentSystem && CurrentSystem->WindowDim == 2 && p.x() >= plot.Left && p.y() <= plot.Bottom) {
        popupAttached_ = false;
        FSelecting = true;
        FStartX = FEndX = p.x();
        FStartY = FEndY = p.y();
    }
}

void TTvMainForm::PaintBox1MouseMove(QMouseEvent& event) {
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
        MouseSelectionArmed = false;
        return;
    }
    const QPoint p = event.position().toPoint();
    if (CurrentSystem && CurrentSystem->WindowDim == 2)
        ShowPointText(p.x(), p.y());
    if (!FSelecting || Busy())
        return;
    if (FRubberBand) {
        // The old frame has to go before FEndX and FEndY change, because only the same rectangle
        // inverts it back.
        if (FEndX != FStartX && FEndY != FStartY)
            DrawRubberBand({FStartX, FStartY, FEndX, FEndY}, false);
        // Dragging back to within the threshold of the start takes the frame away and also rules
        // out a click on release. The start stays, so a frame can grow again from the same corner.
        if (p.x() - FStartX < DragThreshold || p.y() - FStartY < DragThreshold) {
            FRubberBand = false;
            SetPlotCursor();
            FEndX = FStartX;
            FEndY = FStartY;
            FSelectionCancelled = true;
        } else {
            const TRect& plot = GraphSettings.PlotRect;
            FEndX = std::min(p.x(), plot.Right);
            FEndY = std::min(p.y(), plot.Bottom);
            DrawRubberBand({FStartX, FStartY, FEndX, FEndY}, false);
        }
    } else if (FRestartSelection) {
        FRestartSelection = false;
        FStartX = p.x();
        FStartY = p.y();
        FSelectionCancelled = true;
    } else if (p.x() - FStartX >= DragThreshold && p.y() - FStartY >= DragThreshold) {
        // A frame begins only after a drag to the right and down by at least DragThreshold both
        // ways; a shorter movement leaves the press a plain click unless it was cancelled before.
        FRubberBand = true;
        PaintBox1->setCursor(Qt::SizeFDiagCursor);
    }
}

void TTvMainForm::PaintBox1MouseUp(QMouseEvent& event) {
    if (!MouseSelectionArmed || !CurrentSystem || !FSelecting || event.button() != Qt::LeftButton || Busy())
        return;
    FSelecting = false;
    popupAttached_ = commandsEnabled_;
    TSystem* system = CurrentSystem;
    try {
        if (FRubberBand) {
            FRubberBand = false;
            SetPlotCursor();
            if (FEndX - FStartX >= DragThreshold && FEndY - FStartY >= DragThreshold) {
                const TRect r{FStartX, FStartY, FEndX, FEndY};
                DrawRubberBand(r, true);
                if (event.modifiers() & Qt::ShiftModifier)
                    Savepicture1Click();
                // The rectangle was measured on `system`; if another one is current after saving,
                // the zoom is dropped.
                if (CurrentSystem != system)
                    return;
                system->ZoomToRect(r);
                SaveScale(*system);
                if (system->DrawType == DrawTypes::Fractal)
                    Draw1Click();
                else
                    ScaleChanged();
            }
        } else if (system->WindowDim == 2 && !FSelectionCancelled) {
            // A click without a drag sets the initial point there and starts a new separatrix from
            // it. For a PDE only the point is set; other systems draw at once, backwards with Ctrl
            // where they can.
            system->MouseSetPoint(FStartX, FStartY);
            ShowStateText();
            system->StartNewSeparatrix = true;
            if (system->DrawType != DrawTypes::PDE) {
                if ((event.modifiers() & Qt::ControlModifier) && system->CanDrawBackwards())
                    DrawBackwards();
                else
                    Draw1Click();
            }
        }
    } catch (const std::exception& e) {
        Messages().ShowMessage(e.what());
    }
}

void TTvMainForm::PaintBox1KeyDown(QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FRubberBand)
            return;
        if ((event.modifiers() & Qt::ControlModifier) && CurrentSystem && CurrentSystem->CanDrawBackwards())
            DrawBackwards();
        else
            Draw1Click();
        return;
    case Qt::Key_Escape:
        // Escape stops one thing at a time: a running drawing first, then a save, then the zoom
        // frame. The first two are only flagged here, and the work ends when it looks at its flag.
        if (FDrawing)
            StopDrawingFlag = true;
        else if (FSaving)
            StopSavingFlag = true;
        else if (FRubberBand)
            CancelRubberBand();
        return;
    case Qt::Key_Space:
        if (CurrentSystem && CurrentSystem->DrawType == DrawTypes::Fractal)
            ColorCycling1Click();
        return;
    case Qt::Key_F1:
        Help().ShowHelp(1002);
        return;
    default:
        return;
    }
}

void TTvMainForm::PlotContextMenu(const QPoint& pos) {
    if (popupAttached_ && commandsEnabled_ && !Busy())
        GrWinMenu->popup(PaintBox1->mapToGlobal(pos));
}

// Draws with the time step reversed and then reverses it again, so that the step has its old sign
// for the next drawing. Both reversals go to the pointer taken at the start and not to
// CurrentSystem. A system that cannot go backwards is drawn forwards.
void TTvMainForm::DrawBackwards() {
    TSystem* system = CurrentSystem;
    if (!system || !system->CanDrawBackwards()) {
        Draw1Click();
        return;
    }
    system->ReverseTimeStep();
    Draw1Click();
    system->ReverseTimeStep();
}

// ---- Edit menu ----

void TTvMainForm::Undo1Click() {
    TSystem* system = CurrentSystem;
    if (Busy() || !system)
        return;
    system->Undo(PlotCanvas(), PictureCanvas());
    ShowStateText();
    if (DrawingSaver->Count() == 0)
        system->StartNewSeparatrix = true;
}

void TTvMainForm::Undoscale1Click() {
    TSystem* system = CurrentSystem;
    // The first saved scale is the one to return to in the end and is not dropped here: with two
    // saved, the top one goes and the first is restored; with one left the command does nothing.
    if (Busy() || !system || FScaleSaver->Count() <= 1)
        return;
    FScaleSaver->DropTopScale();
    FScaleSaver->RestoreScale(std::span<TAxis* const>(&system->CurAxis[1], 3));
    ScaleChanged();
}

void TTvMainForm::Refresh1Click() {
    if (Busy())
        return;
    InvalidatePicture();
}

void TTvMainForm::RefreshAxes1Click() {
    if (Busy() || !CurrentSystem)
        return;
    CurrentSystem->DrawAxes(false, PlotCanvas(), PictureCanvas());
}

void TTvMainForm::Clear1Click() {
    TSystem* system = CurrentSystem;
    if (Busy() || !system || DrawingSaver->Count() == 0)
        return;
    if (!Messages().AskYesNo(SConfirmClear))
        return;
    if (system->DrawType == DrawTypes::Fractal)
        StopColorCycling();
    system->ClearExtraData();
    system->ClearData();
    system->DrawAxes(true, PlotCanvas(), PictureCanvas());
    system->StartNewSeparatrix = true;
}

void TTvMainForm::InitialPoint1Click() {
    TSystem* system = CurrentSystem;
    if (Busy() || !system)
        return;
    // The answer is graded: 1 leaves the data and the separatrix alone, 2 starts a new separatrix,
    // and 3 clears the data as well.
    const std::int16_t result = system->EditInitialPoint();
    if (result > 1)
        system->StartNewSeparatrix = true;
    if (result == 3)
        system->ClearData();
    ShowStateText();
}

void TTvMainForm::Systemparameters1Click() {
    TSystem* system = CurrentSystem;
    if (Busy() || !system)
        return;
    if (system->DrawType == DrawTypes::Fractal)
        StopColorCycling();
    if (system->EditParameters() == 2) {
        // Drawings of the old parameters no longer belong to the system.
        system->ClearData();
        system->DrawAxes(true, PlotCanvas(), PictureCanvas());
    }
}

// ---- Options menu ----

void TTvMainForm::Count1Click() {
    TSystem* system = CurrentSystem;
    if (Busy() || !system)
        return;
    if (system->DrawType == DrawTypes::Fractal)
        StopColorCycling();
    if (system->EditCountParams() == 2)
        system->DrawAxes(true, PlotCanvas(), PictureCanvas());
}

void TTvMainForm::Graph1Click() {
    TSystem* system = CurrentSystem;
    if (Busy() || !system)
        return;
    if (system->DrawType == DrawTypes::Fractal)
        StopColorCycling();
    const std::uint8_t old = system->DrawType;
    std::int16_t result = system->EditGraphParams();
    const std::string caption = system->GetCaption();
    setWindowTitle(QString::fromStdString(caption));
    SetApplicationTitle(caption);
    UpdateCommandsForDrawType(system->DrawType);
    FullData1->setChecked(false);
    UpdateFullData(*system);
    SetPlotCursor();
    if (result != 1)
        SaveScale(*system);
    ShowStateText();
    ShowPointText(0, 0);
    // Going into or out of the fractal type switches the palette and forces a redraw whatever the
    // dialog answered: from Fractal to Traject with result 1 no scale is saved, yet ScaleChanged
    // still runs.
    const bool wasFractal = old == DrawTypes::Fractal;
    const bool isFractal = system->DrawType == DrawTypes::Fractal;
    if (wasFractal && !isFractal) {
        PaletteOff();
        result = 2;
    } else if (!wasFractal && isFractal) {
        PaletteOn();
        result = 2;
    }
    if (result == 2)
        ScaleChanged();
}

// ---- View menu ----

void TTvMainForm::Boxedaxes1Click() {
    if (Busy())
        return;
    Boxedaxes1->setChecked(!Boxedaxes1->isChecked());
    GraphSettings.BoxedAxes = Boxedaxes1->isChecked();
    TSystem* system = CurrentSystem;
    if (system && system->WindowDim == 2 &&
        (system->DrawType == DrawTypes::Traject || system->DrawType == DrawTypes::Map))
        ScaleChanged();
}

void TTvMainForm::ShowToolbar1Click() {
    if (Busy())
        return;
    ShowToolbar1->setChecked(!ShowToolbar1->isChecked());
    ToolBarPanel->setVisible(ShowToolbar1->isChecked());
    // The bar changes the room left for the plot, so the picture gets its new size before SetScale
    // and ScaleChanged work with it.
    ResizePicture();
    if (CurrentSystem) {
        CurrentSystem->SetScale();
        ScaleChanged();
    }
}

void TTvMainForm::Showpoint1Click() {
    if (Busy() || !CurrentSystem)
        return;
    Showpoint1->setChecked(!Showpoint1->isChecked());
    PointPanel->setVisible(Showpoint1->isChecked());
    ResizePicture();
    ShowStateText();
    CurrentSystem->SetScale();
    ScaleChanged();
}

} // namespace tv
