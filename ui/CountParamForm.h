// The computation-options dialog: a grid of named counting settings, optionally with the integration
// method and its error bound.
#pragma once

#include "core/SystemDialogs.h"
#include "ui/TvDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace tv {

class TGridEditor;

class QtCountParamForm final : public TvDialog, public TCountParamForm {
    Q_OBJECT
public:
    explicit QtCountParamForm(QWidget* parent = nullptr);

    bool Execute(bool ShowMethod, const std::vector<std::string>& Names,
                 const std::vector<TMethodChoice>& Methods, const std::string& Method, long double& Error,
                 const std::vector<TCountValue>& Values) override;
    void SetCaptions() override;

    QWidget* MethodPanel;
    QLabel* MethodLabel;
    QComboBox* MethodCombo;
    QLabel* ErrorLabel;
    QLineEdit* ErrorEdit;
    QLabel* CountParamLabel;
    TGridEditor* CountParamGrid;

    // Width of each side panel beside the grid.
    static constexpr int SidePanelWidth = 8;

protected:
    void OkBtnClick() override;

private:
    void MethodComboChange(int index);
    void SizeToRows(const std::vector<TCountRow>& rows);

    std::vector<TMethodChoice> methods_;
};

} // namespace tv
