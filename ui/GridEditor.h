// The grid of names and values that the initial-point, parameter and counting dialogs share: a read-only
// name column, an editable value column, optionally a header over the columns. Values are edited as text
// and read back as text; the dialogs check them when OK is pressed.
#pragma once

#include <QPointer>
#include <QTableWidget>
#include <string>
#include <utility>
#include <vector>

namespace tv {

class TGridEditor : public QTableWidget {
    Q_OBJECT
public:
    explicit TGridEditor(QWidget* parent = nullptr);

    // One row per (name, value text).
    void SetRows(const std::vector<std::pair<std::string, std::string>>& rows);
    int RowCount() const { return rowCount(); }
    // The value column's header text; an empty text hides the header row.
    void SetValueHeader(const QString& text);

    // The typed texts of the value column; an open cell editor is committed first.
    std::vector<std::string> ValueTexts();
    std::string ValueText(int row);
    void SetValueText(int row, const std::string& text);

    // Makes the value cell of `row` current and gives the grid the focus.
    void SelectValueCell(int row);
    // Ends the editing of a cell, keeping what was typed.
    void CommitEdit();

    // The height that shows `rows` rows (and the header when shown) without scrolling.
    int HeightForRows(int rows) const;
    int RowHeight() const;

private:
    friend class GridDelegate;
    QPointer<QWidget> editor_;
};

} // namespace tv
