/*
 * Paints 16 x 16 button pictures and a larger cross-hair cursor with QPainter calls. ToolIcon
 * looks a button name up in the table that Painters holds, and Paint runs the function found there
 * on a fresh transparent pixmap. Pictures with a sheet of paper or a pair of axes start from the
 * helpers Page and AxesCross and draw over them. TargetCursor uses neither the table nor Paint.
 * Pixmaps need a running QGuiApplication, so neither public function may be called before it
 * exists.
 */
#include "ui/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <map>
#include <string>

namespace tv {

namespace {

// The drawing functions use fixed coordinates for a 16 x 16 square; changing this number alone
// would not scale the pictures.
constexpr int Side = 16;

QPixmap Paint(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(Side, Side);
    // A new QPixmap has undefined pixels, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    draw(p);
    return pixmap;
}

// Each of these colours serves more than one picture, so a change here shows in several icons.
const QColor Ink(40, 40, 40);
const QColor Paper(255, 255, 250);
const QColor Folder(230, 190, 60);
const QColor Disk(60, 90, 170);
const QColor Curve(200, 30, 30);
const QColor Axes(40, 40, 120);

void Page(QPainter& p) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    // A pen of width 1 centred on a half coordinate covers exactly one pixel: the edge at x = 3.5
    // fills 3 to 4. That keeps straight edges sharp despite antialiasing.
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
}

void AxesCross(QPainter& p) {
    p.setPen(QPen(Axes, 1.2));
    // The axes meet at (3, 13), near the bottom left, because y grows downwards.
    p.drawLine(QPointF(3, 13), QPointF(14, 13));
    p.drawLine(QPointF(3, 13), QPointF(3, 2));
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. std::less<> lets find take a string_view without making a std::string.
const std::map<std::string, std::function<void(QPainter&)>, std::less<>>& Painters() {
    static const std::map<std::string, std::function<void(QPainter&)>, std::less<>> painters{
        {"OpenSlSBtn",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             // The darker back is drawn first, and the slanted front then covers its lower part.
             p.setBrush(Folder.darker(115));
             p.drawRect(QRectF(1.5, 4.5, 12, 9));
             p.setBrush(Folder);
             QPainterPath front;
             front.moveTo(1.5, 13.5);
             front.lineTo(4.5, 7.5);
             front.lineTo(15.5, 7.5);
             front.lineTo(13.5, 13.5);
             front.closeSubpath();
             p.drawPath(front);
         }},
        {"SaveSlSBtn",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Disk);
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             // Both light rectangles lie on the body, so they must be drawn after it.
             p.setBrush(Paper);
             p.drawRect(QRectF(4.5, 1.5, 7, 5));
             p.setBrush(QColor(200, 200, 210));
             p.drawRect(QRectF(4.5, 9.5, 7, 5));
         }},
        {"SavePSBtn",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(QColor(170, 210, 240));
             p.drawRect(QRectF(1.5, 2.5, 13, 11));
             p.setBrush(QColor(70, 150, 70));
             QPainterPath hill;
             hill.moveTo(2, 13);
             hill.lineTo(6, 7);
             hill.lineTo(9, 10);
             hill.lineTo(11, 8);
             hill.lineTo(14, 13);
             // Closing the path joins (14, 13) to (2, 13) and gives the hill its base line.
             hill.closeSubpath();
             p.drawPath(hill);
             p.setBrush(QColor(240, 200, 40));
             p.setPen(Qt::NoPen);
             p.drawEllipse(QPointF(11.5, 5), 1.5, 1.5);
         }},
        {"PrintSBtn",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Paper);
             p.drawRect(QRectF(4.5, 1.5, 7, 6));
             p.setBrush(QColor(150, 150, 160));
             // Drawing order makes the overlap: the body hides the foot of the upper sheet, and
             // the lower sheet then covers part of the body.
             p.drawRect(QRectF(1.5, 6.5, 13, 6));
             p.setBrush(Paper);
             p.drawRect(QRectF(4.5, 10.5, 7, 4));
         }},
        {"InitPntSBtn",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             // Without a brush the ring stays open and only the centre dot is filled.
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(8, 8), 5, 5);
             p.drawLine(QPointF(8, 1), QPointF(8, 15));
             p.drawLine(QPointF(1, 8), QPointF(15, 8));
             p.setPen(Qt::NoPen);
             p.setBrush(Curve);
             p.drawEllipse(QPointF(8, 8), 2, 2);
         }},
        {"SysParSBtn",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             // The lines fall at y = 3.5, 8 and 12.5. The three knobs below are centred on the
             // same heights, so the two sets of numbers have to move together.
             for (int k = 0; k < 3; ++k)
                 p.drawLine(QPointF(2, 3.5 + 4.5 * k), QPointF(14, 3.5 + 4.5 * k));
             p.setBrush(Disk);
             p.drawRect(QRectF(4.5, 1.5, 3, 4));
             p.drawRect(QRectF(9.5, 6, 3, 4));
             p.drawRect(QRectF(6, 10.5, 3, 4));
         }},
        {"ForeColorSBtn",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(QColor(220, 40, 40));
             p.drawRect(QRectF(1.5, 1.5, 7, 7));
             p.setBrush(QColor(40, 170, 40));
             p.drawRect(QRectF(7.5, 4.5, 7, 7));
             p.setBrush(QColor(40, 80, 220));
             // The last square drawn lies on top of the other two.
             p.drawRect(QRectF(4.5, 8.5, 7, 6));
         }},
        {"ClearSBtn",
         [](QPainter& p) {
             Page(p);
             p.setPen(QPen(Curve, 1.6));
             p.drawLine(QPointF(5, 5), QPointF(11, 11));
             p.drawLine(QPointF(11, 5), QPointF(5, 11));
         }},
        {"DrawSBtn",
         [](QPainter& p) {
             AxesCross(p);
             p.setPen(QPen(Curve, 1.4));
             QPainterPath path;
             path.moveTo(3, 12);
             // The two control points, one high and one low, make the curve climb, sag a little
             // and climb again to (14, 3).
             path.cubicTo(6, 0, 9, 16, 14, 3);
             p.drawPath(path);
         }},
        {"UndoSBtn",
         [](QPainter& p) {
             p.setPen(QPen(Disk, 1.8));
             p.setBrush(Qt::NoBrush);
             // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
             // o'clock. The arc starts at the top (90) and runs 240 degrees clockwise, ending at
             // the lower left.
             p.drawArc(QRectF(4, 4, 9, 9), 90 * 16, -240 * 16);
             p.setBrush(Disk);
             p.setPen(Qt::NoPen);
             QPainterPath head;
             head.moveTo(1.5, 7.5);
             head.lineTo(8.5, 2.5);
             head.lineTo(7.5, 9.5);
             head.closeSubpath();
             p.drawPath(head);
         }},
        {"CountOpSBtn",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(QColor(150, 150, 160));
             p.drawEllipse(QPointF(8, 8), 6, 6);
             p.setBrush(Paper);
             p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
             // Eight teeth, 45 degrees apart. Moving the origin to the centre before rotating
             // turns each tooth about the wheel, and save and restore keep the turns from adding
             // up.
             for (int k = 0; k < 8; ++k) {
                 p.save();
                 p.translate(8, 8);
                 p.rotate(45 * k);
                 p.fillRect(QRectF(-1, -8, 2, 3), Ink);
                 p.restore();
             }
         }},
        {"GrOpSBtn",
         [](QPainter& p) {
             AxesCross(p);
             p.setPen(QPen(Ink, 1));
             // Ticks sit at x = 5.5, 8, 10.5 and 13 under the horizontal axis and at y = 10.5, 8,
             // 5.5 and 3 beside the vertical one.
             for (int k = 0; k < 4; ++k) {
                 p.drawLine(QPointF(5.5 + 2.5 * k, 13), QPointF(5.5 + 2.5 * k, 14.5));
                 p.drawLine(QPointF(1.5, 10.5 - 2.5 * k), QPointF(3, 10.5 - 2.5 * k));
             }
         }},
        {"ChooseSBtn",
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Paper);
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             for (int k = 0; k < 3; ++k) {
                 // Squares start at y = 3.5, 7 and 10.5, each line runs at the middle of its
                 // square, and only the second square is red.
                 p.fillRect(QRectF(3.5, 3.5 + 3.5 * k, 2, 2), k == 1 ? Curve : Disk);
                 p.drawLine(QPointF(7, 4.5 + 3.5 * k), QPointF(12.5, 4.5 + 3.5 * k));
             }
         }},
        {"NewSysSBtn",
         [](QPainter& p) {
             Page(p);
             p.setPen(QPen(QColor(30, 140, 30), 2));
             p.drawLine(QPointF(8, 5), QPointF(8, 11));
             p.drawLine(QPointF(5, 8), QPointF(11, 8));
         }},
        {"EdSysPSBtn",
         [](QPainter& p) {
             Page(p);
             p.setPen(QPen(Folder.darker(130), 2.2));
             p.drawLine(QPointF(5, 12), QPointF(13, 4));
             p.setPen(QPen(Ink, 1));
             // A thin stroke continues the thick one to a point.
             p.drawLine(QPointF(4, 13), QPointF(5, 12));
         }},
    };
    return painters;
}

} // namespace

