// The chooser of user-defined systems: their categories on the left, the systems of the selected one
// beside them; Edit opens the editor on the selected system, Delete removes it from the catalogue and
// from the user-systems file at once.
#pragma once

#include "ui/TvDialog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace tv {

class TNewSystemForm;
class TSystem;
class TSystemItemDelegate;

class TChooseUserSysForm final : public TvDialog {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 1009;

    // Edits through `editor`, which must outlive the chooser.
    explicit TChooseUserSysForm(TNewSystemForm& editor, QWidget* parent = nullptr);
    ~TChooseUserSysForm() override;

    // Lists the user systems of the catalogue by category and shows the chooser modally.
    int Execute();
    void SetCaptions() override;

    // The categories the editor offers (those of the choose-system dialog).
    std::function<std::vector<std::string>()> Categories;

    TSystem* ChosenSystem() const { return chosenSystem_; }
    std::int32_t ActiveCategory() const { return activeCategory_; }
    // The category names in the order of the category list.
    std::vector<std::string> CategoryNames() const;

    QLabel* CategoryLabel;
    QLabel* SystemsLabel;
    QListWidget* CategoryListBox;
    QStackedWidget* Panel1;
    std::vector<QListWidget*> CategoryBoxes; // entry k lists the systems of category k
    QPushButton* DelBtn;

protected:
    // Edit: the editor on the selected system; the chooser stays open.
    void OkBtnClick() override;
    void showEvent(QShowEvent* event) override;

private:
    void ClearLists();
    QListWidget* NewCategoryBox();
    void CategoryListBoxClick();
    void DelBtnClick();
    QListWidget* SelectedBox() const;

    TNewSystemForm& editor_;
    TSystemItemDelegate* delegate_;
    std::int32_t activeCategory_ = 0;
    TSystem* chosenSystem_ = nullptr;
};

} // namespace tv
