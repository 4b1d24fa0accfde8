/*
 * Builds the button row, wires it to the handlers and gives derived dialogs their shared reactions
 * to bad input and help requests. Cancel and Help start without text, so SetCaptions has to run
 * before the dialog shows.
 */
#include "ui/TvDialog.h"

#include "core/TvConsts.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace tv {

TvDialog::TvDialog(int helpContext, QWidget* parent) : QDialog(parent), helpContext_(helpContext) {
    buttonPanel_ = new QWidget(this);
    auto* buttons = new QHBoxLayout(buttonPanel_);
    buttons->setContentsMargins(0, 4, 0, 6);
    okBtn_ = new QPushButton(QStringLiteral("OK"), buttonPanel_);
    cancelBtn_ = new QPushButton(buttonPanel_);
    helpBtn_ = new QPushButton(buttonPanel_);
    okBtn_->setDefault(true);
    for (QPushButton* b : {okBtn_, cancelBtn_, helpBtn_})
        buttons->addWidget(b);
    // The lambda makes a virtual call at click time, so a derived dialog's override runs.
    connect(okBtn_, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpBtn_, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

// OK has a fixed text and is left out.
void TvDialog::SetCaptions() {
    cancelBtn_->setText(QString::fromStdString(SCancel));
    helpBtn_->setText(QString::fromStdString(SHelp));
}

void TvDialog::Refuse(QWidget* control) {
    Messages().Beep();
    // Without a control the refusal is only a beep.
    if (!control)
        return;
    control->setFocus(Qt::OtherFocusReason);
    // The text is selected so that typing replaces it; other kinds of control just get the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

void TvDialog::HelpBtnClick() {
    Help().ShowHelp(helpContext_);
}

void TvDialog::keyPressEvent(QKeyEvent* event) {
    // F1 with a modifier goes to QDialog like other keys.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        HelpBtnClick();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tv
