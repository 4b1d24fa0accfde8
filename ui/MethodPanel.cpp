/*
 * Builds the method block hidden, fills it and selects a row on demand, and moves the text of the
 * bound between the edit and a string of the caller, which has to live on between calls.
 */
#include "ui/MethodPanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tv {

TMethodPanel MakeMethodPanel(QWidget* parent, int side) {
    TMethodPanel p;
    p.Panel = new QWidget(parent);
    auto* layout = new QGridLayout(p.Panel);
    layout->setContentsMargins(side, 6, side, 0);
    p.MethodLabel = new QLabel(p.Panel);
    p.MethodCombo = new QComboBox(p.Panel);
    p.MethodCombo->setObjectName(QStringLiteral("MethodCombo"));
    p.ErrorLabel = new QLabel(p.Panel);
    p.ErrorEdit = new QLineEdit(p.Panel);
    p.ErrorEdit->setObjectName(QStringLiteral("ErrorEdit"));
    layout->addWidget(p.MethodLabel, 0, 0);
    layout->addWidget(p.MethodCombo, 1, 0);
    layout->addWidget(p.ErrorLabel, 2, 0);
    layout->addWidget(p.ErrorEdit, 3, 0);
    p.Panel->hide();
    return p;
}

void ShowMethods(const TMethodPanel& p, const std::vector<std::string>& names, bool shown,
                 const QString& bound, std::int32_t row, std::string& saved) {
    p.MethodCombo->blockSignals(true);
    p.MethodCombo->clear();
    for (const std::string& name : names)
        p.MethodCombo->addItem(QString::fromStdString(name));
    // addItem has already selected row 0, so the selection is taken off; otherwise choosing row 0
    // below would be no change and send no signal.
    p.MethodCombo->setCurrentIndex(-1);
    p.MethodCombo->blockSignals(false);
    if (!shown) {
        p.Panel->hide();
        p.ErrorEdit->setEnabled(false);
        return;
    }
    p.Panel->show();
    p.ErrorEdit->setEnabled(true);
    p.ErrorLabel->setEnabled(true);
    p.ErrorEdit->setText(bound);
    // Set before the row is chosen, since a handler of that change may already read or replace it.
    saved = bound.toStdString();
    p.MethodCombo->setCurrentIndex(row);
}

void SwitchErrorBound(bool errorControl, QLineEdit* edit, QLabel* label, std::string& saved) {
    // The enabled state tells whether the text is still in the edit, so a repeated call cannot
    // overwrite the saved text with the emptied one.
    if (!errorControl && edit->isEnabled()) {
        saved = edit->text().toStdString();
        edit->clear();
    } else if (errorControl && !edit->isEnabled()) {
        edit->setText(QString::fromStdString(saved));
    }
    edit->setEnabled(errorControl);
    label->setEnabled(errorControl);
}

} // namespace tv
