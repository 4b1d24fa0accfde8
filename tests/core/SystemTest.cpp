// The system object: construction, the user-defined variant, the status texts, the operations left to the
// branches, and the coordinates of the plane and the oblique view with zoom.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "SystemTestSupport.h"
#include "core/EPSFile.h"
#include "core/MenuItem.h"
#include "core/Saver.h"
#include "platform/Errors.h"
#include "platform/RecordingCanvas.h"

namespace tv {
namespace {

using testing::GraphSettingsTest;
using testing::TTestSystem;

// Counts matches that do not overlap, as the search goes on behind the match just found. The part
// must not be empty, or the position would not advance.
std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// ---- The object ----

TEST(SystemObject, FreshSystemHoldsFortyFourEmptyAxesAndNothingElse) {
    TSystem s;
    int axes = 0;
    // Four draw types with eleven axes each make the 44 counted below. Rows count from 0, axes
    // within a row from 1.
    for (int row = 0; row < DrawTypes::Count; ++row) {
        for (int j = 1; j <= TSystem::AxesPerRow; ++j) {
            const TAxis& a = s.Axis(row, j);
            EXPECT_TRUE(a.Name.empty());
            EXPECT_EQ(a.Role, 0);
            EXPECT_EQ(a.Min, 0);
            EXPECT_EQ(a.Max, 0);
            EXPECT_EQ(a.Mark, 0);
            EXPECT_EQ(a.Value, nullptr);
            EXPECT_EQ(a.PrevValue, nullptr);
            ++axes;
        }
    }
    EXPECT_EQ(axes, 44);
    // The text opens with a line break even when no axis is named.
    EXPECT_EQ(s.GetStateText(), "\r\n");
    EXPECT_FALSE(s.IsUser);
    EXPECT_FALSE(s.Compiled);
    EXPECT_EQ(s.FormulaCapacity, 0);
    EXPECT_TRUE(s.Code.empty());
    EXPECT_EQ(s.Dimension, 0);
    EXPECT_EQ(s.DrawType, DrawTypes::Traject);
    EXPECT_EQ(s.WindowDim, 0);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(s.CurAxis[i], nullptr);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(s.MainMenuItems[k], nullptr);
        EXPECT_EQ(s.PopupMenuItems[k], nullptr);
        EXPECT_EQ(s.Scale[k], 0);
    }
    EXPECT_FALSE(s.StartNewSeparatrix);
    // Valid rows are 0 to 3 and valid axes 1 to 11. These three calls step just over each limit
    // except a negative row.
    EXPECT_THROW(s.Axis(4, 1), EListError);
    EXPECT_THROW(s.Axis(0, 0), EListError);
    EXPECT_THROW(s.Axis(0, 12), EListError);
}

TEST(SystemObject, CaptionNamesSystemAndDrawType) {
    TSystem s;
    s.Name = "Henon 1";
    s.DrawType = DrawTypes::Map;
    EXPECT_EQ(s.GetCaption(), "Tavrel - [Henon 1 - Map]");
    const char* expected[] = {"Traject", "Map", "Fractal", "PDE"};
    // The draw type is the index into the names, so their order here is part of what is checked.
    for (std::uint8_t t = 0; t < 4; ++t) {
        s.DrawType = t;
        EXPECT_EQ(s.GetCaption(), std::string("Tavrel - [Henon 1 - ") + expected[t] + "]");
    }
}

TEST(SystemObject, StateTextListsNamedAxesUpToTheFirstUnnamed) {
    TTestSystem s;
    s.SetPoint(1.23456L, -0.5L, 2);
    // Values are rounded to four decimals: 1.23456 becomes 1.2346.
    EXPECT_EQ(s.GetStateText(), "\r\n x=1.2346\r\n y=-0.5000\r\n z=2.0000\r\n");

    // A gap ends the list even when later axes are named.
    s.Axis(DrawTypes::Map, 2).Name.clear();
    EXPECT_EQ(s.GetStateText(), "\r\n x=1.2346\r\n");

    // All eleven named: eleven lines, and nothing beyond the row.
    TSystem full;
    full.DrawType = DrawTypes::Fractal;
    // Twelve places let values[j] belong to axis j, with place 0 unused.
    std::array<long double, 12> values{};
    for (int j = 1; j <= 11; ++j) {
        TAxis& a = full.Axis(DrawTypes::Fractal, j);
        a.Name = "a" + std::to_string(j);
        values[j] = j / 4.0L;
        a.Value = &values[j];
    }
    const std::string text = full.GetStateText();
    // The opening line break and one after each of the eleven lines make 12.
    EXPECT_EQ(CountOf(text, "\r\n"), 12u);
    EXPECT_EQ(text.substr(0, 17), "\r\n a1=0.2500\r\n a2");
    EXPECT_NE(text.find(" a11=2.7500\r\n"), std::string::npos);
}

TEST(SystemObject, UserSystemGetsEmptyFormulaAndCodeBuffer) {
    auto s = CreateUserSystem<TTestSystem>();
    EXPECT_TRUE(s->IsUser);
    EXPECT_FALSE(s->Compiled);
    EXPECT_EQ(s->FormulaText, "");
    // Unlike a plain system, whose capacity is 0 and whose code is empty, a user system has room
    // for both from the start.
    EXPECT_EQ(s->FormulaCapacity, 1000);
    EXPECT_EQ(s->Code.size(), 1000u);
    EXPECT_EQ(s->Name, "Test") << "the class's own set-up ran first";

    s->Compiled = true;
    s->SetFormulaText(std::string(1200, 'a'), 1000);
    // One place of the capacity is not available to the text, so 1200 characters are cut to 999.
    EXPECT_EQ(s->FormulaText.size(), 999u);
    EXPECT_FALSE(s->Compiled) << "a new text must be compiled again before it runs";
    // The length 13 takes in the zero character and the seven letters behind it, and the text has
    // to stop at the zero.
    s->SetFormulaText(std::string("x1=p1\0garbage", 13), 1000);
    EXPECT_EQ(s->FormulaText, "x1=p1");
    // A capacity of 0 leaves no room at all, and the result is an empty text.
    s->SetFormulaText("abc", 0);
    EXPECT_EQ(s->FormulaText, "");
}

TEST(SystemObject, DestroyingFreesWhatTheConstructorMadeAndForgetsTheCurrentSystem) {
    // The counter is static because a local class cannot use an ordinary local variable of the
    // function around it.
    static int alive = 0;
    struct CountedAxis : TAxis {
        CountedAxis() { ++alive; }
        ~CountedAxis() override { --alive; }
    };
    {
        auto s = std::make_unique<TTestSystem>();
        // The system owns its axes through pointers to TAxis. The counter goes down at destruction
        // because that class has a virtual destructor.
        s->Axes[DrawTypes::PDE][0] = std::make_unique<CountedAxis>();
        s->Axes[DrawTypes::PDE][1] = std::make_unique<CountedAxis>();
        EXPECT_EQ(alive, 2);
        // The global pointer does not own the system. The destructor has to clear it, or it would
        // point at freed memory.
        CurrentSystem = s.get();
    }
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(CurrentSystem, nullptr);
}

TEST(SystemObject, OperationsLeftToTheBranchesSayWhichAndWhere) {
    TTestSystem s;
    // Each name is also the text expected in the message, so it has to be spelled exactly like the
    // operation.
    const std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"RestoreLastDrawingState", [&] { s.RestoreLastDrawingState(); }},
        {"ReadCountParams", [&] { s.ReadCountParams("a.ini"); }},
        {"WriteCountParams", [&] { s.WriteCountParams(); }},
        {"EditCountParams", [&] { s.EditCountParams(); }},
        {"Draw", [&] { s.Draw(nullptr, nullptr); }},
        {"Redraw", [&] { s.Redraw(nullptr, nullptr); }},
        {"Undo", [&] { s.Undo(nullptr, nullptr); }},
        {"LoadSlide", [&] { s.LoadSlide("a.ini", nullptr, nullptr); }},
        {"SaveSlide", [&] { s.SaveSlide("a.ini", true); }},
    };
    for (const auto& [name, call] : calls) {
        try {
            call();
            // This records the failure without leaving the loop, so the remaining operations are
            // still tried.
            ADD_FAILURE() << name << " returned";
        } catch (const Exception& e) {
            // The message names the class of the object at run time, TTestSystem, and not the base
            // class that throws.
            EXPECT_EQ(std::string(e.what()), "Abstract operation " + name + " called on TTestSystem");
        }
    }
}

