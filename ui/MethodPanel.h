// The integration-method block that both computation-options dialogs show: the method list and the
// error bound, which a method without an error estimate puts aside.
#pragma once

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace tv {

struct TMethodPanel {
    QWidget* Panel = nullptr;
    QLabel* MethodLabel = nullptr;
    QComboBox* MethodCombo = nullptr;
    QLabel* ErrorLabel = nullptr;
    QLineEdit* ErrorEdit = nullptr;
};

// The block, hidden, with `side` pixels of margin left and right.
TMethodPanel MakeMethodPanel(QWidget* parent, int side);

// A method with an error estimate enables the bound (giving back the text put aside); one without keeps
// the typed text in `saved`, empties the edit and disables it with its label.
void SwitchErrorBound(bool errorControl, QLineEdit* edit, QLabel* label, std::string& saved);

} // namespace tv
