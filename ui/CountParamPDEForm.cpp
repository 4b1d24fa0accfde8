/*
 * Runs the modal computation options with a periodic-boundary check box between the method panel
 * and the settings grid. Execute gets its rows from Begin, fills the controls, computes the grid's
 * size and blocks in exec. While the dialog is open, a change of method switches the error bound
 * on or off through methods_, and OK validates the texts with ReadValues. After acceptance the
 * method index, the check box and the error text go to Finish, whose answer Execute returns.
 */
#include "ui/CountParamPDEForm.h"

#include "core/TvConsts.h"
#include "ui/GridEditor.h"
#include "ui/MethodPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace tv {

namespace {
// Margin in pixels at the left and right of the panels and the grid. The width calculation in
// Execute subtracts it twice from the method panel's hint, so the two must use the same value.
constexpr int SideWidth = 8;
}

QtCountParamPDEForm::QtCountParamPDEForm(QWidget* parent) : TvDialog(PDECountParamHelpContext, parent) {
    setObjectName(QStringLiteral("CountParamPDEForm"));

    // The panel builder hands back the widgets in one struct; they are copied to the members that
    // the handlers and Execute use.
    const TMethodPanel method = MakeMethodPanel(this, SideWidth);
    MethodPanel = method.Panel;
    MethodLabel = method.MethodLabel;
    MethodCombo = method.MethodCombo;
    ErrorLabel = method.ErrorLabel;
    ErrorEdit = method.ErrorEdit;

    auto* vPanel = new QWidget(this);
    auto* vLayout = new QVBoxLayout(vPanel);
    vLayout->setContentsMargins(SideWidth, 6, SideWidth, 2);
    PeriodicCheckBox = new QCheckBox(vPanel);
    PeriodicCheckBox->setObjectName(QStringLiteral("PeriodicCheckBox"));
    CountParamLabel = new QLabel(vPanel);
    vLayout->addWidget(PeriodicCheckBox);
    vLayout->addWidget(CountParamLabel);

    CountParamGrid = new TGridEditor(this);
    CountParamGrid->setObjectName(QStringLiteral("CountParamGrid"));
    CountParamGrid->SetValueHeader({});
    auto* gridRow = new QHBoxLayout;
    gridRow->setContentsMargins(SideWidth, 0, SideWidth, 0);
    gridRow->addWidget(CountParamGrid);

    auto* layout = new QVBoxLayout(this);
    // Lets the window shrink and grow with the grid and the method panel, whose sizes change from
    // one Execute to the next.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MethodPanel);
    layout->addWidget(vPanel);
    layout->addLayout(gridRow);
    layout->addWidget(ButtonPanel(), 0, Qt::AlignHCenter);

    connect(MethodCombo, &QComboBox::currentIndexChanged, this, [this](int i) { MethodComboChange(i); });
    SetCaptions();
}

void QtCountParamPDEForm::SetCaptions() {
    TvDialog::SetCaptions();
    setWindowTitle(QString::fromStdString(SComputationOptions));
    MethodLabel->setText(QString::fromStdString(SIntegrationMethod));
    ErrorLabel->setText(QString::fromStdString(SMaxIntegrationError));
    PeriodicCheckBox->setText(QString::fromStdString(SPeriodicBoundary));
    CountParamLabel->setText(QString::fromStdString(SComputationParameters));
}

// An index of -1, as Qt sends for an emptied combo, or one beyond the current list leaves the
// error bound as it is.
void QtCountParamPDEForm::MethodComboChange(int index) {
    if (index < 0 || index >= static_cast<int>(methods_.size()))
        return;
    // A method without an error estimate has no use for the bound: it is put aside until one with an
    // estimate is chosen again.
    SwitchErrorBound(methods_[std::size_t(index)].ErrorControl, ErrorEdit, ErrorLabel, SavedErrorText);
}

