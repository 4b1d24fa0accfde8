/*
 * Changes the mouse cursor through Qt or through a substitute service. Cursors() picks between
 * them on each call, and without a QGuiApplication the Qt service does nothing and reports
 * position (0, 0).
 */
#include "platform/Cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace tv {

namespace {

class QtCursorService final : public CursorService {
public:
    // Without a windowing application (command-line tools, benchmarks) there is no cursor to change.
    void BeginBusy() override {
        if (Gui())
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    void EndBusy() override {
        // An EndBusy without an override cursor in place is ignored.
        if (Gui() && QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    void SetCursorPos(TPoint screen) override {
        if (Gui())
            QCursor::setPos(screen.X, screen.Y);
    }
    TPoint CursorPos() const override {
        if (!Gui())
            return {};
        const QPoint p = QCursor::pos();
        return {p.x(), p.y()};
    }

private:
    static bool Gui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }
};

QtCursorService& QtCursors() {
    // Built on first use and kept until the program ends, so references to it stay valid.
    static QtCursorService service;
    return service;
}

CursorService* installed = nullptr;

} // namespace

CursorService& Cursors() {
    return installed ? *installed : QtCursors();
}

void SetCursorService(CursorService* service) {
    installed = service;
}

} // namespace tv
