// A small system for the tests of the main window: orbits of the Hénon map x' = 1 - a x^2 + y, y' = b x,
// drawn point by point, stored one record per drawing (colour, 'P', then the points as extended pairs),
// replayed by Redraw and dropped by Undo. Tests hook into its loop through OnStep.
#pragma once

#include "core/GraphSettings.h"
#include "core/MenuItem.h"
#include "core/ProgressGauge.h"
#include "core/Saver.h"
#include "core/System.h"
#include "core/TvConsts.h"
#include "platform/Errors.h"
#include "platform/Pump.h"

#include <cmath>
#include <functional>

namespace tv::test {

class THenonTestSystem : public TSystem {
public:
    static constexpr long double XMin = -1.5L, XMax = 1.5L, YMin = -0.5L, YMax = 0.5L;

    THenonTestSystem() {
        Name = "Henon test";
        SetDimension(2);
        NParam = 2;
        Params[1] = 1.4L;
        Params[2] = 0.3L;
        Text = {"x' = 1 - p1*x^2 + y", "y' = p2*x"};
        NAvailDrawTypes = 1;
        AvailDrawTypes[0] = DrawTypes::Map;
        DrawType = DrawTypes::Map;
        WindowDim = 2;
        const char* names[] = {"x", "y"};
        const long double mins[] = {XMin, YMin};
        const long double maxs[] = {XMax, YMax};
        for (int j = 1; j <= 2; ++j) {
            TAxis& a = Axis(DrawTypes::Map, j);
            a.Name = names[j - 1];
            a.Role = j;
            a.Min = mins[j - 1];
            a.Max = maxs[j - 1];
            a.Value = &X[std::size_t(j)];
            a.PrevValue = &XPrev[std::size_t(j)];
            CurAxis[std::size_t(j)] = &a;
        }
    }

    std::int32_t Iterations = 2000;
    // Called after every step with its number (1-based), before events are processed.
    std::function<void(std::int32_t)> OnStep;
    int DrawCalls = 0;
    int RedrawCalls = 0;
    int SpareClicks = 0;
    // Whether the last Draw saw the paint handler's redraw while it ran.
    bool SawRepaint = false;

    std::int16_t Draw(Canvas* canvas1, Canvas* canvas2) override {
        ++DrawCalls;
        SawRepaint = false;
        DrawingSaver->AddStream(0);
        const TColor color = GraphSettings.DrawColor;
        WriteInt32(*DrawingSaver, color);
        WriteByte(*DrawingSaver, 'P');
        for (std::int32_t i = 1; i <= Iterations; ++i) {
            XPrev = X;
            const long double x = X[1];
            const long double y = X[2];
            X[1] = 1 - Params[1] * x * x + y;
            X[2] = Params[2] * x;
            WriteExtended(*DrawingSaver, X[1]);
            WriteExtended(*DrawingSaver, X[2]);
            Plot(canvas1, canvas2, color);
            if (GraphSettings.RepaintedWhileDrawing) {
                GraphSettings.RepaintedWhileDrawing = false;
                SawRepaint = true;
            }
            DrawProgressGauge->SetProgress(static_cast<std::int32_t>(std::int64_t(i) * 100 / Iterations));
            if (OnStep)
                OnStep(i);
            ProcessMessages();
            if (StopDrawingFlag) {
                StopDrawingFlag = false;
                throw EStopDrawing(SDrawingCanceled);
            }
        }
        return 1;
    }

    std::int16_t Redraw(Canvas* canvas1, Canvas* canvas2) override {
        ++RedrawCalls;
        DrawAxes(true, canvas1, canvas2);
        const auto keep = X;
        for (std::int32_t r = 0; r < DrawingSaver->Count(); ++r) {
            DrawingSaver->Seek(r, 0, 0);
            std::int32_t color = 0;
            std::uint8_t kind = 0;
            ReadInt32(*DrawingSaver, r, color);
            ReadByte(*DrawingSaver, r, kind);
            while (ReadExtended(*DrawingSaver, r, X[1]) && ReadExtended(*DrawingSaver, r, X[2]))
                Plot(canvas1, canvas2, color);
        }
        X = keep;
        return 1;
    }

    std::int16_t Undo(Canvas* canvas1, Canvas* canvas2) override {
        DrawingSaver->DeleteLast();
        Redraw(canvas1, canvas2);
        return RestoreLastDrawingState();
    }

    std::int16_t RestoreLastDrawingState() override {
        const std::int32_t last = DrawingSaver->Count() - 1;
        if (last < 0)
            return 1;
        const std::int32_t size = DrawingSaver->StreamSize(last);
        if (size < 5 + 2 * 10)
            return 1;
        DrawingSaver->Seek(last, size - 20, 0);
        ReadExtended(*DrawingSaver, last, X[1]);
        ReadExtended(*DrawingSaver, last, X[2]);
        return 1;
    }

    std::int16_t EditCountParams() override { return 1; }

    // Slides: what the tests make of them.
    std::function<std::int16_t(const std::string&, bool)> OnSaveSlide;
    std::function<std::int16_t(const std::string&)> OnLoadSlide;
    std::int16_t SaveSlide(const std::string& fileName, bool fullData) override {
        return OnSaveSlide ? OnSaveSlide(fileName, fullData) : 1;
    }
    std::int16_t LoadSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) override {
        const std::int16_t result = OnLoadSlide ? OnLoadSlide(fileName) : 0;
        if (result == 1)
            Redraw(canvas1, canvas2);
        return result;
    }

    // Borrows the first spare item of each menu, as the systems with commands of their own do.
    std::int16_t InstallMenuItems(std::array<TMenuItem*, 4>& mainItems, std::array<TMenuItem*, 4>& popupItems,
                                  TMenuItem* mainSeparator, TMenuItem* popupSeparator) override {
        MainMenuItems[1] = mainItems[0];
        PopupMenuItems[1] = popupItems[0];
        MainSeparator = mainSeparator;
        PopupSeparator = popupSeparator;
        for (TMenuItem* item : {MainMenuItems[1], PopupMenuItems[1]}) {
            item->SetCaption("Test command");
            item->SetVisible(true);
            item->SetOnClick([this] { ++SpareClicks; });
        }
        MainSeparator->SetVisible(true);
        PopupSeparator->SetVisible(true);
        return 1;
    }

    // Leaves its items bound on purpose: the main window must not rely on systems that forget.
    std::int16_t RemoveMenuItems() override { return 1; }

    // Plots the current point when it lies strictly inside the plotted ranges.
    void Plot(Canvas* canvas1, Canvas* canvas2, TColor color) {
        if (!(X[1] > CurAxis[1]->Min && X[1] < CurAxis[1]->Max && X[2] > CurAxis[2]->Min &&
              X[2] < CurAxis[2]->Max))
            return;
        const TPoint p = GetScreenPos();
        for (Canvas* c : {canvas1, canvas2})
            if (c)
                c->SetPixel(p.X, p.Y, color);
    }
};

} // namespace tv::test
