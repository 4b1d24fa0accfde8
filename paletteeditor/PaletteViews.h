// The two views of the palette in the editor's window: the grid of cells, one per colour, and the
// preview strip. Both show the window's colours; neither owns them.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include "paletteeditor/ColorRamp.h"

namespace tv::editor {

// One row of Count cells, each showing one colour.
class TPaletteModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TPaletteModel(const TPaletteColors& colors, const int& count, QObject* parent = nullptr)
        : QAbstractTableModel(parent), colors_(colors), count_(count) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count_; }
    QVariant data(const QModelIndex& index, int role) const override;

    // After Count changed.
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    const TPaletteColors& colors_;
    const int& count_;
};

// Fills each cell with its colour; the current cell gets a dotted frame.
class TColorCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

class TPaletteGrid : public QTableView {
    Q_OBJECT
public:
    explicit TPaletteGrid(QWidget* parent = nullptr);

    // 1-based number of the selected cell.
    int SelectedCell() const;
    void SelectCell(int cell);

signals:
    void Entered();
    void Exited();
    void EditRequested();
    void Resized();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// Colour k of Count fills the strip from Trunc((k - 1) w) to Trunc(k w), w = width / Count.
class TPalettePreview : public QWidget {
    Q_OBJECT
public:
    TPalettePreview(const TPaletteColors& colors, const int& count, QWidget* parent = nullptr)
        : QWidget(parent), colors_(colors), count_(count) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TPaletteColors& colors_;
    const int& count_;
};

QColor ToQColor(TColor c);

} // namespace tv::editor