TEST(SystemObject, BaseOperationsAnswerAsTheMainWindowExpects) {
    TTestSystem s;
    EXPECT_EQ(s.SetDefaults(), 1);
    EXPECT_EQ(s.ClearExtraData(), 1);
    EXPECT_FALSE(s.WrapPoint());
    // No scripted forms are installed in this test, so the dialogs cancel and each edit returns 1
    // for no change.
    EXPECT_EQ(s.EditParameters(), 1);
    EXPECT_EQ(s.EditInitialPoint(), 1);
    EXPECT_EQ(s.EditGraphParams(), 1);
    // The item pointers are all null, which is acceptable here because the base system does not
    // take any.
    std::array<TMenuItem*, 4> main{}, popup{};
    TMemoryMenuItem sep1, sep2;
    EXPECT_EQ(s.InstallMenuItems(main, popup, &sep1, &sep2), 1);
    EXPECT_EQ(s.SetRussianCaptions(), 1);
    EXPECT_EQ(s.SetEnglishCaptions(), 1);
    EXPECT_EQ(s.RemoveMenuItems(), 1);
    EXPECT_EQ(s.MainSeparator, nullptr) << "the base takes no item";
    std::int32_t n = 0;
    // The system has been given no formula, and compiling reports that with -1.
    EXPECT_EQ(s.Compile(20, n, 0), -1);
    s.SetDimension(7);
    EXPECT_EQ(s.Dimension, 7);

    // The directory is declared before the file, so it is destroyed after it and can remove what
    // was written.
    QTemporaryDir dir;
    TEPSFile eps((dir.path() + "/a.eps").toStdString(), 10, 10, 72);
    RecordingCanvas canvas;
    try {
        s.DrawEPS(eps, canvas);
        ADD_FAILURE() << "DrawEPS returned";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Sorry, not implemented yet");
    }

    // The global saver is set aside and put back at the end, so the clearing below cannot reach
    // drawings of other tests.
    std::unique_ptr<TSaver> saved = std::move(DrawingSaver);
    DrawingSaver = std::make_unique<TSaver>();
    DrawingSaver->AddStream(0);
    WriteInt32(*DrawingSaver, 5);
    // One stream holds data and the other is empty; ClearData has to remove both.
    DrawingSaver->AddStream(0);
    EXPECT_EQ(s.ClearData(), 1);
    EXPECT_EQ(DrawingSaver->Count(), 0);
    DrawingSaver = std::move(saved);
}

