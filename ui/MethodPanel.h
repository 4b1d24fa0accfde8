// The integration-method block that both computation-options dialogs show: the method list and the
// error bound, which a method without an error estimate puts aside.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QString;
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

// Fills the method list with `names`; with `shown` shows the block with the bound's text (also kept in
// `saved`) and selects `row`, which applies the method's error rule; otherwise hides it with the bound
// disabled.
void ShowMethods(const TMethodPanel& p, const std::vector<std::string>& names, bool shown,
                 const QString& bound, std::int32_t row, std::string& saved);

// A method with an error estimate enables the bound (giving back the text put aside); one without keeps
// the typed text in `saved`, empties the edit and disables it with its label.
void SwitchErrorBound(bool errorControl, QLineEdit* edit, QLabel* label, std::string& saved);

} // namespace tv
