/*
 * Builds the About window and keeps its texts current. The constructor splits the version string
 * once into VersionText and BuildText, creates the widgets and then calls SetCaptions, which reads
 * both strings, so the split has to come first. Each show runs SetCaptions again and then fixes
 * the width from the current font. The picture is the application icon or, without one, a small
 * drawing computed on the spot.
 */
#include "ui/AboutForm.h"

#include "core/TvConsts.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#ifndef TAVREL_VERSION
#define TAVREL_VERSION ""
#endif

namespace tv {

namespace {

// The program's mark when the application has no icon of its own: an orbit of a planar map.
QPixmap ProgramIcon() {
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        return icon.pixmap(32, 32);
    // Drawn in a QImage because single pixels can be set there; the result becomes a QPixmap at
    // the end.
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 96));
    double x = 0.1, y = 0.1;
    for (int i = 0; i < 3000; ++i) {
        // The Henon map: the attractor fits a box of about 3 by 0.8.
        const double nx = 1 - 1.4 * x * x + y;
        // y needs the old x, so x is replaced last. From (0.1, 0.1) the first step gives nx = 1 -
        // 0.014 + 0.1 = 1.086 and y = 0.03.
        y = 0.3 * x;
        x = nx;
        // The first 20 points are left out, as the orbit is still on its way to the attractor.
        if (i < 20)
            continue;
        // Ten pixels per unit: x from -1.5 to 1.5 lands on columns 0 to 30. Rows grow downwards,
        // hence the minus for y: 0.4 gives row 2 and -0.4 gives row 30.
        const int px = static_cast<int>(std::lround((x + 1.5) * 10));
        const int py = static_cast<int>(std::lround(16 - y * 35));
        if (px >= 0 && px < 32 && py >= 0 && py < 32)
            image.setPixel(px, py, qRgb(255, 220, 64));
    }
    return QPixmap::fromImage(image);
}

} // namespace

// The outputs are cleared before the input is read, so fileVersion must not be the same string as
// either of them.
void TAboutForm::SplitVersion(const std::string& fileVersion, std::string& version, std::string& build) {
    version.clear();
    build.clear();
    if (fileVersion.empty())
        return;
    const std::size_t last = fileVersion.rfind('.');
    build = last == std::string::npos ? std::string() : fileVersion.substr(last + 1);
    // The first point from the third to the next-to-last character ends the version shown.
    const std::size_t n = fileVersion.size();
    std::size_t point = std::string::npos;
    for (std::size_t i = 2; n >= 2 && i + 1 < n; ++i)
        if (fileVersion[i] == '.') {
            point = i;
            break;
        }
    // Without such a point just the first character is shown: "1.2" gives version "1" and build
    // "2".
    version = point == std::string::npos ? fileVersion.substr(0, 1) : fileVersion.substr(0, point);
}

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    SplitVersion(TAVREL_VERSION, VersionText, BuildText);

    Image = new QLabel(this);
    Image->setPixmap(ProgramIcon());
    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignCenter);
    Bevel = new QFrame(this);
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);
    Label2 = new QLabel(this);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setWordWrap(true);
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image, 0, Qt::AlignHCenter);
    layout->addWidget(Label1);
    layout->addWidget(Bevel);
    layout->addWidget(Label2);
    layout->addWidget(OkBtn, 0, Qt::AlignHCenter);
    SetCaptions();
}

void TAboutForm::SetCaptions() {
    setWindowTitle(QString::fromStdString(SAboutTavrel));
    // The version lines are the window's own texts, not entries of the text table.
    const QString lines = CurrentLanguageIsRussian() ? QStringLiteral("Tavrel\nВерсия %1\nСборка %2")
                                                     : QStringLiteral("Tavrel\nVersion %1\nBuild %2");
    // One arg call with both strings fills the two places in a single pass, so a percent sign
    // inside the version text is not taken for a place.
    Label1->setText(lines.arg(QString::fromStdString(VersionText), QString::fromStdString(BuildText)));
    Label2->setText(
        CurrentLanguageIsRussian()
            ? QStringLiteral("Численное исследование динамических систем: отображения, "
                             "дифференциальные уравнения, фракталы.")
            : QStringLiteral("Numerical study of dynamical systems: maps, differential equations, "
                             "fractals."));
}

void TAboutForm::showEvent(QShowEvent* event) {
    // Picks up a language change made while the window was hidden.
    SetCaptions();
    // As wide as 33 letters "M" of its font.
    setFixedWidth(33 * QFontMetrics(font()).horizontalAdvance(QLatin1Char('M')));
    QDialog::showEvent(event);
}

} // namespace tv
