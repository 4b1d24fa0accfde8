#include "ui/ActionMenuItem.h"

#include <QAction>

namespace tv {

TActionMenuItem::TActionMenuItem(QAction* action, std::function<bool()> mayRun)
    : QObject(action), action_(action), mayRun_(std::move(mayRun)) {
    action_->setCheckable(true);
    action_->setChecked(false);
    action_->setVisible(false);
    connect(action_, &QAction::triggered, this, [this] { Triggered(); });
}

void TActionMenuItem::SetCaption(const std::string& caption) {
    action_->setText(QString::fromStdString(caption));
}

std::string TActionMenuItem::Caption() const {
    return action_->text().toStdString();
}

void TActionMenuItem::SetCheckable(bool checkable) {
    action_->setCheckable(checkable);
}

bool TActionMenuItem::Checkable() const {
    return action_->isCheckable();
}

void TActionMenuItem::SetChecked(bool checked) {
    checked_ = checked;
    action_->setChecked(checked);
}

void TActionMenuItem::SetVisible(bool visible) {
    action_->setVisible(visible);
}

bool TActionMenuItem::Visible() const {
    return action_->isVisible();
}

void TActionMenuItem::Reset() {
    onClick_ = nullptr;
    SetCheckable(true);
    SetChecked(false);
    SetVisible(false);
    action_->setText(QString());
}

void TActionMenuItem::Triggered() {
    // Qt toggled the mark on the way in; the item's own state stands until the handler changes it.
    action_->setChecked(checked_);
    if (mayRun_ && !mayRun_())
        return;
    // A copy: the handler may unbind the item (a system that removes its items on the way).
    const ClickHandler handler = onClick_;
    if (handler)
        handler();
}

} // namespace tv
