/*
 * Runs the palette window. One array of colours and its Count are read by both the grid and the
 * preview through references, while the handlers here change them in place. A changed colour needs
 * a repaint; a changed Count also needs a model reset and new column widths. BuildControls must
 * run before the first ResetPalette, which writes to the controls. Opening replaces the palette
 * only after a good read. Cell numbers count from 1, array indexes and columns from 0.
 */
#include "paletteeditor/MainForm.h"

#include "paletteeditor/AboutBox.h"
#include "paletteeditor/EditorTexts.h"
#include "paletteeditor/PaletteFile.h"
#include "paletteeditor/PaletteViews.h"
#include "platform/Dialogs.h"
#include "platform/SafeFile.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tv::editor {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QString Q(const char* s) {
    return QString::fromUtf8(s);
}

// A frame with one tab page, the page holding what the caller lays out.
QWidget* TabPage(QWidget* panel, const char* caption) {
    auto* tabs = new QTabWidget(panel);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, Q(caption));
    // This layout belongs to the panel. The page is returned without one, since a widget holds a
    // single layout and the caller installs its own.
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tabs);
    return page;
}

QFrame* Swatch(QWidget* parent) {
    auto* swatch = new QFrame(parent);
    swatch->setFrameShape(QFrame::Panel);
    swatch->setFrameShadow(QFrame::Sunken);
    swatch->setFixedSize(40, 22);
    // Without the fill the frame would not show the Window colour that PaintSwatch sets.
    swatch->setAutoFillBackground(true);
    return swatch;
}

void PaintSwatch(QFrame* swatch, TColor color) {
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    swatch->setPalette(palette);
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(Q(SCaption));
    setWindowIcon(ProgramIcon());
    resize(813, 359);
    BuildControls();
    BuildMenu();
    AboutBox = new TAboutBox(this);

    // FormCreate
    CopiedColor = clWhite;
    DrawGrid1->setToolTip(Q(SGridHint));
    ResetPalette();
    // The program's folder; a path the old file dialogs could not take gives the current folder.
    const QString dir = QCoreApplication::applicationDirPath();
    initialDir_ = dir.size() >= 254 ? QDir::currentPath().toStdString() : dir.toStdString();
    ShowPanelColors();
}

TMainForm::~TMainForm() = default;

