/*
 * Keeps a read-only text log in a separate window beside the main window. Appended lines become
 * text blocks of the memo, and lineCount_ counts them, so a line's index is also its block number.
 * Appending brings up the window if it is hidden or minimised, and showing it places it next to
 * the main window.
 */
#include "ui/LogForm.h"

#include "core/TvConsts.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tv {

TLogForm::TLogForm(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("LogForm"));
    resize(280, 293);
    ToolBar = new QToolBar(this);
    tbtnClear = new QToolButton(ToolBar);
    tbtnClear->setAutoRaise(true);
    ToolBar->addWidget(tbtnClear);
    LogMemo = new QPlainTextEdit(this);
    LogMemo->setReadOnly(true);
    LogMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    LogMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LogMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The memo normally has the focus, so Esc has to be caught there before the memo handles it.
    LogMemo->installEventFilter(this);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(true);

    auto* memoRow = new QHBoxLayout;
    memoRow->setContentsMargins(3, 0, 3, 0);
    memoRow->addWidget(LogMemo);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addLayout(memoRow, 1);
    layout->addWidget(StatusBar);

    connect(tbtnClear, &QToolButton::clicked, this, [this] { tbtnClearClick(); });
    SetCaptions();
}

void TLogForm::SetCaptions() {
    setWindowTitle(QString::fromStdString(STavrelLog));
    tbtnClear->setText(QString::fromStdString(SClear));
}

// Returns the index of the last line added, or 0 for an empty list. Each string has to be a single
// line: a '\n' inside would make an extra block that lineCount_ misses.
std::int32_t TLogForm::AppendLines(const std::vector<std::string>& lines) {
    // Written block by block, so that an empty line is a line of its own even in an empty log.
    QTextCursor cursor(LogMemo->document());
    cursor.movePosition(QTextCursor::End);
    for (const std::string& line : lines) {
        // An empty document already has one block, which the first line fills. Two lines put into
        // an empty log become blocks 0 and 1, and the result is 1.
        if (lineCount_ > 0)
            cursor.insertBlock();
        cursor.insertText(QString::fromStdString(line));
        ++lineCount_;
    }
    if (!lines.empty()) {
        // Show the start of the newest line.
        cursor.movePosition(QTextCursor::StartOfBlock);
        LogMemo->setTextCursor(cursor);
        LogMemo->ensureCursorVisible();
        LogMemo->horizontalScrollBar()->setValue(0);
    }
    if (isHidden())
        show();
    if (isMinimized())
        showNormal();
    return lines.empty() ? 0 : lineCount_ - 1;
}

std::string TLogForm::Line(std::int32_t index) const {
    // An index out of range gives an empty string, the same as a blank line does.
    if (index < 0 || index >= lineCount_)
        return {};
    return LogMemo->document()->findBlockByNumber(index).text().toStdString();
}

void TLogForm::tbtnClearClick() {
    LogMemo->clear();
    // The count has to be reset with the text, or the next line would start after an empty block
    // and the indexes would shift.
    lineCount_ = 0;
}

QPoint TLogForm::PlaceBeside(const QRect& mainWindow, const QRect& screen, const QSize& own) {
    // Uses x + width because QRect::right() is one less. With a right edge of 900, a screen 1280
    // wide and an own width of 280, 1180 fits and left is 900; with a right edge of 1100, 1380
    // does not, and left is 820.
    const int mainRight = mainWindow.x() + mainWindow.width();
    const int left =
        mainRight + own.width() <= screen.x() + screen.width() ? mainRight : mainRight - own.width();
    const int middle = mainWindow.y() + mainWindow.height() / 2;
    const int top = middle + own.height() <= screen.y() + screen.height() ? middle : middle - own.height();
    return {left, top};
}

// Runs at every show event, so a position the user chose is not kept once the window is hidden and
// shown again.
void TLogForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!mainWindow_)
        return;
    const QScreen* screen = mainWindow_->screen();
    if (!screen)
        return;
    move(PlaceBeside(mainWindow_->frameGeometry(), screen->availableGeometry(), frameGeometry().size()));
}

bool TLogForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LogMemo && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (mainWindow_) {
            mainWindow_->activateWindow();
            mainWindow_->setFocus(Qt::OtherFocusReason);
        }
        // Esc is consumed even without a main window to go to.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tv
