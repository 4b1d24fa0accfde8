// The choose-system dialog: the categories of the catalogue on the left, the systems of the selected
// category beside them (user-defined systems in blue). It follows the catalogue's changes as they happen.
#pragma once

#include "core/SysList.h"
#include "platform/Canvas.h"
#include "ui/TvDialog.h"

#include <QStyledItemDelegate>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;

namespace tv {

// Text colour of user-defined systems in every list of systems.
constexpr TColor UserSystemColor = clBlue;

// Draws a list item that names a system: highlighted text when selected, else blue for a user-defined
// system and the window text colour for a built-in one. The choose dialog and the user-system chooser
// share it.
class TSystemItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The item role that holds the TSystem* of an item.
    static constexpr int SystemRole = Qt::UserRole + 1;
    static void SetSystem(QListWidgetItem& item, TSystem* system);
    static TSystem* SystemOf(const QListWidgetItem& item);
    static TSystem* SystemOf(const QModelIndex& index);

    static QColor TextColor(const TSystem* system, bool selected, const QPalette& palette);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class TChooseSystemForm final : public TvDialog, public TCatalogueListener {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 1003;

    // Follows `catalogue` (SystemList when null), which must outlive the dialog; the systems already
    // registered are listed at once.
    explicit TChooseSystemForm(QWidget* parent = nullptr, TSystemList* catalogue = nullptr);
    ~TChooseSystemForm() override;

    // Shows the dialog modally; true when the user picked a system (ChosenSystem()) with OK or a double
    // click.
    bool Execute();
    // The last pick; null before the first one and after the picked system left the catalogue.
    TSystem* ChosenSystem() const { return chosenSystem_; }
    std::int32_t ActiveCategory() const { return activeCategory_; }
    // The category names in the order of the category list.
    std::vector<std::string> CategoryNames() const;
    void SetCaptions() override;

    void SystemRegistered(TSystem* system, std::int32_t category, std::int32_t position,
                          bool newCategory) override;
    void SystemUnregistering(TSystem* system, std::int32_t category, std::int32_t position,
                             bool lastOfCategory) override;
    void CatalogueDestroyed() override;

    QLabel* CategoryLabel;
    QLabel* SystemsLabel;
    QListWidget* CategoryListBox;
    QStackedWidget* Panel1;
    // Entry k lists the systems of category k of CategoryListBox; the two stay parallel.
    std::vector<QListWidget*> CategoryBoxes;

protected:
    void OkBtnClick() override;
    void showEvent(QShowEvent* event) override;

private:
    QListWidget* NewCategoryBox();
    void CategoryListBoxClick();
    void SystemListBoxDblClick();
    // Before the first pick: category 0 with its first system. After it: the category and selection as
    // the dialog was left, unless a removed category took them away (then the nearest valid ones).
    void PrepareSelection();

    TSystemList* catalogue_;
    TSystemItemDelegate* delegate_;
    std::int32_t activeCategory_ = 0;
    TSystem* chosenSystem_ = nullptr;
    bool picked_ = false;
};

} // namespace tv
