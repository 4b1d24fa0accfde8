// The palette editor's window: ramps between two colours, single colours edited in a grid of cells,
// a preview strip, and the palette file commands.
#pragma once

#include <QMainWindow>
#include <string>

#include "paletteeditor/ColorRamp.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tv::editor {

class TAboutBox;
class TPaletteGrid;
class TPaletteModel;
class TPalettePreview;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    int Count = MaxColors;
    TPaletteColors Colors{};
    bool Modified = false;
    TColor CopiedColor = clWhite;
    // The end colours of a ramp, shown by MinPanel and MaxPanel.
    TColor MinColor = clBtnFace;
    TColor MaxColor = clBtnFace;

    // The current file name: the target of Save, shown in status panel 1.
    const std::string& FileName() const { return fileName_; }

    // Controls, for the window's own handlers and for tests.
    QFrame* PanelScaleControl = nullptr;
    QLineEdit* NumEdit = nullptr;
    QFrame* MinPanel = nullptr;
    QPushButton* MinBtn = nullptr;
    QFrame* MaxPanel = nullptr;
    QPushButton* MaxBtn = nullptr;
    QPushButton* ShowBtn = nullptr;
    QCheckBox* CheckBoxAtCurrent = nullptr;
    QFrame* PanelEditControl = nullptr;
    TPaletteGrid* DrawGrid1 = nullptr;
    TPalettePreview* PaintBox1 = nullptr;
    QLabel* StatusPanels[3] = {};
    TAboutBox* AboutBox = nullptr;

    QAction* MenuNew = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Saveas1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* MenuCopyColor = nullptr;
    QAction* MenuPasteColor = nullptr;
    QAction* ColorScaleMaker1 = nullptr;
    QAction* About1 = nullptr;

    void SetModified(bool value);
    void ResetPalette();

    void MinBtnClick();
    void MaxBtnClick();
    void ShowBtnClick();
    void DrawGrid1Enter();
    void DrawGrid1Exit();
    void DrawGrid1SelectCell(int column);
    void DrawGrid1DblClick();
    void MenuNewClick();
    void Open1Click();
    void Save1Click();
    void Saveas1Click();
    void MenuCopyColorClick();
    void MenuPasteColorClick();
    void ColorScaleMaker1Click();
    void Exit1Click();
    void About1Click();
    void FormResize();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void BuildMenu();
    void ShowPanelColors();
    void SetFileName(const std::string& name);
    void RepaintPalette();
    // Runs Save as's dialog; false when it was cancelled.
    bool ChooseSaveName();
    // Save; false when it did not write the file.
    bool Save();
    bool ChooseColor(TColor& color, const std::string& title);

    TPaletteModel* model_ = nullptr;
    std::string fileName_;
    std::string initialDir_;
    bool shown_ = false;
};

} // namespace tv::editor
