/*
 * Builds the global drawing settings and keeps both fonts in the colour of the axes.
 */
#include "core/GraphSettings.h"

namespace tv {

TGraphSettings GraphSettings;

TGraphSettings::TGraphSettings()
    : TGraphSettings(clBlack, clBtnFace, clBlack, 0, 0, TRect{}, FontSpec{}, FontSpec{}) {}

TGraphSettings::TGraphSettings(TColor drawColor, TColor backColor, TColor axesColor, int pictureWidth,
                               int pictureHeight, const TRect& plotRect, const FontSpec& titleFontSource,
                               const FontSpec& tickFontSource)
    : AxesColor(axesColor), PictureWidth(pictureWidth), PictureHeight(pictureHeight), PlotRect(plotRect),
      DrawColor(drawColor), BackColor(backColor), TitleFont(titleFontSource), TickFont(tickFontSource) {
    // The copied sources bring a size and a colour of their own; both are overwritten here, so the
    // caller decides only the rest of the font.
    TitleFont.Size = TitleFontSize;
    TickFont.Size = TickFontSize;
    SetAxesColor(axesColor);
}

void TGraphSettings::SetAxesColor(TColor color) {
    AxesColor = color;
    TitleFont.Color = color;
    TickFont.Color = color;
}

} // namespace tv
