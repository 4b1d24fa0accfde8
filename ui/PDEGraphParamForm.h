// The plot-options dialog of the parabolic systems: draw regime, plane or 3D window, the quantity, range
// and marks of each plotted axis, the colour scale of the colour plane, the indexes held fixed, and the
// two blocks of nodes stored at every step (History).
#pragma once

#include "pde/PDEDialogs.h"
#include "ui/TvDialog.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tv {

class QtPDEGraphParamForm final : public TvDialog, public TPDEGraphParamForm {
    Q_OBJECT
public:
    explicit QtPDEGraphParamForm(QWidget* parent = nullptr);

    bool Execute(std::int32_t SpaceDim, std::uint8_t& DrawRegime, std::int32_t& WindowDim,
                 std::int32_t& CurrentVariable) override;
    void SetCaptions() override;

    QTabWidget* PageControl1;
    QWidget* GeneralTab;
    QWidget* StoredTab;
    QLabel* DrawTypeLabel;
    QComboBox* DrawTypeCombo;
    QComboBox* DrawRegimeCombo;
    QCheckBox* Draw3DCheckBox;
    QLabel* MinLabel;
    QLabel* MaxLabel;
    QLabel* MarkLabel;
    std::array<QLabel*, 4> AxisLabels{};
    std::array<QComboBox*, 4> AxisCombos{};
    std::array<QLineEdit*, 4> AxisMinEdits{};
    std::array<QLineEdit*, 4> AxisMaxEdits{};
    std::array<QComboBox*, 4> AxisMarkCombos{};
    QWidget* ColorPanel;
    QLabel* VariableLabel;
    QComboBox* VariableCombo;
    QLineEdit* VariableMinEdit;
    QLabel* VariableMinColorPanel;
    QPushButton* VariableMinBtn;
    QLineEdit* VariableMaxEdit;
    QLabel* VariableMaxColorPanel;
    QPushButton* VariableMaxBtn;
    QLabel* ColorCountLabel;
    QLineEdit* ColorCountEdit;
    QWidget* NodePanel;
    QLabel* FixedIndexLabel;
    std::array<QWidget*, 4> IndexPanels{};
    std::array<QComboBox*, 4> IndexCombos{};
    std::array<QLineEdit*, 4> IndexEdits{};
    QLabel* StoreTheseLabel;
    // [block 1..2][index axis 1..3]
    std::array<std::array<QWidget*, 4>, 3> StoredCells{};
    std::array<std::array<QLineEdit*, 4>, 3> StoredMinEdits{};
    std::array<std::array<QLineEdit*, 4>, 3> StoredMaxEdits{};

protected:
    void OkBtnClick() override;

private:
    void ArrangeForRegime();
    void ShowEntries(const TPDEGraphEntries& e);
    TPDEGraphEntries ReadEntries() const;
    void AxisComboChange(int row);
    void VariableComboChange();
    void ChooseColor(bool max);
    void UpdateFixedIndexPanels();
    std::vector<TAxis*> items_; // what the axis combos offer
    std::array<TColor, 2> colors_{};
    bool arranging_ = false;
};

} // namespace tv