TEST(SystemObject, MemoryMenuItemRemembersAndClicks) {
    TMemoryMenuItem item;
    int clicks = 0;
    item.SetCaption("&Reverse Time");
    item.SetChecked(true);
    item.SetVisible(true);
    item.SetOnClick([&] { ++clicks; });
    item.Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(item.Caption(), "&Reverse Time");
    EXPECT_TRUE(item.Checked() && item.Visible() && item.HasClickHandler());
    // An empty function takes the handler away, and a click without a handler does nothing.
    item.SetOnClick({});
    item.Click();
    EXPECT_EQ(clicks, 1);
}

// ---- Plane view ----

class PlaneView : public GraphSettingsTest {
protected:
    void SetUp() override {
        GraphSettingsTest::SetUp();
        // The rectangle and both ranges have to be in place before SetScale, which derives the
        // scales from them. The plot is 639 - 40 = 599 pixels wide and 449 high.
        GraphSettings.PlotRect = {40, 0, 639, 449};
        s.SetRange(1, -2, 2);
        s.SetRange(2, -1, 1);
        s.SetScale();
    }
    TTestSystem s;
};

TEST_F(PlaneView, CornersOfTheRangeAreCornersOfThePlotRectangleAndBack) {
    // 599 pixels over 4 units give 149.75 pixels per unit across, and 449 over 2 units give 224.5
    // down.
    EXPECT_EQ(s.Scale[1], 599 / 4.0L);
    EXPECT_EQ(s.Scale[2], 449 / 2.0L);
    EXPECT_EQ(s.InvScale[1], 1 / (599 / 4.0L));
    EXPECT_EQ(s.GetInvScale(2), s.InvScale[2]);
    struct Case {
        long double x, y;
        int px, py; // (0, 0) is at y = 224.5, rounded to even
    };
    // The origin falls at x = 40 + 2 * 149.75 = 339.5, which rounds to the even 340. Screen y
    // grows downwards, so the upper limit of the range is pixel row 0.
    for (const Case c : {Case{-2, 1, 40, 0}, Case{2, -1, 639, 449}, Case{0, 0, 340, 224}}) {
        s.SetPoint(c.x, c.y);
        std::int32_t px = 0, py = 0;
        EXPECT_EQ(s.GetScreenPoint(px, py), 1);
        EXPECT_EQ(px, c.px);
        EXPECT_EQ(py, c.py) << c.x << "," << c.y;
        EXPECT_EQ(s.GetScreenPos(), (TPoint{c.px, c.py}));
        // Moving the point far away first shows that ScreenToPoint really writes it.
        s.SetPoint(99, 99);
        EXPECT_EQ(s.ScreenToPoint(c.px, c.py), 1);
        // Back to the point, within the half pixel that rounding moved it.
        const bool corner = c.x != 0;
        EXPECT_NEAR(static_cast<double>(s.X[1]), static_cast<double>(c.x),
                    corner ? 1e-15 : static_cast<double>(s.InvScale[1]) / 2);
        EXPECT_NEAR(static_cast<double>(s.X[2]), static_cast<double>(c.y),
                    corner ? 1e-15 : static_cast<double>(s.InvScale[2]) / 2);
    }
    EXPECT_EQ(s.MouseSetPoint(40, 0), 1);
    EXPECT_EQ(s.X[1], -2);
    EXPECT_EQ(s.X[2], 1);
    // This text has five decimals and no line break at either end, unlike the state text, and it
    // lists just the two plotted axes.
    EXPECT_EQ(s.GetPointText(40, 0), " x=-2.00000\r\n y=1.00000");
}

