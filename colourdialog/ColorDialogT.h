// The colour dialog with a settable caption and a list of custom colours that persists between calls.
// The palette editor shares it, so it depends only on Qt and the colour type.
#pragma once

#include "platform/Canvas.h"
#include "platform/Dialogs.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace tv {

class TColorDialogT {
public:
    explicit TColorDialogT(QWidget* owner = nullptr);

    TColor Color = clBlack; // in: the colour to start at; out: the chosen colour
    std::string Title = "Color";

    // Sixteen entries "ColorA=<hex>" to "ColorP=<hex>" (six lower-case hexadecimal digits, more for -1);
    // an absent entry stands for -1, an empty slot.
    const std::vector<std::string>& CustomColors() const { return customColors_; }
    void SetCustomColors(const std::vector<std::string>& list) { customColors_ = list; }
    // The sixteen custom colours as the list holds them (-1 for an absent or unreadable entry).
    std::array<std::int32_t, 16> CustomColorValues() const;

    // Shows the dialog modally, centred horizontally on the screen and a third of the free height from the
    // top, captioned with Title. True when the user chose a colour: Color holds it and the list holds all
    // sixteen custom colours.
    bool Execute();

    // The dialog's top-left corner on a screen.
    static QPoint Placement(const QRect& screen, const QSize& dialog);

private:
    void StoreCustomColor(int slot, std::int32_t value);

    QWidget* owner_;
    std::vector<std::string> customColors_;
};

// The colour-dialog service on top of TColorDialogT, for the main window to install: its custom colours
// persist for the run.
class TColorDialogService final : public ColorDialogService {
public:
    explicit TColorDialogService(QWidget* owner = nullptr) : dialog_(owner) {}
    bool ChooseColor(TColor& color, const std::string& title = {}) override;
    TColorDialogT& Dialog() { return dialog_; }

private:
    TColorDialogT dialog_;
};

} // namespace tv
