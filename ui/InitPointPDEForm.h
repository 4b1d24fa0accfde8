// The initial-conditions dialog of the parabolic systems: a Single node page with the node's indexes,
// the variables' values there and the time, and one page per variable to fill its whole grid with a
// constant or with random values from a range.
#pragma once

#include "pde/PDEDialogs.h"
#include "ui/TvDialog.h"

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace tv {

class TGridEditor;

class QtInitPointPDEForm final : public TvDialog, public TInitPointPDEForm {
    Q_OBJECT
public:
    explicit QtInitPointPDEForm(QWidget* parent = nullptr);

    bool Execute(std::int32_t SpaceDim) override;
    void SetCaptions() override;

    QTabWidget* PageControl1;
    QWidget* SingleTabSheet;
    TGridEditor* PointGrid;
    // The controls of variable page k at k - 1.
    struct TVarPage {
        QWidget* Sheet = nullptr;
        QCheckBox* ConstCheckBox = nullptr;
        QLineEdit* ConstEdit = nullptr;
        QCheckBox* RandomCheckBox = nullptr;
        QLineEdit* MinEdit = nullptr;
        QLabel* DotsLabel = nullptr;
        QLineEdit* MaxEdit = nullptr;
    };
    std::vector<TVarPage> Pages;

protected:
    void OkBtnClick() override;

private:
    TVarPage MakePage(int k);
    TDistribEntries Entries(int k) const;
    // Whether variable page k's checked edits convert; a beep and the focus on the first that does not.
    bool ValidatePageOf(int k);
    void PreviewAll();
    void PageChanged(int index);

    int shownPage_ = 0;
};

} // namespace tv
