/*
 * Shows the catalogue as one list widget per category, stacked behind a category list, and records
 * the system the user picks. The constructor replays the registered systems through
 * SystemRegistered and then subscribes, so the first filling and later changes take the same path.
 * Items carry bare TSystem pointers that the catalogue owns, so an item has to go when its system
 * does. Category k is the same in the catalogue, in CategoryListBox and in CategoryBoxes, and each
 * change must keep the three in step. Signals of the category list are blocked during such
 * changes, so that CategoryListBoxClick does not run on half-updated lists.
 */
#include "ui/ChooseSystemForm.h"

#include "core/System.h"
#include "core/TvConsts.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tv {

// ---- Items that name a system ----

void TSystemItemDelegate::SetSystem(QListWidgetItem& item, TSystem* system) {
    // The address is stored as an integer of type quintptr, and SystemOf must read it back as that
    // same type. The item does not own the system.
    item.setData(SystemRole, QVariant::fromValue(reinterpret_cast<quintptr>(system)));
}

// An item that was never given a system yields null, since an empty QVariant converts to 0.
TSystem* TSystemItemDelegate::SystemOf(const QListWidgetItem& item) {
    return reinterpret_cast<TSystem*>(item.data(SystemRole).value<quintptr>());
}

TSystem* TSystemItemDelegate::SystemOf(const QModelIndex& index) {
    return reinterpret_cast<TSystem*>(index.data(SystemRole).value<quintptr>());
}

// Selection is tested first, so a selected user-defined system keeps the text colour that matches
// the highlight. A null system gets the plain text colour.
QColor TSystemItemDelegate::TextColor(const TSystem* system, bool selected, const QPalette& palette) {
    if (selected)
        return palette.color(QPalette::HighlightedText);
    if (system && system->IsUser)
        return QColor(RedOf(UserSystemColor), GreenOf(UserSystemColor), BlueOf(UserSystemColor));
    return palette.color(QPalette::Text);
}

void TSystemItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // The base call fills the option from the index, palette included, so the colour has to be set
    // after it.
    QStyledItemDelegate::initStyleOption(option, index);
    const bool selected = option->state & QStyle::State_Selected;
    const QColor color = TextColor(SystemOf(index), selected, option->palette);
    option->palette.setColor(selected ? QPalette::HighlightedText : QPalette::Text, color);
}

// ---- The dialog ----

TChooseSystemForm::TChooseSystemForm(QWidget* parent, TSystemList* catalogue)
    : TvDialog(HelpContextNumber, parent), catalogue_(catalogue ? catalogue : SystemList.get()) {
    setObjectName(QStringLiteral("ChooseSystemForm"));
    // One delegate serves every category box. Views do not own their delegate, so the dialog is
    // its parent.
    delegate_ = new TSystemItemDelegate(this);

    CategoryLabel = new QLabel(this);
    SystemsLabel = new QLabel(this);
    CategoryListBox = new QListWidget(this);
    CategoryListBox->setObjectName(QStringLiteral("CategoryListBox"));
    CategoryListBox->setFixedSize(105, 185);
    Panel1 = new QStackedWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedSize(201, 185);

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

    if (catalogue_) {
        for (std::int32_t k = 0; k < catalogue_->CategoryCount(); ++k) {
            const auto& systems = catalogue_->CategorySystems(k);
            // The first system of each category opens its box: for three systems newCategory is
            // true, false, false.
            for (std::size_t i = 0; i < systems.size(); ++i)
                SystemRegistered(systems[i], k, static_cast<std::int32_t>(i), i == 0);
        }
        catalogue_->AddListener(this);
    }
    SetCaptions();
}

TChooseSystemForm::~TChooseSystemForm() {
    // Null if CatalogueDestroyed came first; there is then no list of listeners to leave.
    if (catalogue_)
        catalogue_->RemoveListener(this);
}

void TChooseSystemForm::SetCaptions() {
    TvDialog::SetCaptions();
    setWindowTitle(QString::fromStdString(SSelectSystem));
    CategoryLabel->setText(QString::fromStdString(SCategory));
    SystemsLabel->setText(QString::fromStdString(SSystems));
}

std::vector<std::string> TChooseSystemForm::CategoryNames() const {
    std::vector<std::string> names;
    for (int k = 0; k < CategoryListBox->count(); ++k)
        names.push_back(CategoryListBox->item(k)->text().toStdString());
    return names;
}

QListWidget* TChooseSystemForm::NewCategoryBox() {
    auto* box = new QListWidget(Panel1);
    box->setItemDelegate(delegate_);
    box->setSelectionMode(QAbstractItemView::SingleSelection);
    box->setUniformItemSizes(true);
    connect(box, &QListWidget::itemDoubleClicked, this, [this] { SystemListBoxDblClick(); });
    Panel1->addWidget(box);
    return box;
}

