/*
 * Draws the palette twice from the same borrowed colours and count: the grid through a model and a
 * delegate, the preview directly in its paint event. The grid turns focus changes, the Enter keys
 * and resizing into signals and leaves the editing to whoever listens. Callers number cells from
 * 1, while the model's columns start at 0.
 */
#include "paletteeditor/PaletteViews.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

namespace tv::editor {

QColor ToQColor(TColor c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

QVariant TPaletteModel::data(const QModelIndex& index, int role) const {
    // Only the background role is answered; the delegate's paint asks for no other.
    if (!index.isValid() || index.column() >= count_ || role != Qt::BackgroundRole)
        return {};
    return ToQColor(colors_[std::size_t(index.column())]);
}

void TColorCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
    if (option.state & QStyle::State_HasFocus) {
        painter->save();
        QPen pen(Qt::black, 1, Qt::DotLine);
        painter->setPen(pen);
        // With a pen 1 wide, drawRect reaches one pixel past the width and height given, so the
        // rectangle is shrunk to stay inside the cell.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

TPaletteGrid::TPaletteGrid(QWidget* parent) : QTableView(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The low minimum lets the window make columns as narrow as 1 pixel.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(48);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setItemDelegate(new TColorCellDelegate(this));
    setFocusPolicy(Qt::StrongFocus);
}

int TPaletteGrid::SelectedCell() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() + 1 : 1;
}

void TPaletteGrid::SelectCell(int cell) {
    // std::clamp needs a lower bound no greater than the upper one, so an empty model must leave
    // before it.
    if (!model() || model()->columnCount() == 0)
        return;
    const int column = std::clamp(cell, 1, model()->columnCount()) - 1;
    setCurrentIndex(model()->index(0, column));
}

void TPaletteGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    emit Entered();
}

void TPaletteGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    // Opening a menu or another window leaves the grid the window's active control.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        emit Exited();
}

void TPaletteGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit EditRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TPaletteGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    emit Resized();
}

void TPalettePreview::paintEvent(QPaintEvent*) {
    if (count_ < 1)
        return;
    QPainter painter(this);
    const long double w = static_cast<long double>(width()) / count_;
    for (int k = 1; k <= count_; ++k) {
        // The right edge of one colour is the left edge of the next, so rounding leaves no gaps. A
        // width of 640 and 256 colours give w = 2.5 and the edges 0, 2, 5, 7.
        const int left = static_cast<int>(std::trunc((k - 1) * w));
        const int right = static_cast<int>(std::trunc(k * w));
        painter.fillRect(left, 0, right - left, height(), ToQColor(colors_[std::size_t(k - 1)]));
    }
}

} // namespace tv::editor
