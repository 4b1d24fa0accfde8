/*
 * Runs a modal dialog with a system's equations as read-only text over an editable grid of its
 * parameters. Execute fills the widgets, fits the window and blocks until the dialog closes; in
 * that time OkBtnClick has the grid's texts checked by ReadValues and either accepts or stays open
 * on the faulty cell. The inherited member NParam steers both methods, and Rows runs before
 * Execute first tests it. With no parameters the grid is hidden and the dialog only displays.
 */
#include "ui/SystemParamForm.h"

#include "core/TvConsts.h"
#include "ui/GridEditor.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

namespace tv {

QtSystemParamForm::QtSystemParamForm(QWidget* parent) : TvDialog(SystemParamHelpContext, parent) {
    setObjectName(QStringLiteral("SystemParamForm"));
    setSizeGripEnabled(true);

    auto* upper = new QWidget(this);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    NameLabel = new QLabel(upper);
    NameLabel->setAlignment(Qt::AlignHCenter);
    // The name is shown as it is: an "&" in it is a letter, not a shortcut marker.
    NameLabel->setTextFormat(Qt::PlainText);
    SystemMemo = new QPlainTextEdit(upper);
    SystemMemo->setObjectName(QStringLiteral("SystemMemo"));
    SystemMemo->setReadOnly(true);
    SystemMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    SystemMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SystemMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    upperLayout->addWidget(NameLabel);
    upperLayout->addWidget(SystemMemo);

    ParamGrid = new TGridEditor(this);
    ParamGrid->setObjectName(QStringLiteral("ParamGrid"));

    Splitter = new QSplitter(Qt::Vertical, this);
    // Neither pane can be dragged down to nothing, so the equations and the grid both stay
    // reachable.
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(upper);
    Splitter->addWidget(ParamGrid);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    // Extra height goes to the splitter alone; the button row has stretch 0 and keeps its own
    // height.
    layout->addWidget(Splitter, 1);
    layout->addWidget(ButtonPanel(), 0, Qt::AlignHCenter);
    resize(360, 380);
    // Must follow the creation of ParamGrid, which SetCaptions dereferences.
    SetCaptions();
}

void QtSystemParamForm::SetCaptions() {
    TvDialog::SetCaptions();
    setWindowTitle(QString::fromStdString(SSystemParameters));
    ParamGrid->SetValueHeader(QString::fromStdString(SValues));
}

bool QtSystemParamForm::Execute(const std::string& name, const std::vector<std::string>& text,
                                std::span<const long double> params, std::int32_t nParam) {
    QStringList lines;
    for (const std::string& line : text)
        lines << QString::fromStdString(line);
    SystemMemo->setPlainText(lines.join(QLatin1Char('\n')));
    NameLabel->setText(QString::fromStdString(name));

    // From here on the member NParam is tested, not the argument nParam, so this call has to stay
    // ahead of those tests.
    const std::vector<TRow> rows = Rows(params, nParam);
    // Without parameters the grid keeps its earlier rows, which do no harm because it is hidden
    // below.
    if (NParam > 0) {
        std::vector<std::pair<std::string, std::string>> cells;
        for (const TRow& row : rows)
            cells.emplace_back(row.Name, row.Text);
        ParamGrid->SetRows(cells);
        const QFontMetrics fm(ParamGrid->font());
        ParamGrid->setColumnWidth(0, std::max(fm.horizontalAdvance(QStringLiteral("p20")),
                                              fm.horizontalAdvance(QString::fromStdString(SValues))) +
                                         16);
    }
    // The captions come before the width test, since the button texts decide the panel's size
    // hint.
    SetCaptions();
    // The window is at least as wide as its buttons.
    const int buttonsWidth = ButtonPanel()->sizeHint().width() + 24;
    if (width() < buttonsWidth)
        resize(buttonsWidth, height());
    ParamGrid->setVisible(NParam > 0);
    if (NParam > 0)
        ParamGrid->SelectValueCell(0);
    else
        SystemMemo->setFocus(Qt::OtherFocusReason);

    if (exec() != QDialog::Accepted)
        return false;
    // An accepted dialog still gives false when there is nothing to edit or no value changed.
    return NParam > 0 && Changed();
}

void QtSystemParamForm::OkBtnClick() {
    if (NParam > 0) {
        // Zero means that every text was accepted; otherwise the result is a row number counted
        // from 1, while cells count from 0. A result of 3 selects cell 2.
        const std::int32_t bad = ReadValues(ParamGrid->ValueTexts());
        if (bad != 0) {
            ParamGrid->SelectValueCell(bad - 1);
            Refuse(ParamGrid);
            return;
        }
    }
    accept();
}

} // namespace tv
