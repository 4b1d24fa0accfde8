// The system-parameters dialog: the system's equations above, its parameters p1..pN below.
#pragma once

#include "core/SystemDialogs.h"
#include "ui/TvDialog.h"

class QLabel;
class QPlainTextEdit;
class QSplitter;

namespace tv {

class TGridEditor;

// The dialog side comes from TvDialog, the parameter bookkeeping from TSystemParamForm.
class QtSystemParamForm final : public TvDialog, public TSystemParamForm {
    Q_OBJECT
public:
    explicit QtSystemParamForm(QWidget* parent = nullptr);

    // True only if OK closed the dialog, a parameter exists and Changed() holds.
    bool Execute(const std::string& Name, const std::vector<std::string>& Text,
                 std::span<const long double> Params, std::int32_t NParam) override;
    void SetCaptions() override;

    // Qt's parent-child ownership frees these widgets with the dialog.
    QLabel* NameLabel;
    QPlainTextEdit* SystemMemo;
    QSplitter* Splitter;
    TGridEditor* ParamGrid;

protected:
    void OkBtnClick() override;
};

} // namespace tv
