// The colour commands of the main window: drawing, background and axes colours, and colour cycling of
// escape-time pictures.
#include "ui/MainForm.h"

#include "core/ColorCycler.h"
#include "core/GraphSettings.h"
#include "core/System.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"
#include "platform/ImageCanvas.h"
#include "ui/PlotControl.h"

#include <QAction>
#include <QTimer>

namespace tv {

void TTvMainForm::Foreground1Click() {
    if (Busy())
        return;
    TColor color = GraphSettings.DrawColor;
    // The next drawings take it; nothing is repainted.
    if (ColorDialogs().ChooseColor(color, SForegroundColor))
        GraphSettings.DrawColor = color;
}

void TTvMainForm::Background1Click() {
    if (Busy())
        return;
    TColor color = GraphSettings.BackColor;
    if (!ColorDialogs().ChooseColor(color, SBackgroundColor))
        return;
    GraphSettings.BackColor = color;
    ScaleChanged();
}

void TTvMainForm::Axes1Click() {
    if (Busy())
        return;
    TColor color = GraphSettings.AxesColor;
    if (!ColorDialogs().ChooseColor(color, SAxesColor))
        return;
    GraphSettings.SetAxesColor(color);
    ScaleChanged();
}

void TTvMainForm::ColorCycling1Click() {
    if (Busy())
        return;
    if (!CurrentSystem || CurrentSystem->DrawType != DrawTypes::Fractal)
        return;
    if (ColorCyclingTimer->isActive()) {
        // Switching off keeps the rotation reached.
        StopColorCycling();
    } else {
        Colorcycling1->setChecked(true);
        ColorCyclingTimer->start();
    }
}

void TTvMainForm::StopColorCycling() {
    ColorCyclingTimer->stop();
    Colorcycling1->setChecked(false);
}

void TTvMainForm::ColorCyclingTimerTimer() {
    ColorCycler->CycleStep();
    FBitmap->RecolourFromPalette();
    PaintBox1->Canvas().RecolourFromPalette();
    // A stop request that no computation takes stops the cycling; one that a running drawing has yet to
    // see is left to it.
    if (StopDrawingFlag && !FDrawing) {
        StopDrawingFlag = false;
        StopColorCycling();
    }
}

} // namespace tv
