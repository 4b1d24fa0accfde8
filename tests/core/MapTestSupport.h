// Maps for the tests of map drawing and map slides: the Hénon map typed as formulas by a user, and a
// fixture with a fresh drawing store, two canvases, the spare menu items and captured messages.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/FormulaProgram.h"
#include "core/GraphSettings.h"
#include "core/MapSystem.h"
#include "core/MenuItem.h"
#include "core/Saver.h"
#include "platform/Extended.h"
#include "platform/ImageCanvas.h"
#include "platform/TestDoubles.h"

namespace tv::testing {

inline constexpr long double HenonA = 1.4L;
inline constexpr long double HenonB = 0.3L;

// x' = 1 - a x² + y, y' = b x, plotted on [-1.5, 1.5] × [-0.5, 0.5].
class THenonMap : public TMapSystem {
public:
    THenonMap() {
        Name = "Henon";
        Category = "Map";
        Text = {"x1 = 1-p1*x1^2+x2", "x2 = p2*x1"};
        Params[1] = HenonA;
        Params[2] = HenonB;
        NParam = 2;
        const char* names[] = {"x1", "x2"};
        const long double ranges[][2] = {{-1.5L, 1.5L}, {-0.5L, 0.5L}};
        for (int j = 1; j <= 2; ++j) {
            TAxis& a = Axis(DrawTypes::Map, j);
            a.Name = names[j - 1];
            a.Min = ranges[j - 1][0];
            a.Max = ranges[j - 1][1];
            a.Value = &X[j];
            a.PrevValue = &XPrev[j];
            a.Role = j;
            CurAxis[j] = &a;
        }
        SetDefaults();
    }
};

inline const char* HenonFormula = "y1=1-p1*x1^2+x2; y2=p2*x1";

inline std::unique_ptr<THenonMap> MakeUserHenon(const std::string& formula = HenonFormula) {
    auto system = CreateUserSystem<THenonMap>();
    system->SetFormulaText(formula, FormulaTextCapacity);
    return system;
}

// The map in closed form, as the formula computes it.
inline void HenonStep(long double& x, long double& y) {
    const long double nx = 1 - HenonA * (x * x) + y;
    y = HenonB * x;
    x = nx;
}

// Its fixed point in the first quadrant.
inline long double HenonFixedX() {
    const long double a = HenonA, b = HenonB;
    return (b - 1 + std::sqrt((1 - b) * (1 - b) + 4 * a)) / (2 * a);
}

// A record of the drawing store as bytes, and values read from it.
inline std::vector<unsigned char> RecordBytes(std::int32_t index) {
    const unsigned char* p = DrawingSaver->StreamMemory(index);
    return {p, p + DrawingSaver->StreamSize(index)};
}
inline std::vector<std::vector<unsigned char>> AllRecords() {
    std::vector<std::vector<unsigned char>> records;
    for (std::int32_t i = 0; i < DrawingSaver->Count(); ++i)
        records.push_back(RecordBytes(i));
    return records;
}
inline std::int32_t Int32In(const std::vector<unsigned char>& r, std::size_t offset) {
    std::int32_t v = 0;
    std::memcpy(&v, r.data() + offset, 4);
    return v;
}
inline long double ExtIn(const std::vector<unsigned char>& r, std::size_t offset) {
    return GetExtended(r.data() + offset);
}

inline std::string ReadText(const std::string& fileName) {
    QFile f(QString::fromStdString(fileName));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
inline void WriteText(const std::string& fileName, const std::string& text) {
    QFile f(QString::fromStdString(fileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

class MapFixture : public ::testing::Test {
public:
    void SetUp() override {
        savedSettings_ = GraphSettings;
        GraphSettings =
            TGraphSettings(clBlue, clWhite, clBlack, 640, 480, TRect{0, 0, 639, 479}, FontSpec{}, FontSpec{});
        savedStore_ = std::move(DrawingSaver);
        DrawingSaver = std::make_unique<TSaver>();
        setFormulaMessageHandler(
            [this](FormulaMessageKind, const std::string& caption, const std::string& text) {
                formulaMessages.push_back(caption + ": " + text);
            });
        StopDrawingFlag = false;
        StopSavingFlag = false;
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        setFormulaMessageHandler({});
        DrawingSaver = std::move(savedStore_);
        GraphSettings = savedSettings_;
        StopDrawingFlag = false;
        StopSavingFlag = false;
    }

    // Lends the spare items to the system as the main window does when it becomes current.
    void Install(TSystem& system) {
        std::array<TMenuItem*, 4> main{&mainItems[0], &mainItems[1], &mainItems[2], &mainItems[3]};
        std::array<TMenuItem*, 4> popup{&popupItems[0], &popupItems[1], &popupItems[2], &popupItems[3]};
        system.InstallMenuItems(main, popup, &mainSeparator, &popupSeparator);
    }
    void SetSeparatrixMode(TGeneralMapSystem& system, bool on) { system.SetSeparatrixChecks(on); }

    std::string Path(const std::string& name) const { return (dir.path() + "/").toStdString() + name; }

    // A fresh picture with the axes, as the main window prepares one before drawing.
    void Prepare(TSystem& system) {
        system.SetScale();
        system.DrawAxes(true, &screen, &picture);
    }

    TestUi ui;
    QTemporaryDir dir;
    ImageCanvas screen{640, 480};
    ImageCanvas picture{640, 480};
    std::array<TMemoryMenuItem, 4> mainItems;
    std::array<TMemoryMenuItem, 4> popupItems;
    TMemoryMenuItem mainSeparator, popupSeparator;
    std::vector<std::string> formulaMessages;

private:
    TGraphSettings savedSettings_;
    std::unique_ptr<TSaver> savedStore_;
};

} // namespace tv::testing