TEST_F(PlaneView, PreviousPointAndUnroundedPositions) {
    s.SetPoint(-1, 0.5L);
    // The previous point has its own storage, so both positions can be read at once.
    s.SetPrevPoint(1, -0.5L);
    long double x = 0, y = 0;
    s.GetScreenPointF(x, y);
    // -1 is one unit right of the left edge, at 189.75. 0.5 is half a unit below the top, at
    // 112.25.
    EXPECT_EQ(x, 40 + 599 / 4.0L);
    EXPECT_EQ(y, 449 / 4.0L);
    s.GetPrevScreenPointF(x, y);
    // 1 is three units from the left edge, at 489.25, and -0.5 is one and a half units below the
    // top, at 336.75.
    EXPECT_EQ(x, 40 + 3 * 599 / 4.0L);
    EXPECT_EQ(y, 3 * 449 / 4.0L);
}

TEST_F(PlaneView, PixelsRoundHalvesToEvenAndRefuseNonFiniteValues) {
    // A range of 100 over 100 pixels gives one pixel per unit, so a value is its own pixel
    // position. Passing 100 - v for y cancels the downward direction.
    GraphSettings.PlotRect = {0, 0, 100, 100};
    s.SetRange(1, 0, 100);
    s.SetRange(2, 0, 100);
    s.SetScale();
    struct Case {
        long double v;
        int pixel;
    };
    // Halves go to the even neighbour: 2.5 to 2 but 3.5 to 4, and -1.5 to -2.
    for (const Case c : {Case{2.5L, 2}, Case{3.5L, 4}, Case{-0.5L, 0}, Case{-1.5L, -2}, Case{7.4999L, 7}}) {
        s.SetPoint(c.v, 100 - c.v);
        std::int32_t px = 0, py = 0;
        s.GetScreenPoint(px, py);
        EXPECT_EQ(px, c.pixel) << static_cast<double>(c.v);
        EXPECT_EQ(py, c.pixel) << static_cast<double>(c.v);
    }
    const long double inf = std::numeric_limits<long double>::infinity();
    // 1e30 is finite but refused like NaN and infinity, while 1e12 further down is accepted and
    // held at the limit.
    for (const long double bad : {std::numeric_limits<long double>::quiet_NaN(), inf, -inf, 1e30L}) {
        s.SetPoint(bad, 0);
        std::int32_t px = 0, py = 0;
        EXPECT_THROW(s.GetScreenPoint(px, py), EInvalidOp) << static_cast<double>(bad);
    }
    // Far but finite: held at the end of the range instead of wrapping onto the picture.
    s.SetPoint(1e12L, -1e12L);
    std::int32_t px = 0, py = 0;
    s.GetScreenPoint(px, py);
    EXPECT_EQ(px, std::numeric_limits<std::int32_t>::max());
    // The negative y lies far below the plot, where pixel numbers grow, so it is held at the
    // largest value too and not at the smallest.
    EXPECT_EQ(py, std::numeric_limits<std::int32_t>::max());
}

