/*
 * Edits the initial conditions on a tab for a single node and one further tab per variable, where
 * a whole grid can be filled with a constant or with random values. Execute fits the number of
 * variable tabs to ColorAxes and resets them before the dialog runs. Leaving a variable tab checks
 * its entries, and coming back to the first tab writes previews of the fills into the node grid.
 * OK hands both the grid texts and the entries of the variable tabs to ReadEntries. Tab 0 is the
 * node, so variable k sits at tab k and at Pages[k - 1].
 */
#include "ui/InitPointPDEForm.h"

#include "core/TvConsts.h"
#include "ui/GridEditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tv {

QtInitPointPDEForm::QtInitPointPDEForm(QWidget* parent) : TvDialog(PDEInitPointHelpContext, parent) {
    setObjectName(QStringLiteral("InitPointPDEForm"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    SingleTabSheet = new QWidget;
    auto* singleLayout = new QVBoxLayout(SingleTabSheet);
    PointGrid = new TGridEditor(SingleTabSheet);
    PointGrid->setObjectName(QStringLiteral("PointGrid"));
    PointGrid->setColumnWidth(0, 64);
    PointGrid->setColumnWidth(1, 123);
    singleLayout->addWidget(PointGrid);
    PageControl1->addTab(SingleTabSheet, QString());
    // Page 1 is made before currentChanged is connected, so building the tabs does not run
    // PageChanged.
    Pages.push_back(MakePage(1));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(ButtonPanel(), 0, Qt::AlignHCenter);
    setMinimumSize(260, 300);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) { PageChanged(i); });
    SetCaptions();
}

// Appends the tab itself but leaves storing the result to the caller. Pages have to be made in
// rising k and pushed at once, or tab indexes and Pages no longer match.
QtInitPointPDEForm::TVarPage QtInitPointPDEForm::MakePage(int k) {
    TVarPage p;
    p.Sheet = new QWidget;
    p.Sheet->setProperty("Tag", k);
    auto* grid = new QGridLayout(p.Sheet);
    const QString n = QString::number(k);
    p.ConstCheckBox = new QCheckBox(p.Sheet);
    p.ConstCheckBox->setObjectName("ConstCheckBox" + n);
    p.ConstEdit = new QLineEdit(p.Sheet);
    p.ConstEdit->setObjectName("ConstEdit" + n);
    p.RandomCheckBox = new QCheckBox(p.Sheet);
    p.RandomCheckBox->setObjectName("RandomCheckBox" + n);
    p.MinEdit = new QLineEdit(p.Sheet);
    p.MinEdit->setObjectName("MinEdit" + n);
    p.DotsLabel = new QLabel(QStringLiteral("..."), p.Sheet);
    p.MaxEdit = new QLineEdit(p.Sheet);
    p.MaxEdit->setObjectName("MaxEdit" + n);
    grid->addWidget(p.ConstCheckBox, 0, 0, 1, 3);
    grid->addWidget(p.ConstEdit, 1, 0);
    grid->addWidget(p.RandomCheckBox, 2, 0, 1, 3);
    grid->addWidget(p.MinEdit, 3, 0);
    grid->addWidget(p.DotsLabel, 3, 1);
    grid->addWidget(p.MaxEdit, 3, 2);
    grid->setRowStretch(4, 1);
    // Checking one fill unchecks the other; an unchecked fill's edits are disabled.
    QCheckBox* c = p.ConstCheckBox;
    QCheckBox* r = p.RandomCheckBox;
    QLineEdit* ce = p.ConstEdit;
    QLineEdit* lo = p.MinEdit;
    QLineEdit* hi = p.MaxEdit;
    // Unchecking the other box emits its toggled(false), which checks nothing back, so the pair
    // cannot loop and both may be off. The pointers are copied because p is a local, and with the
    // sheet as context the connection ends when the sheet is deleted.
    connect(c, &QCheckBox::toggled, p.Sheet, [c, r, ce](bool on) {
        ce->setEnabled(on);
        if (on)
            r->setChecked(false);
        (void)c;
    });
    connect(r, &QCheckBox::toggled, p.Sheet, [c, lo, hi](bool on) {
        lo->setEnabled(on);
        hi->setEnabled(on);
        if (on)
            c->setChecked(false);
    });
    PageControl1->addTab(p.Sheet, QString());
    return p;
}

void QtInitPointPDEForm::SetCaptions() {
    TvDialog::SetCaptions();
    setWindowTitle(QString::fromStdString(SInitialConditions));
    PageControl1->setTabText(0, QString::fromStdString(SSingleNode));
    PointGrid->SetValueHeader(QString::fromStdString(SValues));
    for (const TVarPage& p : Pages) {
        p.ConstCheckBox->setText(QString::fromStdString(SConstantValues));
        p.RandomCheckBox->setText(QString::fromStdString(SRandomDistribution));
    }
}

TDistribEntries QtInitPointPDEForm::Entries(int k) const {
    const TVarPage& p = Pages[std::size_t(k - 1)];
    return {p.ConstCheckBox->isChecked(), p.ConstEdit->text().toStdString(), p.RandomCheckBox->isChecked(),
            p.MinEdit->text().toStdString(), p.MaxEdit->text().toStdString()};
}

