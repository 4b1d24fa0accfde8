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

// Every dialog test runs with the English texts and the scripted message and help services.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { LoadEnglishTexts(); }
    void TearDown() override { LoadEnglishTexts(); }
    TestUi ui;
};

} // namespace tv::test