void TMainForm::BuildControls() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PanelScaleControl = new QFrame(central);
    PanelScaleControl->setFrameShape(QFrame::Panel);
    PanelScaleControl->setFrameShadow(QFrame::Sunken);
    QWidget* scale = TabPage(PanelScaleControl, "Color Scale");
    NumEdit = new QLineEdit(scale);
    NumEdit->setFixedWidth(60);
    MinPanel = Swatch(scale);
    MinBtn = new QPushButton(QStringLiteral("..."), scale);
    MaxPanel = Swatch(scale);
    MaxBtn = new QPushButton(QStringLiteral("..."), scale);
    for (QPushButton* b : {MinBtn, MaxBtn})
        b->setFixedWidth(28);
    ShowBtn = new QPushButton(QStringLiteral("Apply"), scale);
    CheckBoxAtCurrent = new QCheckBox(QStringLiteral("Start at current position"), scale);
    auto* row = new QHBoxLayout(scale);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(new QLabel(QStringLiteral("Number of colors:"), scale));
    row->addWidget(NumEdit);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Min:"), scale));
    row->addWidget(MinPanel);
    row->addWidget(MinBtn);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Max:"), scale));
    row->addWidget(MaxPanel);
    row->addWidget(MaxBtn);
    row->addSpacing(12);
    row->addWidget(ShowBtn);
    row->addSpacing(12);
    row->addWidget(CheckBoxAtCurrent);
    row->addStretch(1);
    layout->addWidget(PanelScaleControl);

    PanelEditControl = new QFrame(central);
    QWidget* edit = TabPage(PanelEditControl, "Editor");
    DrawGrid1 = new TPaletteGrid(edit);
    model_ = new TPaletteModel(Colors, Count, this);
    DrawGrid1->setModel(model_);
    // The row is 48 pixels high; the scroll bar's height is added so that the bar, when shown,
    // takes no room from the cells.
    DrawGrid1->setFixedHeight(48 + DrawGrid1->horizontalScrollBar()->sizeHint().height());
    auto* editLayout = new QVBoxLayout(edit);
    editLayout->setContentsMargins(2, 2, 2, 2);
    editLayout->addWidget(DrawGrid1);
    layout->addWidget(PanelEditControl);

    auto* previewPanel = new QFrame(central);
    QWidget* preview = TabPage(previewPanel, "Preview");
    PaintBox1 = new TPalettePreview(Colors, Count, preview);
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->setContentsMargins(2, 2, 2, 2);
    previewLayout->addWidget(PaintBox1);
    layout->addWidget(previewPanel, 1);
    setCentralWidget(central);

    // Panel 0 shows the colour number, panel 1 the file name and panel 2 the modified mark.
    const int widths[3] = {150, 350, 100};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(statusBar());
        StatusPanels[i]->setFixedWidth(widths[i]);
        StatusPanels[i]->setFrameShape(QFrame::Panel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
        statusBar()->addWidget(StatusPanels[i]);
    }
    statusBar()->setSizeGripEnabled(true);

    setTabOrder(NumEdit, MinBtn);
    setTabOrder(MinBtn, MaxBtn);
    setTabOrder(MaxBtn, ShowBtn);
    setTabOrder(ShowBtn, CheckBoxAtCurrent);
    setTabOrder(CheckBoxAtCurrent, DrawGrid1);

    connect(MinBtn, &QPushButton::clicked, this, &TMainForm::MinBtnClick);
    connect(MaxBtn, &QPushButton::clicked, this, &TMainForm::MaxBtnClick);
    connect(ShowBtn, &QPushButton::clicked, this, &TMainForm::ShowBtnClick);
    connect(NumEdit, &QLineEdit::returnPressed, this, &TMainForm::ShowBtnClick);
    connect(DrawGrid1, &TPaletteGrid::Entered, this, &TMainForm::DrawGrid1Enter);
    connect(DrawGrid1, &TPaletteGrid::Exited, this, &TMainForm::DrawGrid1Exit);
    // Enter and a double click share one handler. The index that doubleClicked carries is dropped,
    // since the handler reads the current cell itself.
    connect(DrawGrid1, &TPaletteGrid::EditRequested, this, &TMainForm::DrawGrid1DblClick);
    connect(DrawGrid1, &QAbstractItemView::doubleClicked, this, &TMainForm::DrawGrid1DblClick);
    connect(DrawGrid1, &TPaletteGrid::Resized, this, &TMainForm::FormResize);
    // Must follow setModel, which creates the selection model. An invalid index is passed over, as
    // its column of -1 would show as colour 0.
    connect(DrawGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    DrawGrid1SelectCell(current.column());
            });
}