TEST_F(PlaneView, ZoomSelectsTheWorldRectangleUnderThePixelsAndKeepsThePoint) {
    // The point is no corner of the selected rectangle, so a zoom that left a corner in X would be
    // noticed.
    s.SetPoint(0.25L, -0.125L);
    const TRect r{190, 60, 490, 300};
    // The world rectangle under r, from the plane mapping itself.
    const long double left = -2 + (190 - 40) * 4 / 599.0L;
    const long double right = -2 + (490 - 40) * 4 / 599.0L;
    const long double top = 1 - 60 * 2 / 449.0L;
    const long double bottom = 1 - 300 * 2 / 449.0L;
    // In numbers the new ranges are about -0.998 to 1.005 for x and -0.336 to 0.733 for y.
    EXPECT_EQ(s.ZoomToRect(r), 1);
    EXPECT_NEAR(static_cast<double>(s.CurAxis[1]->Min), static_cast<double>(left), 1e-15);
    EXPECT_NEAR(static_cast<double>(s.CurAxis[1]->Max), static_cast<double>(right), 1e-15);
    // The top edge gives the maximum and the bottom edge the minimum, because screen y runs
    // against the axis.
    EXPECT_NEAR(static_cast<double>(s.CurAxis[2]->Max), static_cast<double>(top), 1e-15);
    EXPECT_NEAR(static_cast<double>(s.CurAxis[2]->Min), static_cast<double>(bottom), 1e-15);
    EXPECT_EQ(s.X[1], 0.25L);
    EXPECT_EQ(s.X[2], -0.125L);
    // The scale follows the new ranges: the rectangle's corners are the plot rectangle's corners now.
    EXPECT_NEAR(static_cast<double>(s.Scale[1]), 599 / static_cast<double>(right - left), 1e-9);
    s.SetPoint(s.CurAxis[1]->Min, s.CurAxis[2]->Max);
    EXPECT_EQ(s.GetScreenPos(), (TPoint{40, 0}));
    s.SetPoint(s.CurAxis[1]->Max, s.CurAxis[2]->Min);
    EXPECT_EQ(s.GetScreenPos(), (TPoint{639, 449}));
}

