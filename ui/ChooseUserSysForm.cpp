/*
 * Lets the user edit or delete user-defined systems, in the two-list layout of the choose dialog.
 * Execute throws the old lists away, rebuilds them from SystemList and runs the dialog; showEvent
 * then selects the first entry. The OK button, labelled as Edit, passes the selected system to the
 * editor and leaves the dialog open, so several systems can be handled in one run. Items hold bare
 * pointers to systems owned by the catalogue, which is why deletion follows a strict order.
 * CategoryBoxes[k] belongs to row k of CategoryListBox throughout.
 */
#include "ui/ChooseUserSysForm.h"

#include "core/Globals.h"
#include "core/SysList.h"
#include "core/System.h"
#include "core/TvConsts.h"
#include "ui/ChooseSystemForm.h"
#include "ui/NewSystemForm.h"
#include "ui/UserSysFile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tv {

TChooseUserSysForm::TChooseUserSysForm(TNewSystemForm& editor, QWidget* parent)
    : TvDialog(HelpContextNumber, parent), editor_(editor) {
    setObjectName(QStringLiteral("ChooseUserSysForm"));
    delegate_ = new TSystemItemDelegate(this);

    CategoryLabel = new QLabel(this);
    SystemsLabel = new QLabel(this);
    CategoryListBox = new QListWidget(this);
    CategoryListBox->setObjectName(QStringLiteral("CategoryListBox"));
    CategoryListBox->setFixedSize(105, 185);
    Panel1 = new QStackedWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedSize(201, 185);

    DelBtn = new QPushButton(ButtonPanel());
    DelBtn->setObjectName(QStringLiteral("DelBtn"));
    // Keeps Enter from triggering a deletion: an auto-default button would become the dialog's
    // default on taking the focus.
    DelBtn->setAutoDefault(false);
    // Index 1 places it right after the first entry of the button row.
    if (auto* buttons = qobject_cast<QHBoxLayout*>(ButtonPanel()->layout()))
        buttons->insertWidget(1, DelBtn);

    auto* grid = new QGridLayout;
    grid->addWidget(CategoryLabel, 0, 0);
    grid->addWidget(SystemsLabel, 0, 1);
    grid->addWidget(CategoryListBox, 1, 0);
    grid->addWidget(Panel1, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(grid);
    layout->addWidget(ButtonPanel(), 0, Qt::AlignRight);

    connect(CategoryListBox, &QListWidget::currentRowChanged, this, [this] { CategoryListBoxClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
    SetCaptions();
}

TChooseUserSysForm::~TChooseUserSysForm() = default;

void TChooseUserSysForm::SetCaptions() {
    // The base call comes first, so that the Edit and Close texts set below are the ones that
    // stay.
    TvDialog::SetCaptions();
    setWindowTitle(QString::fromStdString(SSelectUserSystem));
    CategoryLabel->setText(QString::fromStdString(SCategory));
    SystemsLabel->setText(QString::fromStdString(SSystems));
    OkBtn()->setText(QString::fromStdString(SEdit));
    DelBtn->setText(QString::fromStdString(SDelete));
    CancelBtn()->setText(QString::fromStdString(SClose));
}

std::vector<std::string> TChooseUserSysForm::CategoryNames() const {
    std::vector<std::string> names;
    for (int k = 0; k < CategoryListBox->count(); ++k)
        names.push_back(CategoryListBox->item(k)->text().toStdString());
    return names;
}

void TChooseUserSysForm::ClearLists() {
    // Clearing the list changes its current row, and the handler must not look at boxes that are
    // being deleted.
    const QSignalBlocker quiet(CategoryListBox);
    CategoryListBox->clear();
    for (QListWidget* box : CategoryBoxes) {
        Panel1->removeWidget(box);
        delete box;
    }
    CategoryBoxes.clear();
    // A pointer from an earlier run may name a system that no longer exists.
    chosenSystem_ = nullptr;
}

QListWidget* TChooseUserSysForm::NewCategoryBox() {
    auto* box = new QListWidget(Panel1);
    box->setItemDelegate(delegate_);
    box->setSelectionMode(QAbstractItemView::SingleSelection);
    box->setUniformItemSizes(true);
    connect(box, &QListWidget::itemDoubleClicked, this, [this] { OkBtnClick(); });
    Panel1->addWidget(box);
    return box;
}

int TChooseUserSysForm::Execute() {
    ClearLists();
    // Without a catalogue the dialog still opens, with empty lists and both action buttons
    // disabled by showEvent.
    if (SystemList) {
        const QSignalBlocker quiet(CategoryListBox);
        for (std::int32_t i = 0; i < SystemList->Count(); ++i) {
            TSystem* system = SystemList->Objects(i);
            if (!system->IsUser)
                continue;
            // Looks for the category among those already listed, comparing with SameCatalogueName,
            // so the first spelling met is the one shown. Systems of categories Map, ODE, Map go
            // to boxes 0, 1 and 0.
            std::size_t k = 0;
            while (k < CategoryBoxes.size() &&
                   !SameCatalogueName(CategoryListBox->item(int(k))->text().toStdString(), system->Category))
                ++k;
            // The search ran off the end, so k is exactly the index that the new box and the new
            // row get.
            const bool fresh = k == CategoryBoxes.size();
            if (fresh) {
                CategoryBoxes.push_back(NewCategoryBox());
                CategoryListBox->addItem(QString::fromStdString(system->Category));
            }
            auto* item = new QListWidgetItem(QString::fromStdString(SystemList->Names(i)));
            TSystemItemDelegate::SetSystem(*item, system);
            CategoryBoxes[k]->addItem(item);
            if (fresh)
                CategoryBoxes[k]->setCurrentRow(0);
        }
    }
    return exec();
}

void TChooseUserSysForm::showEvent(QShowEvent* event) {
    SetCaptions();
    activeCategory_ = 0;
    const bool any = !CategoryBoxes.empty();
    // With no user-defined system there is nothing to edit or delete.
    OkBtn()->setEnabled(any);
    DelBtn->setEnabled(any);
    if (any) {
        {
            // Row 0 is set quietly because the page is switched by hand below. The inner braces
            // end the blocking right after.
            const QSignalBlocker quiet(CategoryListBox);
            CategoryListBox->setCurrentRow(0);
        }
        QListWidget* box = CategoryBoxes.front();
        Panel1->setCurrentWidget(box);
        if (box->count() > 0)
            box->setCurrentRow(0);
        box->setFocus(Qt::OtherFocusReason);
    }
    TvDialog::showEvent(event);
}

void TChooseUserSysForm::CategoryListBoxClick() {
    const int k = CategoryListBox->currentRow();
    if (k < 0 || k >= static_cast<int>(CategoryBoxes.size()))
        return;
    Panel1->setCurrentWidget(CategoryBoxes[std::size_t(k)]);
    activeCategory_ = k;
}

QListWidget* TChooseUserSysForm::SelectedBox() const {
    const int k = CategoryListBox->currentRow();
    // Null tells both button handlers that no category is selected.
    if (k < 0 || k >= static_cast<int>(CategoryBoxes.size()))
        return nullptr;
    return CategoryBoxes[std::size_t(k)];
}

void TChooseUserSysForm::OkBtnClick() {
    QListWidget* box = SelectedBox();
    if (!box)
        return;
    // With no current system the click just selects the first one; the editor opens on the next
    // click.
    if (!box->currentItem() || box->currentRow() < 0) {
        if (box->count() > 0)
            box->setCurrentRow(0);
        return;
    }
    chosenSystem_ = TSystemItemDelegate::SystemOf(*box->currentItem());
    // Categories may be unset; the editor then gets an empty list of names.
    editor_.ExecuteEdit(chosenSystem_, Categories ? Categories() : std::vector<std::string>{});
    if (box->currentRow() >= box->count())
        box->setCurrentRow(box->count() - 1);
    // The delegate reads the system at paint time, so a repaint brings its current state to the
    // screen.
    box->viewport()->update();
}

// The refusal is checked before anything changes, so a refused deletion leaves the list, the file
// and the catalogue as they were.
void TChooseUserSysForm::DelBtnClick() {
    QListWidget* box = SelectedBox();
    if (!box || !box->currentItem() || box->currentRow() < 0)
        return;
    // Only the copy that may write the user-systems file deletes.
    if (const std::string refusal = UserSystemsWriteRefusal(); !refusal.empty()) {
        ShowUserSystemsWriteFailure(refusal);
        return;
    }
    // Read before the item is deleted, as the item holds the pointer.
    TSystem* system = TSystemItemDelegate::SystemOf(*box->currentItem());
    // The item goes before its system, so no repaint can follow a dead pointer. A category emptied
    // this way keeps its row and its blank page; the next Execute builds the lists anew.
    delete box->takeItem(box->currentRow());
    if (system == chosenSystem_)
        chosenSystem_ = nullptr;
    // The system is still registered and alive at this point, so the call may use the pointer.
    RewriteUserSystems(system);
    // The drawings on screen belong to the current system only: the main window lets the current one go
    // (drawings, menu items) when it leaves the catalogue; another system's going touches nothing shown.
    std::unique_ptr<TSystem> gone = UnregisterSystem(system);
    // Destroys the system here and not at the end of the method, once neither the list nor
    // chosenSystem_ refers to it.
    gone.reset();
    box->viewport()->update();
}

} // namespace tv
