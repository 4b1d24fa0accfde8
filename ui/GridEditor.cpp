/*
 * Provides a two-column table with fixed names on the left and editable texts on the right. The
 * delegate records each cell editor it creates in the grid's editor_, and CommitEdit uses that to
 * store unfinished typing. Methods that read or replace cell texts call CommitEdit first, so they
 * do not miss text that is still in an open editor.
 */
#include "ui/GridEditor.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace tv {

// Remembers the open cell editor, so the grid can commit it when OK is clicked without a focus change.
class GridDelegate : public QStyledItemDelegate {
public:
    // The grid becomes the delegate's parent and so deletes it; setItemDelegate itself does not
    // take ownership.
    explicit GridDelegate(TGridEditor* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The pointer is kept in the grid as a QPointer, which turns null by itself once the view
        // destroys the editor.
        grid_->editor_ = editor;
        return editor;
    }

private:
    TGridEditor* grid_;
};

TGridEditor::TGridEditor(QWidget* parent) : QTableWidget(parent) {
    setColumnCount(2);
    setItemDelegate(new GridDelegate(this));
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Tab leaves the grid for the next control instead of moving from cell to cell.
    setTabKeyNavigation(false);
    setWordWrap(false);
    SetValueHeader({});
}

void TGridEditor::SetRows(const std::vector<std::pair<std::string, std::string>>& rows) {
    // An edit still open belongs to the old rows and has to end before their items are replaced.
    CommitEdit();
    setRowCount(static_cast<int>(rows.size()));
    const QBrush fixed = palette().button();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto* name = new QTableWidgetItem(QString::fromStdString(rows[std::size_t(r)].first));
        // With neither the editable nor the selectable flag, a name can't be changed or selected.
        name->setFlags(Qt::ItemIsEnabled);
        name->setBackground(fixed);
        setItem(r, 0, name);
        setItem(r, 1, new QTableWidgetItem(QString::fromStdString(rows[std::size_t(r)].second)));
    }
}

void TGridEditor::SetValueHeader(const QString& text) {
    setHorizontalHeaderLabels({QString(), text});
    horizontalHeader()->setVisible(!text.isEmpty());
}

// Does nothing if no editor is known or the view is not editing, so it can be called repeatedly.
void TGridEditor::CommitEdit() {
    if (!editor_ || state() != QAbstractItemView::EditingState)
        return;
    // Committing tells the grid's listeners, which may read the values and so come back here: the editor
    // is forgotten first, so only this call closes it.
    QWidget* editor = editor_;
    editor_ = nullptr;
    commitData(editor);
    // A listener may already have ended the edit during the commit, so the state is checked again
    // before closing.
    if (state() == QAbstractItemView::EditingState)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

std::vector<std::string> TGridEditor::ValueTexts() {
    CommitEdit();
    std::vector<std::string> texts;
    for (int r = 0; r < rowCount(); ++r)
        texts.push_back(ValueText(r));
    return texts;
}

// Gives an empty string where there is no item, for instance for a row out of range.
std::string TGridEditor::ValueText(int row) {
    CommitEdit();
    const QTableWidgetItem* it = item(row, 1);
    return it ? it->text().toStdString() : std::string();
}

void TGridEditor::SetValueText(int row, const std::string& text) {
    if (row < 0 || row >= rowCount())
        return;
    // Otherwise an editor open on this cell could later write its old text over the new one. The
    // item used next exists because SetRows creates one for each row.
    CommitEdit();
    item(row, 1)->setText(QString::fromStdString(text));
}

// A row out of range leaves the current cell unchanged, but the grid still takes the focus.
void TGridEditor::SelectValueCell(int row) {
    if (row >= 0 && row < rowCount())
        setCurrentCell(row, 1);
    setFocus(Qt::OtherFocusReason);
}

int TGridEditor::RowHeight() const {
    return verticalHeader()->defaultSectionSize();
}

// With a hidden header, a row height of 24 and a frame of 1, five rows need 0 + 120 + 2 = 122
// pixels. The test uses isHidden because isVisible would also be false while the dialog itself is
// not yet shown.
int TGridEditor::HeightForRows(int rows) const {
    const int header = !horizontalHeader()->isHidden() ? horizontalHeader()->sizeHint().height() : 0;
    return header + rows * RowHeight() + 2 * frameWidth();
}

} // namespace tv