// Gives false if Begin returns no rows or the dialog is cancelled, so integrFault is passed to
// Finish only after an accepted OK.
bool QtCountParamPDEForm::Execute(std::int32_t, bool hasMethod, bool periodic,
                                  const std::vector<std::string>& names,
                                  const std::vector<TMethodChoice>& methods, std::int32_t methodRow,
                                  long double& integrFault, const std::vector<TCountValue>& values) {
    const auto rows = Begin(hasMethod, periodic, names, methodRow, values);
    if (!rows)
        return false;
    // Replaced before ShowMethods fills the combo, because an index change during the filling is
    // looked up here and must not meet the list of an earlier call.
    methods_ = methods;
    std::vector<std::string> methodNames;
    for (const TMethodChoice& m : methods)
        methodNames.push_back(m.Name);
    ShowMethods({MethodPanel, MethodLabel, MethodCombo, ErrorLabel, ErrorEdit}, methodNames, hasMethod,
                QString::fromStdString(DialogNumberText(integrFault)), methodRow, SavedErrorText);
    // No handler is connected to the box; its state is simply read back once the dialog has been
    // accepted.
    PeriodicCheckBox->setChecked(periodic);
    SetCaptions();
    std::vector<std::pair<std::string, std::string>> cells;
    for (const TRow& row : *rows)
        cells.emplace_back(row.Name, row.Text);
    CountParamGrid->SetRows(cells);
    const QFontMetrics fm(CountParamGrid->font());
    int w = 0;
    for (const TRow& row : *rows)
        w = std::max(w, fm.horizontalAdvance(QString::fromStdString(row.Name)) + 16);
    // The widest of three demands wins: 1.75 times the padded name width, the buttons, and the
    // method panel without its margins. A name of 80 pixels gives w = 96 and 168 for the first;
    // with buttons of 150 and a panel of 190 the grid becomes 174 wide. The name column is then
    // 97, and with a frame of 1 the value column is 71.
    const int gridWidth =
        std::max({static_cast<int>(1.75 * w), ButtonPanel()->sizeHint().width(),
                  MethodPanel->isHidden() ? 0 : MethodPanel->sizeHint().width() - 2 * SideWidth});
    const int col0 = static_cast<int>(std::lround(gridWidth / 1.75)) - 2;
    CountParamGrid->setColumnWidth(0, col0);
    CountParamGrid->setColumnWidth(1, std::max(0, gridWidth - col0 - 4 - 2 * CountParamGrid->frameWidth()));
    // Reserves room for five rows at least, so two settings still give a five-row grid.
    CountParamGrid->setFixedSize(gridWidth,
                                 CountParamGrid->HeightForRows(std::max<int>(int(rows->size()), 5)));
    // Puts the focus in the first value cell, ready for typing; with no rows the grid just takes
    // the focus.
    CountParamGrid->SelectValueCell(0);

    if (exec() != QDialog::Accepted)
        return false;
    return Finish(MethodCombo->currentIndex(), PeriodicCheckBox->isChecked(),
                  hasMethod && ErrorEdit->isEnabled(), ErrorEdit->text().toStdString(), integrFault);
}

// Refuses the error field or the faulty grid cell and returns, so accept is reached only when
// ReadValues reports nothing.
void QtCountParamPDEForm::OkBtnClick() {
    const bool errorEnabled = !MethodPanel->isHidden() && ErrorEdit->isEnabled();
    // The error text counts only while its panel is shown and its field enabled. Reading the grid
    // through ValueTexts also commits an open cell editor.
    const auto fault =
        ReadValues(errorEnabled, ErrorEdit->text().toStdString(), CountParamGrid->ValueTexts());
    if (fault && fault->ErrorEdit) {
        Refuse(ErrorEdit);
        return;
    }
    if (fault) {
        CountParamGrid->SelectValueCell(fault->Row);
        Refuse(CountParamGrid);
        return;
    }
    accept();
}

} // namespace tv
