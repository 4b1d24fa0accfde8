/*
 * Edits the values of the initial point in a two-column grid of names and texts. Execute copies
 * the rows of the base class into the grid, sizes it to fit and runs the dialog modally; OK passes
 * the texts back through ReadValues, and the dialog closes only when all of them are accepted.
 */
#include "ui/InitPointForm.h"

#include "core/TvConsts.h"
#include "ui/GridEditor.h"

#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>

namespace tv {

QtInitPointForm::QtInitPointForm(QWidget* parent) : TvDialog(InitPointHelpContext, parent) {
    setObjectName(QStringLiteral("InitPointForm"));
    PointGrid = new TGridEditor(this);
    PointGrid->setObjectName(QStringLiteral("PointGrid"));
    auto* layout = new QVBoxLayout(this);
    // The dialog takes its size from its contents, so it follows the fixed size that Execute gives
    // the grid.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(PointGrid);
    layout->addWidget(ButtonPanel(), 0, Qt::AlignHCenter);
    SetCaptions();
}

void QtInitPointForm::SetCaptions() {
    TvDialog::SetCaptions();
    setWindowTitle(QString::fromStdString(SInitialPoint));
    PointGrid->SetValueHeader(QString::fromStdString(SValues));
}

bool QtInitPointForm::Execute() {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const TRow& row : Rows())
        rows.emplace_back(row.Name, row.Text);
    PointGrid->SetRows(rows);
    SetCaptions();

    // Wide enough for the longest name and a full 15-digit value; tall enough for every row.
    const QFontMetrics fm(PointGrid->font());
    int nameWidth = fm.horizontalAdvance(QString::fromStdString(SValues));
    for (const auto& row : rows)
        nameWidth = std::max(nameWidth, fm.horizontalAdvance(QString::fromStdString(row.first)));
    const int valueWidth = std::max(fm.horizontalAdvance(QStringLiteral("-0.000000000000000E-4999")),
                                    fm.horizontalAdvance(QString::fromStdString(SValues))) +
                           16;
    PointGrid->setColumnWidth(0, nameWidth + 16);
    PointGrid->setColumnWidth(1, valueWidth);
    // Leaves room for at least two rows, so a single row still gets a grid of two rows' height.
    PointGrid->setFixedSize(nameWidth + 16 + valueWidth + 2 * PointGrid->frameWidth() + 2,
                            PointGrid->HeightForRows(std::max<int>(static_cast<int>(rows.size()), 2)));

    PointGrid->SelectValueCell(0);
    // Cancelling returns false without asking Changed(), so true means accepted and changed.
    if (exec() != QDialog::Accepted)
        return false;
    return Changed();
}

void QtInitPointForm::OkBtnClick() {
    // The result is the 1-based number of the refused row, or 0 for success: 3 selects cell 2.
    // Without accept() the dialog stays open for a correction.
    const std::int32_t bad = ReadValues(PointGrid->ValueTexts());
    if (bad != 0) {
        PointGrid->SelectValueCell(bad - 1);
        Refuse(PointGrid);
        return;
    }
    accept();
}

} // namespace tv
