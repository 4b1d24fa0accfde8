// The editor of user-defined systems: a new system (type, name, dimension, default plot type, category,
// one right-hand side per state variable, the forcing frequency of a forced equation) or the properties
// of an existing one. Page General takes the type and the dimension; page Text the equations, which
// the Compile button (and OK) checks with the formula compiler. OK registers a new system and adds it to
// the user-systems file, or saves the changes of an edited one.
#pragma once

#include "ui/TvDialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tv {

class TGridEditor;
class TSystem;

// What an accepted edit changed about a system.
struct TUserSystemEdit {
    bool WasCurrent = false;      // the system was the main window's current one
    bool CategoryChanged = false; // it was registered anew under another category
    bool LayoutChanged = false;   // its draw type changed: stored drawings no longer fit it
};

class TNewSystemForm final : public TvDialog {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 1008;
    enum Page { GeneralPage = 0, TextPage = 1 };

    explicit TNewSystemForm(QWidget* parent = nullptr);
    ~TNewSystemForm() override;

    // Opens the editor for a new system, offering `categories`. The dialog's result.
    int ExecuteNew(const std::vector<std::string>& categories);
    // Opens the editor on an existing user system; does nothing for a null or built-in system.
    int ExecuteEdit(TSystem* system, const std::vector<std::string>& categories);
    void SetCaptions() override;

    // Called after an edit was saved.
    std::function<void(TSystem&, const TUserSystemEdit&)> OnSystemEdited;

    // Controls.
    QTabWidget* PageControl1;
    QWidget* GeneralTabSheet;
    QWidget* TextTabSheet;
    QLabel *SysNameLabel, *SysTypeLabel, *SysDimLabel, *DefDrawTypeLabel, *CategoryLabel;
    QLineEdit* SysNameEdit;
    QComboBox* SystemTypeCombo;
    QLineEdit* SysDimEdit;
    QComboBox* DefDrawTypeCombo;
    QComboBox* CategoryCombo;
    TGridEditor* SysTextGrid;
    QPushButton* CheckBtn;
    QWidget* FreqPanel;
    QGroupBox* FreqGroupBox;
    QLabel *FreqTypeLabel, *FreqChooseLabel;
    QComboBox* FreqCombo;
    QComboBox* FreqChooseCombo;

    // State.
    std::int32_t EditedDimension = 0;
    bool IsNew = true;
    bool TypeChosen = false;
    bool DimensionValid = false;
    bool DrawTypeChosen = false;
    bool TextFilled = false;
    TSystem* EditedSystem = nullptr;
    char ResultLetter = 'y';

protected:
    void OkBtnClick() override;
    void showEvent(QShowEvent* event) override;

private:
    void SystemTypeComboChange();
    // Whether page `from` may be left (with its checks and side effects).
    bool PageControl1Changing(int from);
    void PageChanged(int to);
    // Compiles the right-hand sides; true when the present text compiled.
    bool CheckBtnClick();
    void FreqComboChange();
    // The grid's rows follow EditedDimension, keeping typed texts; the labels follow the family.
    void SizeTextGrid();
    void FillRowLabels();
    void UpdateTextFilled();
    std::vector<std::string> RightSides();
    void FillDrawTypes();
    // The frequency lists after a successful compile.
    void UpdateFrequencyLists(std::int32_t previousNParam);
    void ShowParameterChoice(std::int32_t selected);
    void ShowTypedFrequency(const std::string& text);
    void SetPage(int page);
    // The equation lines of the system from the rows.
    std::vector<std::string> EquationLines();

    std::unique_ptr<TSystem> newSystem_; // the system being built, until OK hands it to the catalogue
    int currentPage_ = GeneralPage;
};

} // namespace tv
