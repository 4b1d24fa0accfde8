// The one record of picture size, plot rectangle, colours and fonts that all drawing code reads.
#pragma once

#include "platform/Canvas.h"

namespace tv {

class TGraphSettings {
public:
    // The values of an empty picture: black drawing and axes on the window background.
    TGraphSettings();
    // Stores the values; the fonts become copies of the sources in the axes colour, sized 10 (titles)
    // and 8 (tick labels).
    TGraphSettings(TColor drawColor, TColor backColor, TColor axesColor, int pictureWidth, int pictureHeight,
                   const TRect& plotRect, const FontSpec& titleFontSource, const FontSpec& tickFontSource);

    // The axes colour and the colour of both fonts.
    void SetAxesColor(TColor color);

    TColor AxesColor = clBlack;
    int PictureWidth = 0;
    int PictureHeight = 0;
    TRect PlotRect;             // the plot area; the axes painter shrinks it by the label margins
    TColor DrawColor = clBlack; // colour of the next drawing, the first field of every drawing record
    TColor BackColor = clBtnFace;
    bool RepaintedWhileDrawing = false; // set by the paint handler; drawing loops clear it and re-sync
    bool BoxedAxes = false;
    FontSpec TitleFont; // axis names
    FontSpec TickFont;  // tick labels

    static constexpr int TitleFontSize = 10;
    static constexpr int TickFontSize = 8;
};

// The global settings object. The main window assigns a fully built record at start-up;
// until then it holds the defaults of an empty picture.
extern TGraphSettings GraphSettings;

} // namespace tv
