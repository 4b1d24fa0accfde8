// The palette editor's About box and the program's icon.
#pragma once

#include <QDialog>
#include <QIcon>

class QLabel;
class QPushButton;

namespace tv::editor {

// A small colour ramp, drawn rather than shipped as a file.
QIcon ProgramIcon();

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace tv::editor