// The item goes to the end of its box and the position is ignored. SystemUnregistering later takes
// the position as a row, so new systems must be announced at the end of their category.
void TChooseSystemForm::SystemRegistered(TSystem* system, std::int32_t category, std::int32_t,
                                         bool newCategory) {
    QListWidget* box = nullptr;
    if (newCategory || category >= static_cast<std::int32_t>(CategoryBoxes.size())) {
        box = NewCategoryBox();
        CategoryBoxes.push_back(box);
        const QSignalBlocker quiet(CategoryListBox);
        CategoryListBox->addItem(QString::fromStdString(system->Category));
    } else {
        box = CategoryBoxes[std::size_t(category)];
    }
    auto* item = new QListWidgetItem(QString::fromStdString(system->Name));
    TSystemItemDelegate::SetSystem(*item, system);
    box->addItem(item);
    if (newCategory)
        box->setCurrentRow(0);
}

void TChooseSystemForm::SystemUnregistering(TSystem* system, std::int32_t category, std::int32_t position,
                                            bool lastOfCategory) {
    // Done before the range check, so that ChosenSystem() cannot return a system that has left.
    if (system == chosenSystem_)
        chosenSystem_ = nullptr;
    if (category < 0 || category >= static_cast<std::int32_t>(CategoryBoxes.size()))
        return;
    QListWidget* box = CategoryBoxes[std::size_t(category)];
    // takeItem hands the item over, so it is deleted here.
    delete box->takeItem(position);
    if (!lastOfCategory)
        return;
    // The later boxes move down by one, as the rows of the category list do below.
    CategoryBoxes.erase(CategoryBoxes.begin() + category);
    Panel1->removeWidget(box);
    delete box;
    const QSignalBlocker quiet(CategoryListBox);
    delete CategoryListBox->takeItem(category);
    // With category 3 active, removing category 1 makes it 2, while removing 3 itself gives -1,
    // meaning none; PrepareSelection puts a valid index back.
    if (category < activeCategory_)
        --activeCategory_;
    else if (category == activeCategory_)
        activeCategory_ = -1;
}

void TChooseSystemForm::CatalogueDestroyed() {
    // Keeps the destructor from calling into the dead catalogue.
    catalogue_ = nullptr;
    chosenSystem_ = nullptr;
    const QSignalBlocker quiet(CategoryListBox);
    CategoryListBox->clear();
    for (QListWidget* box : CategoryBoxes) {
        Panel1->removeWidget(box);
        delete box;
    }
    CategoryBoxes.clear();
    activeCategory_ = 0;
}

void TChooseSystemForm::CategoryListBoxClick() {
    const int k = CategoryListBox->currentRow();
    // The row is -1 when nothing is current; the page and activeCategory_ then stay as they are.
    if (k < 0 || k >= static_cast<int>(CategoryBoxes.size()))
        return;
    Panel1->setCurrentWidget(CategoryBoxes[std::size_t(k)]);
    activeCategory_ = k;
}

void TChooseSystemForm::PrepareSelection() {
    if (CategoryBoxes.empty()) {
        activeCategory_ = 0;
        return;
    }
    const QSignalBlocker quiet(CategoryListBox);
    const int count = static_cast<int>(CategoryBoxes.size());
    int k = 0;
    // Before the first pick the browsing of a cancelled run is undone: the list left behind goes
    // back to its first system, and k stays 0.
    if (!picked_) {
        const int previous = CategoryListBox->currentRow();
        if (previous >= 0 && previous < count)
            CategoryBoxes[std::size_t(previous)]->setCurrentRow(0);
    } else {
        k = CategoryListBox->currentRow();
        // The row of the category list comes first, then activeCategory_, then 0.
        if (k < 0 || k >= count)
            k = activeCategory_ >= 0 && activeCategory_ < count ? activeCategory_ : 0;
    }
    activeCategory_ = k;
    CategoryListBox->setCurrentRow(k);
    QListWidget* box = CategoryBoxes[std::size_t(k)];
    if (!picked_ || box->currentRow() < 0 || box->currentRow() >= box->count())
        box->setCurrentRow(0);
    // The blocked signal would have switched the page, so it is done by hand.
    Panel1->setCurrentWidget(box);
    box->setFocus(Qt::OtherFocusReason);
}

void TChooseSystemForm::showEvent(QShowEvent* event) {
    SetCaptions();
    PrepareSelection();
    TvDialog::showEvent(event);
}

bool TChooseSystemForm::Execute() {
    // After Cancel the result is false, yet ChosenSystem() still returns the earlier pick.
    return exec() == QDialog::Accepted && chosenSystem_ != nullptr;
}

void TChooseSystemForm::OkBtnClick() {
    const int k = CategoryListBox->currentRow();
    if (k < 0 || k >= static_cast<int>(CategoryBoxes.size()))
        return;
    QListWidget* box = CategoryBoxes[std::size_t(k)];
    if (box->count() == 0)
        return;
    if (box->currentRow() < 0)
        box->setCurrentRow(0);
    // Stored before accept(), which ends exec(), so that Execute finds it set. The early returns
    // above leave the dialog open.
    chosenSystem_ = TSystemItemDelegate::SystemOf(*box->currentItem());
    picked_ = true;
    accept();
}

void TChooseSystemForm::SystemListBoxDblClick() {
    OkBtnClick();
}

} // namespace tv
