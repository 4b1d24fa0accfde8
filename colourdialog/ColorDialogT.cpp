/*
 * Runs Qt's colour dialog modally and carries sixteen custom colours between its process-wide
 * slots and a list of "name=hex" lines. Execute loads the slots from the list, shows the dialog
 * and writes them back only when the user accepts. The service keeps one such dialog object, so
 * the list lasts from call to call, and it turns palette-index colours into plain ones first.
 */
#include "colourdialog/ColorDialogT.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstdio>

namespace tv {

namespace {

constexpr int kSlots = 16;

std::string SlotName(int slot) {
    return std::string("Color") + char('A' + slot);
}

// Names match without regard to case, so "colora=..." is found as slot A.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The value of a hexadecimal text of one to eight digits; -1 for anything else.
std::int32_t HexValue(const std::string& text) {
    if (text.empty() || text.size() > 8)
        return -1;
    std::uint32_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return -1;
        v = v * 16 + std::uint32_t(d);
    }
    // Eight digits fill all 32 bits, so "ffffffff" comes back as -1, the mark of an empty slot.
    return static_cast<std::int32_t>(v);
}

QColor ToQColor(TColor c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}
TColor FromQColor(const QColor& c) {
    return RGBColor(c.red(), c.green(), c.blue());
}

} // namespace

TColorDialogT::TColorDialogT(QWidget* owner) : owner_(owner) {}

std::array<std::int32_t, 16> TColorDialogT::CustomColorValues() const {
    std::array<std::int32_t, 16> values;
    values.fill(-1);
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::string name = SlotName(slot);
        for (const std::string& line : customColors_) {
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos && SameName(line.substr(0, eq), name)) {
                values[std::size_t(slot)] = HexValue(line.substr(eq + 1));
                // The first matching line wins, even if its value is unreadable. StoreCustomColor
                // replaces the first match too, so reading and writing agree when a name occurs
                // twice.
                break;
            }
        }
    }
    return values;
}

void TColorDialogT::StoreCustomColor(int slot, std::int32_t value) {
    char hex[16];
    // Six digits are a minimum: 255 is written as "0000ff", while -1 needs eight and becomes
    // "ffffffff", which HexValue reads back as -1.
    std::snprintf(hex, sizeof hex, "%.6x", static_cast<unsigned>(value));
    const std::string name = SlotName(slot);
    const std::string line = name + "=" + hex;
    for (std::string& existing : customColors_) {
        const std::size_t eq = existing.find('=');
        if (eq != std::string::npos && SameName(existing.substr(0, eq), name)) {
            existing = line;
            return;
        }
    }
    customColors_.push_back(line);
}

QPoint TColorDialogT::Placement(const QRect& screen, const QSize& dialog) {
    // On a screen 1080 high, a dialog 480 high leaves 600 free and is placed 200 below the top.
    return {screen.x() + (screen.width() - dialog.width()) / 2,
            screen.y() + (screen.height() - dialog.height()) / 3};
}

bool TColorDialogT::Execute() {
    // An empty slot (-1) shows as white; it stays empty unless the user puts another colour there.
    const std::array<std::int32_t, 16> before = CustomColorValues();
    std::array<QColor, 16> shown;
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::int32_t v = before[std::size_t(slot)];
        shown[std::size_t(slot)] = v == -1 ? QColor(Qt::white) : ToQColor(v);
        // Qt keeps these slots for the whole program, so they are filled from this object's list
        // before every showing.
        QColorDialog::setCustomColor(slot, shown[std::size_t(slot)]);
    }

    // The mask drops the top byte, leaving the three colour components.
    QColorDialog dialog(ToQColor(Color & 0xFFFFFF), owner_);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QString::fromStdString(Title));
    dialog.adjustSize();
    const QScreen* screen = owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
    if (screen)
        dialog.move(Placement(screen->geometry(), dialog.frameGeometry().size()));
    if (dialog.exec() != QDialog::Accepted)
        return false;

    Color = FromQColor(dialog.selectedColor());
    for (int slot = 0; slot < kSlots; ++slot) {
        const QColor now = QColorDialog::customColor(slot);
        // A slot still showing its starting colour gets its old value back. An empty slot shown as
        // white is thus stored as -1 again and not as ffffff.
        const bool untouched = now.rgb() == shown[std::size_t(slot)].rgb();
        StoreCustomColor(slot, untouched ? before[std::size_t(slot)] : FromQColor(now));
    }
    return true;
}

bool TColorDialogService::ChooseColor(TColor& color, const std::string& title) {
    // An index into the palette is no colour by itself, so it is looked up in the logical palette.
    // After acceptance the caller gets a plain colour and not an index.
    dialog_.Color = IsPaletteIndexColor(color) ? LogicalPalette()[std::size_t(PaletteIndexOf(color))] : color;
    dialog_.Title = title.empty() ? std::string("Color") : title;
    if (!dialog_.Execute())
        return false;
    color = dialog_.Color;
    return true;
}

} // namespace tv
