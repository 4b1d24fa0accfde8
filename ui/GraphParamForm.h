// The plot-options dialog: draw type, plane or oblique view, and for each plotted axis its variable, range
// and tick step. It edits the caller's axis objects in place (see TGraphParamForm).
#pragma once

#include "core/SystemDialogs.h"
#include "ui/TvDialog.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tv {

class QtGraphParamForm final : public TvDialog, public TGraphParamForm {
    Q_OBJECT
public:
    explicit QtGraphParamForm(QWidget* parent = nullptr);

    bool Execute(std::uint8_t DrawType, std::span<const std::uint8_t> AvailDrawTypes, std::int32_t NAvail,
                 std::int32_t Dimension, std::span<TAxis*, 3> CurAxis, bool SelectAxes, bool EditRanges,
                 std::int32_t WindowDim) override;
    void SetCaptions() override;

    // The controls, named as in the form; tests drive them.
    struct TAxisRowControls {
        QLabel* Label;
        QComboBox* Combo;
        QLineEdit* MinEdit;
        QLineEdit* MaxEdit;
        QComboBox* MarkCombo;
    };
    QLabel* DrawTypeLabel;
    QComboBox* DrawTypeCombo;
    QCheckBox* Draw3DCheckBox;
    QLabel* MinLabel;
    QLabel* MaxLabel;
    QLabel* MarkLabel;
    std::array<TAxisRowControls, 3> AxisRows;

protected:
    void OkBtnClick() override;

private:
    TAxisRows Inputs() const;
    void ShowRows(const TAxisRows& rows);
    void SetMarkText(QComboBox* combo, const std::string& text);
    void DrawTypeComboChange(int index);
    void Draw3DCheckBoxClick(bool checked);
    void AxisComboChange(int row, int index);
    void UpdateAxis3Panel();

    std::array<std::int32_t, 3> tags_{-1, -1, -1};
    bool filling_ = false;
};

} // namespace tv