bool QtInitPointPDEForm::ValidatePageOf(int k) {
    const TVarPage& p = Pages[std::size_t(k - 1)];
    // The result names the first refused edit: 1 the constant, 2 the minimum, 3 the maximum; other
    // values mean the page may be left.
    switch (ValidatePage(Entries(k))) {
    case 1:
        Refuse(p.ConstEdit);
        return false;
    case 2:
        Refuse(p.MinEdit);
        return false;
    case 3:
        Refuse(p.MaxEdit);
        return false;
    default:
        return true;
    }
}

void QtInitPointPDEForm::PreviewAll() {
    // Variable rows follow the SpaceDim index rows: with SpaceDim 2, variable 1 goes to row 2,
    // counted from 0. A page that yields no preview leaves its cell as it is.
    for (int k = 1; k <= VarCount; ++k)
        if (auto text = PreviewDistribution(Entries(k)))
            PointGrid->SetValueText(SpaceDim + k - 1, *text);
}

void QtInitPointPDEForm::PageChanged(int index) {
    // A variable page is left only when its checked edits convert.
    if (shownPage_ > 0 && shownPage_ != index && !ValidatePageOf(shownPage_)) {
        const int back = shownPage_;
        PageControl1->blockSignals(true);
        PageControl1->setCurrentIndex(back);
        PageControl1->blockSignals(false);
        ValidatePageOf(back); // the focus goes to the edit again now that its page shows
        return;
    }
    shownPage_ = index;
    if (index == 0)
        PreviewAll();
}

// Signals of the tab control stay blocked while tabs are removed, added and selected, so that
// PageChanged does not validate half-built pages.
bool QtInitPointPDEForm::Execute(std::int32_t spaceDim) {
    SpaceDim = spaceDim;
    VarCount = static_cast<std::int32_t>(ColorAxes.size());
    PageControl1->blockSignals(true);
    // At least one variable page is kept, even without variables; it then gets an empty title and
    // zeros.
    while (static_cast<int>(Pages.size()) > std::max(VarCount, 1)) {
        // removeTab does not delete the sheet, so that is done separately. The last tab and the
        // last entry of Pages belong to the same variable.
        PageControl1->removeTab(PageControl1->count() - 1);
        delete Pages.back().Sheet;
        Pages.pop_back();
    }
    while (static_cast<int>(Pages.size()) < VarCount)
        Pages.push_back(MakePage(static_cast<int>(Pages.size()) + 1));
    for (int k = 1; k <= static_cast<int>(Pages.size()); ++k) {
        TVarPage& p = Pages[std::size_t(k - 1)];
        const TColorAxis* axis = k <= VarCount ? ColorAxes[std::size_t(k - 1)] : nullptr;
        PageControl1->setTabText(k, QString::fromStdString(axis ? axis->Name : std::string()));
        p.ConstCheckBox->setChecked(false);
        p.RandomCheckBox->setChecked(false);
        p.ConstEdit->setText(QString::fromStdString(DialogNumberText(axis ? axis->Min : 0)));
        p.MinEdit->setText(QString::fromStdString(DialogNumberText(axis ? axis->Min : 0)));
        p.MaxEdit->setText(QString::fromStdString(DialogNumberText(axis ? axis->Max : 0)));
        // Disabled explicitly, since toggled is emitted only on a change and a new box is already
        // unchecked.
        p.ConstEdit->setEnabled(false);
        p.MinEdit->setEnabled(false);
        p.MaxEdit->setEnabled(false);
    }
    SetCaptions();
    std::vector<std::pair<std::string, std::string>> cells;
    for (const TRow& row : Rows())
        cells.emplace_back(row.Name, row.Text);
    PointGrid->SetRows(cells);
    // The grid asks for the height of its rows up to 400 pixels, so many variables do not force a
    // huge dialog.
    PointGrid->setMinimumHeight(std::min(PointGrid->HeightForRows(int(cells.size())), 400));
    PageControl1->setCurrentIndex(0);
    // Set by hand because the blocked signal did not do it.
    shownPage_ = 0;
    PageControl1->blockSignals(false);
    PointGrid->SelectValueCell(0);
    return exec() == QDialog::Accepted && Changed();
}

void QtInitPointPDEForm::OkBtnClick() {
    const int page = PageControl1->currentIndex();
    // Only a variable page needs checking and a preview here. On the node page the previews were
    // written on arrival, and repeating them would overwrite what the user typed since.
    if (page > 0) {
        if (!ValidatePageOf(page))
            return;
        PreviewAll();
    }
    // Shows the node page before the grid is read, so that a refused row is visible. The page left
    // was validated above, hence the blocked signals.
    PageControl1->blockSignals(true);
    PageControl1->setCurrentIndex(0);
    shownPage_ = 0;
    PageControl1->blockSignals(false);
    std::vector<TDistribEntries> pages;
    for (int k = 1; k <= VarCount; ++k)
        pages.push_back(Entries(k));
    // A nonzero result is the 1-based row that was refused: 4 selects cell 3, and the dialog stays
    // open.
    if (const std::int32_t row = ReadEntries(PointGrid->ValueTexts(), pages)) {
        PointGrid->SelectValueCell(row - 1);
        Refuse(PointGrid);
        return;
    }
    accept();
}

} // namespace tv
