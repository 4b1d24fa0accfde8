// A spare menu item of the main window, lent to the current system: TMenuItem over a QAction.
#pragma once

#include "core/MenuItem.h"

#include <QObject>
#include <functional>

class QAction;

namespace tv {

class TActionMenuItem final : public QObject, public TMenuItem {
    Q_OBJECT
public:
    // `mayRun` is asked before the click handler runs (the main window's busy rule); it may be empty.
    TActionMenuItem(QAction* action, std::function<bool()> mayRun);

    void SetCaption(const std::string& caption) override;
    std::string Caption() const override;
    void SetCheckable(bool checkable) override;
    bool Checkable() const override;
    // The check mark is the item's own state: picking the item does not toggle it, the handler decides.
    void SetChecked(bool checked) override;
    bool Checked() const override { return checked_; }
    void SetVisible(bool visible) override;
    bool Visible() const override;
    void SetOnClick(ClickHandler handler) override { onClick_ = std::move(handler); }

    bool HasClickHandler() const { return static_cast<bool>(onClick_); }
    // Back to the state of an unused spare item: hidden, checkable without a mark, no caption, no handler.
    void Reset();
    QAction* Action() const { return action_; }

private:
    void Triggered();

    QAction* action_;
    std::function<bool()> mayRun_;
    ClickHandler onClick_;
    bool checked_ = false;
};

} // namespace tv
