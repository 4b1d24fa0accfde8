/*
 * Paints the program icon in code and lays out a modal dialog showing it beside the product name
 * and version. Every widget gets a Qt parent, directly or through its layout, so the dialog frees
 * them all. Placement waits for the show event.
 */
#include "paletteeditor/AboutBox.h"

#include "paletteeditor/EditorTexts.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tv::editor {

QIcon ProgramIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Hue runs from 0 (red) at x = 0 to 27 * 240 / 27 = 240 (blue) at x = 27, stopping before it
    // wraps back to red.
    for (int x = 0; x < 28; ++x)
        painter.fillRect(2 + x, 4, 1, 24, QColor::fromHsv(x * 240 / 27, 255, 255));
    painter.setPen(Qt::black);
    // A one-pixel outline covers x 1 to 30 and y 3 to 28, just outside the ramp.
    painter.drawRect(1, 3, 29, 25);
    return QIcon(pixmap);
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    setModal(true);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* icon = new QLabel(panel);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    ProductName = new QLabel(QString::fromUtf8(SCaption), panel);
    Version = new QLabel(QString::fromUtf8(SVersion), panel);
    auto* texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(Version);
    auto* row = new QHBoxLayout(panel);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame rectangle includes the title bar, and move() takes the frame's corner, so the
        // whole window is centred, anew at each show.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace tv::editor