QIcon ToolIcon(std::string_view button) {
    const auto& painters = Painters();
    const auto it = painters.find(button);
    if (it == painters.end())
        return {};
    // The picture is painted anew on each call; nothing is cached here.
    return QIcon(Paint(it->second));
}

QCursor TargetCursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap goes to the cursor.
        QPainter p(&pixmap);
        // A light halo under the dark lines keeps the cross-hair visible on every background.
        for (const auto& [color, width] :
             {std::pair{QColor(255, 255, 255), 3.0}, std::pair{QColor(0, 0, 0), 1.0}}) {
            p.setPen(QPen(color, width));
            p.setBrush(Qt::NoBrush);
            // The one-pixel line at 15.5 covers pixel 15, which is why the hot spot is (15, 15).
            p.drawLine(QPointF(15.5, 2), QPointF(15.5, 29));
            p.drawLine(QPointF(2, 15.5), QPointF(29, 15.5));
            p.setRenderHint(QPainter::Antialiasing, true);
            p.drawEllipse(QPointF(15.5, 15.5), 8, 8);
            // Switched off again so that the second pass also draws its straight lines without
            // smoothing.
            p.setRenderHint(QPainter::Antialiasing, false);
        }
    }
    return QCursor(pixmap, 15, 15);
}

} // namespace tv
