// A menu item that a system borrows from the main window for a command of its own (Reverse Time,
// Draw Separatrices, ...). The main window implements it over its QActions, so the systems never see
// a widget.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace tv {

class TMenuItem {
public:
    using ClickHandler = std::function<void()>;

    virtual ~TMenuItem() = default;

    virtual void SetCaption(const std::string& caption) = 0;
    virtual std::string Caption() const = 0;
    // A plain command shows no check mark; a checkable one shows its state.
    virtual void SetCheckable(bool checkable) = 0;
    virtual bool Checkable() const = 0;
    virtual void SetChecked(bool checked) = 0;
    virtual bool Checked() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool Visible() const = 0;
    // Called when the user picks the item; an empty handler unbinds it.
    virtual void SetOnClick(ClickHandler handler) = 0;
};

// An item that only remembers what it is told: for code without a window, and for tests.
class TMemoryMenuItem : public TMenuItem {
public:
    void SetCaption(const std::string& caption) override { caption_ = caption; }
    std::string Caption() const override { return caption_; }
    void SetCheckable(bool checkable) override { checkable_ = checkable; }
    bool Checkable() const override { return checkable_; }
    void SetChecked(bool checked) override { checked_ = checked; }
    bool Checked() const override { return checked_; }
    void SetVisible(bool visible) override { visible_ = visible; }
    bool Visible() const override { return visible_; }
    void SetOnClick(ClickHandler handler) override { onClick_ = std::move(handler); }

    bool HasClickHandler() const { return static_cast<bool>(onClick_); }
    // What the main window does when the user picks the item.
    void Click() {
        if (onClick_)
            onClick_();
    }

private:
    std::string caption_;
    bool checkable_ = true;
    bool checked_ = false;
    bool visible_ = false;
    ClickHandler onClick_;
};

} // namespace tv