TEST_F(PlaneView, MissingPlottedAxisOrValueIsReportedNotFollowed) {
    TSystem fresh;
    // A fresh system has no plotted axes, and SetScale has to throw instead of following a null
    // pointer.
    EXPECT_THROW(fresh.SetScale(), Exception);
    // The axis is still plotted but has no variable behind it. Both directions go through that
    // variable, one reading it and one writing it, so both throw.
    s.CurAxis[1]->Value = nullptr;
    long double x = 0, y = 0;
    EXPECT_THROW(s.GetScreenPointF(x, y), Exception);
    EXPECT_THROW(s.ScreenToPoint(1, 1), Exception);
}

// ---- Oblique view ----

class ObliqueView : public GraphSettingsTest {
protected:
    void SetUp() override {
        GraphSettingsTest::SetUp();
        // The lengths are 4, 10 and 4 units, and the second axis is the depth. The unequal depth
        // shows that the scales follow the ranges and not one common unit.
        s.SetRange(1, -2, 2);
        s.SetRange(2, 0, 10);
        s.SetRange(3, -1, 3);
        s.SetScale();
    }
    TTestSystem s{3};
};

TEST_F(ObliqueView, BoxOfTheRangesFillsThePicture) {
    // The factor is about 0.3536, half of the cosine of 45 degrees.
    const long double k = 1 / (2 * std::sqrt(2.0L));
    EXPECT_NEAR(static_cast<double>(ObliqueFactor()), static_cast<double>(k), 1e-18);
    // The depth axis is shortened by k on both sides of the picture.
    EXPECT_NEAR(static_cast<double>(s.Scale[2] * 10 / (s.Scale[1] * 4)), static_cast<double>(k), 1e-15);
    EXPECT_NEAR(static_cast<double>(s.Scale[4] * 10 / (s.Scale[3] * 4)), static_cast<double>(k), 1e-15);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(s.InvScale[i], 1 / s.Scale[i]);

    s.SetPoint(-2, 0, -1);
    // The corner with all minimums is the lower left of the picture, and the one with all maximums
    // is the upper right.
    EXPECT_EQ(s.GetScreenPos(), (TPoint{0, 479}));
    s.SetPoint(2, 10, 3);
    EXPECT_EQ(s.GetScreenPos(), (TPoint{639, 0}));
    // A larger depth moves a point right and up.
    s.SetPoint(0, 5, 1);
    const TPoint middle = s.GetScreenPos();
    // Only the depth changes, from 5 to 6, so the shift seen on the screen comes from that axis
    // alone.
    s.SetPoint(0, 6, 1);
    const TPoint deeper = s.GetScreenPos();
    EXPECT_GT(deeper.X, middle.X);
    EXPECT_LT(deeper.Y, middle.Y);
}

TEST_F(ObliqueView, MouseAndZoomChangeNothing) {
    s.SetPoint(1, 2, 3);
    // A pixel of the oblique view stands for a whole line of points in space, so no single point
    // can be read back. Both calls still return 1 and leave the point and the ranges as they were.
    EXPECT_EQ(s.ScreenToPoint(5, 5), 1);
    EXPECT_EQ(s.ZoomToRect({10, 10, 100, 100}), 1);
    EXPECT_EQ(s.X[1], 1);
    EXPECT_EQ(s.X[2], 2);
    EXPECT_EQ(s.X[3], 3);
    EXPECT_EQ(s.CurAxis[1]->Min, -2);
    EXPECT_EQ(s.CurAxis[2]->Max, 10);
}

} // namespace
} // namespace tv
