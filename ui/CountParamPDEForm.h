// The computation-options dialog of the parabolic systems: integrator and error bound, periodic or fixed
// boundary values, and the grid of counting settings.
#pragma once

#include "pde/PDEDialogs.h"
#include "ui/TvDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tv {

class TGridEditor;

class QtCountParamPDEForm final : public TvDialog, public TCountParamPDEForm {
    Q_OBJECT
public:
    explicit QtCountParamPDEForm(QWidget* parent = nullptr);

    bool Execute(std::int32_t SpaceDim, bool HasMethod, bool Periodic, const std::vector<std::string>& Names,
                 const std::vector<TMethodChoice>& Methods, std::int32_t MethodRow, long double& IntegrFault,
                 const std::vector<TCountValue>& Values) override;
    void SetCaptions() override;

    QWidget* MethodPanel;
    QLabel* MethodLabel;
    QComboBox* MethodCombo;
    QLabel* ErrorLabel;
    QLineEdit* ErrorEdit;
    QCheckBox* PeriodicCheckBox;
    QLabel* CountParamLabel;
    TGridEditor* CountParamGrid;

protected:
    void OkBtnClick() override;

private:
    void MethodComboChange(int index);

    std::vector<TMethodChoice> methods_;
};

} // namespace tv
