// Shared pieces of the dialog tests: running a modal dialog while a script drives it, and a small
// system-like set of axes.
#pragma once

#include "core/Axis.h"
#include "core/TvConsts.h"
#include "platform/TestDoubles.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tv::test {

// Calls `execute`, which opens `dialog` modally, and runs `script` once the dialog is open. A dialog that
// the script leaves open is cancelled, so a failing script cannot hang the test.
template <typename Execute>
auto RunModal(QDialog& dialog, const std::function<void()>& script, Execute execute) {
    bool ran = false;
    QTimer timer; // destroyed with this frame: never fires into a later test
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&] {
        ran = true;
        if (!dialog.isVisible())
            return;
        script();
        if (dialog.isVisible())
            dialog.reject();
    });
    timer.start(0);
    auto result = execute();
    EXPECT_TRUE(ran) << "the dialog was not opened";
    return result;
}

// Three variables x, y, z of a system, with values and plotted ranges.
struct TestAxes {
    std::array<long double, 4> X{0, 0.5L, -1.25L, 3}; // X[1..3]
    std::array<TAxis, 4> Axis;                        // Axis[1..3]

    TestAxes() {
        const char* names[] = {"", "x", "y", "z"};
        for (int k = 1; k <= 3; ++k) {
            Axis[k].Name = names[k];
            Axis[k].Value = &X[std::size_t(k)];
            Axis[k].Min = -k;
            Axis[k].Max = k;
            Axis[k].Mark = 0;
        }
        Axis[1].Role = 1;
        Axis[2].Role = 2;
    }
    TAxis* operator[](int k) { return &Axis[std::size_t(k)]; }
};

// Collects the warnings Qt prints while it lives (they point at misuse of Qt: an editor closed twice, a
// painter on a dead device); what the offscreen platform says about its own limits is left out.
class QtWarnings {
public:
    QtWarnings() {
        collected().clear();
        previous_ = qInstallMessageHandler(&Collect);
    }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;
    const std::vector<std::string>& Texts() const { return collected(); }

private:
    static std::vector<std::string>& collected() {
        static std::vector<std::string> texts;
        return texts;
    }
    static void Collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtDebugMsg || type == QtInfoMsg || text.startsWith("This plugin does not support"))
            return;
        collected().push_back(text.toStdString());
    }
    QtMessageHandler previous_ = nullptr;
};

// Every dialog test runs with the English texts and the scripted message and help services, and fails
// when Qt warned.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { LoadEnglishTexts(); }
    void TearDown() override {
        // Queued work of the last dialog (an editor's deferred close) runs before the count.
        QApplication::processEvents();
        EXPECT_EQ(warnings_.Texts(), std::vector<std::string>{});
        LoadEnglishTexts();
    }
    TestUi ui;

private:
    QtWarnings warnings_;
};

} // namespace tv::test
