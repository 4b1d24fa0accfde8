/*
 * Runs the modal dialog in which computation settings, and optionally an integration method with
 * its error bound, are edited as text. Execute asks Begin for the rows, loads the controls, sizes
 * the grid and then blocks in exec. OK leads to OkBtnClick, which passes the raw texts to
 * ReadValues and closes the dialog when no fault comes back; Finish then delivers the result. The
 * combo's entries and methods_ must stay in the same order, because the selected index is used to
 * look up whether a method has an error estimate.
 */
#include "ui/CountParamForm.h"

#include "core/TvConsts.h"
#include "ui/GridEditor.h"
#include "ui/MethodPanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tv {

QtCountParamForm::QtCountParamForm(QWidget* parent) : TvDialog(CountParamHelpContext, parent) {
    setObjectName(QStringLiteral("CountParamForm"));

    const TMethodPanel method = MakeMethodPanel(this, SidePanelWidth);
    MethodPanel = method.Panel;
    MethodLabel = method.MethodLabel;
    MethodCombo = method.MethodCombo;
    ErrorLabel = method.ErrorLabel;
    ErrorEdit = method.ErrorEdit;

    auto* vPanel = new QWidget(this);
    auto* vLayout = new QHBoxLayout(vPanel);
    vLayout->setContentsMargins(SidePanelWidth, 6, SidePanelWidth, 2);
    CountParamLabel = new QLabel(vPanel);
    vLayout->addWidget(CountParamLabel);

    CountParamGrid = new TGridEditor(this);
    CountParamGrid->setObjectName(QStringLiteral("CountParamGrid"));
    CountParamGrid->SetValueHeader({});
    auto* gridRow = new QHBoxLayout;
    gridRow->setContentsMargins(SidePanelWidth, 0, SidePanelWidth, 0);
    gridRow->addWidget(CountParamGrid);

    auto* layout = new QVBoxLayout(this);
    // The dialog follows its contents' size hint, so hiding the method panel or resizing the grid
    // in Execute resizes the window too.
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

void QtCountParamForm::SetCaptions() {
    TvDialog::SetCaptions();
    setWindowTitle(QString::fromStdString(SComputationOptions));
    MethodLabel->setText(QString::fromStdString(SIntegrationMethod));
    ErrorLabel->setText(QString::fromStdString(SMaxIntegrationError));
    CountParamLabel->setText(QString::fromStdString(SComputationParameters));
}

// Qt reports index -1 when the combo is emptied, and methods_ is still empty until the first
// Execute; the range check covers both.
void QtCountParamForm::MethodComboChange(int index) {
    if (index < 0 || index >= static_cast<int>(methods_.size()))
        return;
    // A method without an error estimate has no use for the bound: it is put aside until one with an
    // estimate is chosen again.
    SwitchErrorBound(methods_[std::size_t(index)].ErrorControl, ErrorEdit, ErrorLabel, SavedErrorText);
}

// Splits the grid so that the name column gets 1/1.75 of the width, and widens it for the buttons
// or the method panel. With a widest name of 80 pixels, a text margin of 3, a frame of 1 and
// narrower buttons and panel: w is 94, gridWidth 164, the name column 92 and the value column 66.
// The panel's hint includes its side margins, which the grid has outside itself, so they are
// subtracted before comparing.
void QtCountParamForm::SizeToRows(const std::vector<TCountRow>& rows) {
    const QFontMetrics fm(CountParamGrid->font());
    int w = 0;
    for (const TCountRow& row : rows)
        w = std::max(w, fm.horizontalAdvance(QString::fromStdString(row.Name)));
    // Eight pixels beyond the widest name, on top of the padding the style puts around a cell's text.
    const int textMargin =
        CountParamGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, CountParamGrid) + 1;
    w += 8 + 2 * textMargin;
    const double wide = 1.75 * w;
    const int buttons = ButtonPanel()->sizeHint().width();
    int gridWidth = buttons < wide ? static_cast<int>(wide) : buttons;
    // The method panel's labels must fit too.
    if (!MethodPanel->isHidden())
        gridWidth = std::max(gridWidth, MethodPanel->sizeHint().width() - 2 * SidePanelWidth);
    const int col0 = static_cast<int>(std::lround(gridWidth / 1.75)) - 2;
    const int frame = 2 * CountParamGrid->frameWidth();
    CountParamGrid->setColumnWidth(0, col0);
    CountParamGrid->setColumnWidth(1, std::max(0, gridWidth - col0 - 4 - frame));
    // Short lists still get the height of five rows; longer ones get their full height.
    const int shownRows = std::max<int>(static_cast<int>(rows.size()), 5);
    CountParamGrid->setFixedSize(gridWidth, CountParamGrid->HeightForRows(shownRows));
}

// Returns false without showing anything when Begin yields no rows, and also when the user
// cancels. In both cases Finish is not reached, which is the one call here that is given error to
// write to.
bool QtCountParamForm::Execute(bool showMethod, const std::vector<std::string>& names,
                               const std::vector<TMethodChoice>& methods, const std::string& method,
                               long double& error, const std::vector<TCountValue>& values) {
    const std::optional<std::vector<TCountRow>> rows = Begin(showMethod, names, methods, method, values);
    if (!rows)
        return false;

    // Must be set before the combo is filled: a change of the current index calls
    // MethodComboChange, which looks the index up in this list.
    methods_ = methods;
    std::vector<std::string> methodNames;
    for (const TMethodChoice& m : methods)
        methodNames.push_back(m.Name);
    ShowMethods({MethodPanel, MethodLabel, MethodCombo, ErrorLabel, ErrorEdit}, methodNames, showMethod,
                QString::fromStdString(DialogNumberText(error)), GivenMethod_, SavedErrorText);

    SetCaptions();
    std::vector<std::pair<std::string, std::string>> cells;
    for (const TCountRow& row : *rows)
        cells.emplace_back(row.Name, row.Text);
    CountParamGrid->SetRows(cells);
    // Comes after ShowMethods and SetCaptions, since the width depends on whether the method panel
    // is hidden and on how wide its labels are.
    SizeToRows(*rows);
    CountParamGrid->SelectValueCell(0);

    if (exec() != QDialog::Accepted)
        return false;
    // A disabled bound, or a dialog without the method panel, tells Finish not to take the error
    // text.
    return Finish(methods, MethodCombo->currentIndex(), showMethod && ErrorEdit->isEnabled(),
                  ErrorEdit->text().toStdString(), error);
}

// Closes the dialog only when ReadValues finds no fault; otherwise the offending control is
// refused and the dialog stays open for correction.
void QtCountParamForm::OkBtnClick() {
    const bool errorEnabled = !MethodPanel->isHidden() && ErrorEdit->isEnabled();
    // ValueTexts first commits a cell still being edited, so text typed just before OK is checked
    // as well.
    const std::optional<TCountFault> fault =
        ReadValues(errorEnabled, ErrorEdit->text().toStdString(), CountParamGrid->ValueTexts());
    if (fault && fault->ErrorEdit) {
        Refuse(ErrorEdit);
        return;
    }
    if (fault) {
        // The faulty cell is made current before the refusal, so the user sees which row is meant.
        CountParamGrid->SelectValueCell(fault->Row);
        Refuse(CountParamGrid);
        return;
    }
    accept();
}

} // namespace tv