void TMainForm::BuildMenu() {
    auto add = [this](QMenu* menu, const char* text, const QKeySequence& keys, void (TMainForm::*handler)()) {
        QAction* action = menu->addAction(Q(text));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    MenuNew = add(file, "&New", QKeySequence(Qt::CTRL | Qt::Key_N), &TMainForm::MenuNewClick);
    Open1 = add(file, "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O), &TMainForm::Open1Click);
    Save1 = add(file, "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), &TMainForm::Save1Click);
    Saveas1 = add(file, "Save &as...", QKeySequence(Qt::CTRL | Qt::Key_A), &TMainForm::Saveas1Click);
    file->addSeparator();
    Exit1 = add(file, "E&xit", {}, &TMainForm::Exit1Click);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    MenuCopyColor =
        add(edit, "&Copy Color", QKeySequence(Qt::CTRL | Qt::Key_C), &TMainForm::MenuCopyColorClick);
    MenuPasteColor =
        add(edit, "&Paste Color", QKeySequence(Qt::CTRL | Qt::Key_V), &TMainForm::MenuPasteColorClick);
    // Only while the grid has the focus: elsewhere the keys belong to the number field.
    MenuCopyColor->setEnabled(false);
    MenuPasteColor->setEnabled(false);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    ColorScaleMaker1 = add(view, "Color &Scale Control", {}, &TMainForm::ColorScaleMaker1Click);
    // Triggering the item toggles its check mark before the handler runs.
    ColorScaleMaker1->setCheckable(true);
    // Matches the scale panel, which starts visible. setChecked does not emit triggered, so the
    // handler does not run here.
    ColorScaleMaker1->setChecked(true);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    About1 = add(help, "&About...", {}, &TMainForm::About1Click);
}

void TMainForm::SetModified(bool value) {
    Modified = value;
    StatusPanels[2]->setText(value ? Q(SModified) : QString());
}

void TMainForm::ResetPalette() {
    // Count is set before the model reset, since the model reports it as the number of columns and
    // SelectCell clamps against that number.
    Count = MaxColors;
    NumEdit->setText(QStringLiteral("256"));
    Colors.fill(clWhite);
    model_->Reset();
    DrawGrid1->SelectCell(1);
}

void TMainForm::SetFileName(const std::string& name) {
    fileName_ = name;
    StatusPanels[1]->setText(Q(name));
}

void TMainForm::ShowPanelColors() {
    PaintSwatch(MinPanel, MinColor);
    PaintSwatch(MaxPanel, MaxColor);
}

// The model emits no dataChanged when a colour changes, so the grid is repainted by hand. Its
// cells are drawn in the viewport, hence the update there.
void TMainForm::RepaintPalette() {
    DrawGrid1->viewport()->update();
    PaintBox1->update();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window can be shown more than once; fitting the width only the first time keeps a size the
    // user has chosen since.
    if (shown_)
        return;
    shown_ = true;
    DrawGrid1SelectCell(DrawGrid1->SelectedCell() - 1);
    // Wide enough for all 256 cells at the width the first layout gave them.
    FormResize();
    const int cellWidth = DrawGrid1->columnWidth(0);
    // With a viewport 800 wide, 256 columns get 3 pixels each, so wanted is 769 and the window
    // narrows by 31. Changing the width by the difference keeps the room for borders and margins.
    const int wanted = cellWidth * MaxColors + 1;
    resize(width() + wanted - DrawGrid1->viewport()->width(), height());
}

void TMainForm::FormResize() {
    if (Count < 1)
        return;
    // The 1 taken off here is added back below, so a column is the viewport width divided by
    // Count, rounded down: 800 pixels and 16 colours give 50. With fewer pixels than colours the
    // quotient is 0, and each column is held at 1 pixel.
    const int cellWidth = DrawGrid1->viewport()->width() / Count - 1;
    DrawGrid1->horizontalHeader()->setDefaultSectionSize(std::max(cellWidth + 1, 1));
    for (int c = 0; c < Count; ++c)
        DrawGrid1->setColumnWidth(c, std::max(cellWidth + 1, 1));
}

// Passes color by reference and hands back the service's answer; callers go on only when it is
// true. main installs the service after building the window, so the constructor must not call
// this.
bool TMainForm::ChooseColor(TColor& color, const std::string& title) {
    return ColorDialogs().ChooseColor(color, title);
}

void TMainForm::MinBtnClick() {
    if (ChooseColor(MinColor, SMinColor))
        ShowPanelColors();
}

void TMainForm::MaxBtnClick() {
    if (ChooseColor(MaxColor, SMaxColor))
        ShowPanelColors();
}

// Writes a ramp between MinColor and MaxColor, as long as the number field says, from cell 1 or
// from the selected cell. The palette's own Count does not change.
void TMainForm::ShowBtnClick() {
    const TColorCount n = ReadColorCount(NumEdit->text().toStdString());
    NumEdit->setText(Q(n.Text));
    const int start = CheckBoxAtCurrent->isChecked() ? DrawGrid1->SelectedCell() : 1;
    ApplyColorRamp(Colors, start, n.Count, MinColor, MaxColor);
    SetModified(true);
    RepaintPalette();
    FormResize();
}

// Entered comes when the grid gains focus. Exited is not sent when a popup takes the focus, so
// both items stay enabled while their menu is open.
void TMainForm::DrawGrid1Enter() {
    MenuCopyColor->setEnabled(true);
    MenuPasteColor->setEnabled(true);
}

void TMainForm::DrawGrid1Exit() {
    MenuCopyColor->setEnabled(false);
    MenuPasteColor->setEnabled(false);
}

void TMainForm::DrawGrid1SelectCell(int column) {
    StatusPanels[0]->setText(Q(SColorNumber) + QString::number(column + 1));
}

void TMainForm::DrawGrid1DblClick() {
    const int cell = DrawGrid1->SelectedCell();
    // The dialog works on a copy, so a cancelled choice leaves the palette as it was. Cell 5 is
    // Colors[4], and its title reads "Color # 5".
    TColor color = Colors[std::size_t(cell - 1)];
    if (!ChooseColor(color, SColorNumber + std::to_string(cell)))
        return;
    Colors[std::size_t(cell - 1)] = color;
    SetModified(true);
    RepaintPalette();
}

void TMainForm::MenuNewClick() {
    ResetPalette();
    DrawGrid1SelectCell(0);
    RepaintPalette();
    FormResize();
}

void TMainForm::Open1Click() {
    const std::string name = FileDialogs().OpenFileName(
        {.Title = SOpenTitle, .Filter = SPaletteFilter, .InitialDir = initialDir_});
    if (name.empty())
        return;
    // The name becomes current only once the file has been read, so that Save never writes over a
    // file that could not be read.
    const TPaletteReadResult read = ReadPaletteFromFile(name);
    if (!read.Error.empty()) {
        Messages().ShowMessage(read.Error);
        return;
    }
    // Read before the model reset, which clears the current cell.
    const int selected = DrawGrid1->SelectedCell();
    // A good read gives 1 to 256 colours, so Count is at least 1. Entries from Count on keep their
    // old values but are neither drawn nor saved.
    Count = int(read.Colors.size());
    std::copy(read.Colors.begin(), read.Colors.end(), Colors.begin());
    SetFileName(name);
    model_->Reset();
    // If cell 200 was selected and the file holds 16 colours, cell 16 is selected.
    DrawGrid1->SelectCell(std::min(selected, Count));
    // Hides the scale panel through its menu item, so the check mark and the panel agree. trigger
    // flips the mark, so without the test a hidden panel would come back.
    if (ColorScaleMaker1->isChecked())
        ColorScaleMaker1->trigger();
    SetModified(false);
    RepaintPalette();
    FormResize();
}

bool TMainForm::ChooseSaveName() {
    const std::string name = FileDialogs().SaveFileName({.Title = SSaveTitle,
                                                         .Filter = SPaletteFilter,
                                                         .InitialDir = initialDir_,
                                                         .DefaultExt = "plt",
                                                         .ConfirmOverwrite = false});
    if (name.empty())
        return false;
    SetFileName(name);
    return true;
}

// Asks for a name only if there is none yet. After a cancelled dialog or a failed write Modified
// stays as it was.
bool TMainForm::Save() {
    if (fileName_.empty() && !ChooseSaveName())
        return false;
    // The array keeps its full size whatever Count is, so only the part in use is copied.
    const std::vector<TColor> colors(Colors.begin(), Colors.begin() + Count);
    std::string error;
    // Through a temporary file: a failed write keeps the old palette file whole.
    if (!WriteFileSafely(fileName_, PaletteFileText(colors), &error)) {
        Messages().ShowMessage(std::string(SCannotSave) + ": " + error);
        return false;
    }
    SetModified(false);
    return true;
}

void TMainForm::Save1Click() {
    Save();
}

// Asks even when a name is already set; Save then finds the new name and does not ask again.
void TMainForm::Saveas1Click() {
    if (!ChooseSaveName()) {
        Messages().ShowMessage(SNameNotSpecified);
        return;
    }
    Save();
}

void TMainForm::MenuCopyColorClick() {
    // focusWidget still gives the grid while a menu is open, so the menu item works as well as its
    // shortcut.
    if (focusWidget() == DrawGrid1)
        CopiedColor = Colors[std::size_t(DrawGrid1->SelectedCell() - 1)];
}

void TMainForm::MenuPasteColorClick() {
    if (focusWidget() != DrawGrid1)
        return;
    // CopiedColor starts as white, so pasting before a copy writes white.
    Colors[std::size_t(DrawGrid1->SelectedCell() - 1)] = CopiedColor;
    update();
    RepaintPalette();
}

void TMainForm::ColorScaleMaker1Click() {
    PanelScaleControl->setVisible(ColorScaleMaker1->isChecked());
}

void TMainForm::Exit1Click() {
    close();
}

void TMainForm::About1Click() {
    AboutBox->exec();
}

} // namespace tv::editor
