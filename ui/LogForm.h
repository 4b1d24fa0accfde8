// The log window: long analyses append their results here (through AddToLog). It is not modal and stays
// open beside the main window; its lines stay until cleared.
#pragma once

#include "core/TvLog.h"

#include <QWidget>

class QPlainTextEdit;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace tv {

class TLogForm final : public QWidget, public LogSink {
    Q_OBJECT
public:
    // `mainWindow` is the window the log places itself beside (and gives the focus back to on Esc).
    explicit TLogForm(QWidget* mainWindow = nullptr);

    // Appends the lines and shows the window (restored when minimised).
    std::int32_t AppendLines(const std::vector<std::string>& lines) override;
    void SetCaptions();
    std::int32_t LineCount() const { return lineCount_; }
    std::string Line(std::int32_t index) const;

    // Where the window goes: right of the main window when the screen has room, else overlapping it with
    // the right edges together; its top at the main window's middle when it fits below, else its bottom.
    static QPoint PlaceBeside(const QRect& mainWindow, const QRect& screen, const QSize& own);

    QToolBar* ToolBar;
    QToolButton* tbtnClear;
    QPlainTextEdit* LogMemo;
    QStatusBar* StatusBar;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tbtnClearClick();

    QWidget* mainWindow_;
    std::int32_t lineCount_ = 0;
};

} // namespace tv
