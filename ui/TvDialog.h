// What every dialog of the program shares: the OK, Cancel and Help buttons, help by context number on the
// Help button and on F1, the refusal of bad input (a beep and the focus on the control at fault), and the
// captions that follow the language.
#pragma once

#include <QDialog>

class QAbstractButton;
class QHBoxLayout;
class QPushButton;

namespace tv {

class TvDialog : public QDialog {
    Q_OBJECT
public:
    TvDialog(int helpContext, QWidget* parent);

    int HelpContext() const { return helpContext_; }
    // Loads every caption and label from the text table of the current language; the main window calls it
    // after a change of language, and each Execute calls it before the dialog shows.
    virtual void SetCaptions();

    QPushButton* OkBtn() const { return okBtn_; }
    QPushButton* CancelBtn() const { return cancelBtn_; }
    QPushButton* HelpBtn() const { return helpBtn_; }

protected:
    // OK pressed: check the input, then accept() or Refuse().
    virtual void OkBtnClick() { accept(); }
    // A beep and the focus on the control at fault; the dialog stays open.
    void Refuse(QWidget* control);
    // The row of buttons, centred, for the derived dialog to place in its layout.
    QWidget* ButtonPanel() const { return buttonPanel_; }
    void keyPressEvent(QKeyEvent* event) override;

private:
    void HelpBtnClick();

    int helpContext_;
    QWidget* buttonPanel_;
    QPushButton* okBtn_;
    QPushButton* cancelBtn_;
    QPushButton* helpBtn_;
};

} // namespace tv
