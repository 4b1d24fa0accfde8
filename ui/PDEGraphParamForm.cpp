/*
 * Builds and runs the dialog for the plot options of a PDE drawing: a page with the draw regime,
 * axes, colours and fixed indexes, and a History page with stored index ranges. A TPDEGraphEntries
 * record carries the settings between the widgets and the logic: Arrange produces one, ShowEntries
 * puts it on screen, ReadEntries collects it again, and Check and Finish receive it on acceptance.
 * Execute must fill the lists before it shows the first record, because the record refers to list
 * positions. The flag arranging_ is set while code fills controls, so that the change handlers
 * don't answer as if the user had acted. DrawRegime, WindowDim and colors_ hold state that the
 * handlers update between a read and a show.
 */
#include "ui/PDEGraphParamForm.h"

#include "core/Globals.h"
#include "core/TvConsts.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tv {

namespace {

// Texts cross between std::string and Qt as UTF-8: fromStdString here, toStdString in ReadEntries,
// so a text shown and read back unchanged keeps its characters.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The colour value holds green in bits 8 to 15 and blue in bits 16 to 23, so 0xFF8000 gives green
// 128 and blue 255. The label only displays the colour; the value that is read back lives in
// colors_.
void Paint(QLabel* panel, TColor c) {
    panel->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3); border: 1px solid gray;")
                             .arg(RedOf(c))
                             .arg((c >> 8) & 0xFF)
                             .arg((c >> 16) & 0xFF));
}

} // namespace

// Creates each control once and connects the handlers; the lists that depend on the equation stay
// empty until Execute fills them. Widgets made without a parent, such as the two pages, get one
// when they are added to the tab widget or a layout, and Qt's parent then deletes them.
QtPDEGraphParamForm::QtPDEGraphParamForm(QWidget* parent) : TvDialog(PDEGraphParamHelpContext, parent) {
    setObjectName(QStringLiteral("PDEGraphParamForm"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    GeneralTab = new QWidget;
    GeneralTab->setObjectName(QStringLiteral("GeneralTab"));
    StoredTab = new QWidget;
    StoredTab->setObjectName(QStringLiteral("StoredTab"));
    PageControl1->addTab(GeneralTab, QString());
    PageControl1->addTab(StoredTab, QString());

    auto* general = new QVBoxLayout(GeneralTab);
    auto* top = new QHBoxLayout;
    DrawTypeLabel = new QLabel(GeneralTab);
    DrawTypeCombo = new QComboBox(GeneralTab);
    DrawTypeCombo->setObjectName(QStringLiteral("DrawTypeCombo"));
    // The name is passed with its explicit length, so it needs no terminating zero.
    DrawTypeCombo->addItem(QString::fromUtf8(DrawTypeNames[DrawTypes::PDE].data(),
                                             qsizetype(DrawTypeNames[DrawTypes::PDE].size())));
    DrawTypeCombo->setCurrentIndex(0);
    // The list has this one entry and is disabled, so the plot type is shown but can't be changed
    // here.
    DrawTypeCombo->setEnabled(false);
    DrawRegimeCombo = new QComboBox(GeneralTab);
    DrawRegimeCombo->setObjectName(QStringLiteral("DrawRegimeCombo"));
    Draw3DCheckBox = new QCheckBox(GeneralTab);
    Draw3DCheckBox->setObjectName(QStringLiteral("Draw3DCheckBox"));
    top->addWidget(DrawTypeLabel);
    top->addWidget(DrawTypeCombo);
    top->addWidget(new QLabel(QStringLiteral("-"), GeneralTab));
    top->addWidget(DrawRegimeCombo);
    top->addWidget(Draw3DCheckBox);
    top->addStretch();
    general->addLayout(top);

    auto* axes = new QGridLayout;
    MinLabel = new QLabel(QStringLiteral("Min"), GeneralTab);
    MaxLabel = new QLabel(QStringLiteral("Max"), GeneralTab);
    MarkLabel = new QLabel(GeneralTab);
    axes->addWidget(MinLabel, 0, 2);
    axes->addWidget(MaxLabel, 0, 3);
    axes->addWidget(MarkLabel, 0, 4);
    // Axis rows count from 1 to 3, and the same number serves as array index, grid row and part of
    // the object name. Grid row 0 holds the headings, and slot 0 of the arrays is not filled.
    for (int r = 1; r <= 3; ++r) {
        const QString n = QString::number(r);
        AxisLabels[std::size_t(r)] = new QLabel(GeneralTab);
        AxisCombos[std::size_t(r)] = new QComboBox(GeneralTab);
        AxisCombos[std::size_t(r)]->setObjectName("Axis" + n + "Combo");
        AxisMinEdits[std::size_t(r)] = new QLineEdit(GeneralTab);
        AxisMinEdits[std::size_t(r)]->setObjectName("Axis" + n + "MinEdit");
        AxisMaxEdits[std::size_t(r)] = new QLineEdit(GeneralTab);
        AxisMaxEdits[std::size_t(r)]->setObjectName("Axis" + n + "MaxEdit");
        AxisMarkCombos[std::size_t(r)] = new QComboBox(GeneralTab);
        AxisMarkCombos[std::size_t(r)]->setObjectName("Axis" + n + "MarkCombo");
        // Editable, so that a typed mark is accepted besides the two listed words. It also lets
        // setCurrentText show a text that is not in the list, which ShowEntries and OkBtnClick
        // need.
        AxisMarkCombos[std::size_t(r)]->setEditable(true);
        AxisMarkCombos[std::size_t(r)]->addItems({QStringLiteral("Auto"), QStringLiteral("None")});
        AxisMinEdits[std::size_t(r)]->setText(QStringLiteral("0"));
        AxisMaxEdits[std::size_t(r)]->setText(QStringLiteral("0"));
        axes->addWidget(AxisLabels[std::size_t(r)], r, 0);
        axes->addWidget(AxisCombos[std::size_t(r)], r, 1);
        axes->addWidget(AxisMinEdits[std::size_t(r)], r, 2);
        axes->addWidget(AxisMaxEdits[std::size_t(r)], r, 3);
        axes->addWidget(AxisMarkCombos[std::size_t(r)], r, 4);
        // currentIndexChanged also fires when code clears, fills or sets the list. Without the
        // guard, AxisComboChange would overwrite texts that ShowEntries is about to place or has
        // just placed. The row is captured by value because the loop variable is gone when the
        // signal arrives.
        connect(AxisCombos[std::size_t(r)], &QComboBox::currentIndexChanged, this, [this, r](int) {
            if (!arranging_)
                AxisComboChange(r);
        });
    }
    general->addLayout(axes);

    ColorPanel = new QWidget(GeneralTab);
    ColorPanel->setObjectName(QStringLiteral("ColorPanel"));
    auto* color = new QGridLayout(ColorPanel);
    color->setContentsMargins(0, 0, 0, 0);
    VariableLabel = new QLabel(ColorPanel);
    VariableCombo = new QComboBox(ColorPanel);
    VariableCombo->setObjectName(QStringLiteral("VariableCombo"));
    VariableMinEdit = new QLineEdit(QStringLiteral("0"), ColorPanel);
    VariableMinEdit->setObjectName(QStringLiteral("VariableMinEdit"));
    VariableMinColorPanel = new QLabel(ColorPanel);
    VariableMinColorPanel->setFixedSize(24, 20);
    VariableMinBtn = new QPushButton(QStringLiteral("..."), ColorPanel);
    VariableMinBtn->setObjectName(QStringLiteral("VariableMinBtn"));
    VariableMaxEdit = new QLineEdit(QStringLiteral("0"), ColorPanel);
    VariableMaxEdit->setObjectName(QStringLiteral("VariableMaxEdit"));
    VariableMaxColorPanel = new QLabel(ColorPanel);
    VariableMaxColorPanel->setFixedSize(24, 20);
    VariableMaxBtn = new QPushButton(QStringLiteral("..."), ColorPanel);
    VariableMaxBtn->setObjectName(QStringLiteral("VariableMaxBtn"));
    ColorCountLabel = new QLabel(ColorPanel);
    ColorCountEdit = new QLineEdit(ColorPanel);
    ColorCountEdit->setObjectName(QStringLiteral("ColorCountEdit"));
    color->addWidget(VariableLabel, 0, 0);
    color->addWidget(VariableCombo, 0, 1);
    color->addWidget(VariableMinEdit, 1, 0);
    color->addWidget(VariableMinColorPanel, 1, 1);
    color->addWidget(VariableMinBtn, 1, 2);
    color->addWidget(VariableMaxEdit, 2, 0);
    color->addWidget(VariableMaxColorPanel, 2, 1);
    color->addWidget(VariableMaxBtn, 2, 2);
    color->addWidget(ColorCountLabel, 3, 0);
    color->addWidget(ColorCountEdit, 3, 1);
    general->addWidget(ColorPanel);

    NodePanel = new QWidget(GeneralTab);
    NodePanel->setObjectName(QStringLiteral("NodePanel"));
    auto* node = new QHBoxLayout(NodePanel);
    node->setContentsMargins(0, 0, 0, 0);
    FixedIndexLabel = new QLabel(NodePanel);
    node->addWidget(FixedIndexLabel);
    // The panel of each fixed index wraps its list, the equals sign and its edit in one widget, so
    // that hiding the panel hides all three together.
    for (int n = 1; n <= 3; ++n) {
        auto* cell = new QWidget(NodePanel);
        cell->setObjectName("Index" + QString::number(n) + "Panel");
        auto* l = new QHBoxLayout(cell);
        l->setContentsMargins(0, 0, 0, 0);
        IndexCombos[std::size_t(n)] = new QComboBox(cell);
        IndexCombos[std::size_t(n)]->setObjectName("Index" + QString::number(n) + "Combo");
        IndexEdits[std::size_t(n)] = new QLineEdit(QStringLiteral("0"), cell);
        IndexEdits[std::size_t(n)]->setObjectName("Index" + QString::number(n) + "Edit");
        IndexEdits[std::size_t(n)]->setMaximumWidth(60);
        l->addWidget(IndexCombos[std::size_t(n)]);
        l->addWidget(new QLabel(QStringLiteral("="), cell));
        l->addWidget(IndexEdits[std::size_t(n)]);
        IndexPanels[std::size_t(n)] = cell;
        node->addWidget(cell);
    }
    node->addStretch();
    general->addWidget(NodePanel);
    general->addStretch();

    auto* stored = new QGridLayout(StoredTab);
    StoreTheseLabel = new QLabel(StoredTab);
    stored->addWidget(StoreTheseLabel, 0, 0, 1, 4);
    // The empty first entry lets the loop use a as the index directly: a = 1 gives "i = " and a =
    // 3 gives "k = ".
    const char* names[] = {"", "i = ", "j = ", "k = "};
    for (int b = 1; b <= 2; ++b) {
        stored->addWidget(new QLabel(QString::number(b) + ":", StoredTab), b, 0);
        for (int a = 1; a <= 3; ++a) {
            auto* cell = new QWidget(StoredTab);
            auto* l = new QHBoxLayout(cell);
            l->setContentsMargins(0, 0, 0, 0);
            auto* lo = new QLineEdit(cell);
            // The first number is the interval and the second the index direction, so b = 2 and a
            // = 3 give "Stored2MinEdit3". The arrays below are indexed in the same order, interval
            // first.
            lo->setObjectName(QStringLiteral("Stored%1MinEdit%2").arg(b).arg(a));
            auto* hi = new QLineEdit(cell);
            hi->setObjectName(QStringLiteral("Stored%1MaxEdit%2").arg(b).arg(a));
            lo->setMaximumWidth(50);
            hi->setMaximumWidth(50);
            l->addWidget(new QLabel(QString::fromLatin1(names[a]), cell));
            l->addWidget(lo);
            l->addWidget(new QLabel(QStringLiteral("..."), cell));
            l->addWidget(hi);
            StoredCells[std::size_t(b)][std::size_t(a)] = cell;
            StoredMinEdits[std::size_t(b)][std::size_t(a)] = lo;
            StoredMaxEdits[std::size_t(b)][std::size_t(a)] = hi;
            stored->addWidget(cell, b, a);
        }
    }
    // The empty row 3 takes up the spare height, which keeps the caption and the two interval rows
    // together at the top.
    stored->setRowStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(ButtonPanel(), 0, Qt::AlignHCenter);

    // The regime is taken from the item's data, not from its row. Index -1, which Qt reports when
    // the list is cleared, has no data and is ignored. Both fields are set before
    // ArrangeForRegime, which passes them on to Arrange.
    connect(DrawRegimeCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (arranging_ || i < 0)
            return;
        DrawRegime = std::uint8_t(DrawRegimeCombo->itemData(i).toInt());
        if (DrawRegime == 0)
            WindowDim = 2; // the colour plane is a plane picture
        ArrangeForRegime();
    });
    // Unlike the other handlers, this one does part of its work even while arranging_ is set:
    // WindowDim and the third axis row follow the box in every case. Only the fixed index update
    // waits for a user action. That update is also skipped in regime 0, where the index panels are
    // hidden as a whole.
    connect(Draw3DCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        WindowDim = on ? 3 : 2;
        for (QWidget* w : {static_cast<QWidget*>(AxisLabels[3]), static_cast<QWidget*>(AxisCombos[3]),
                           static_cast<QWidget*>(AxisMinEdits[3]), static_cast<QWidget*>(AxisMaxEdits[3]),
                           static_cast<QWidget*>(AxisMarkCombos[3])})
            w->setVisible(on);
        if (!arranging_ && DrawRegime != 0)
            UpdateFixedIndexPanels();
    });
    connect(VariableCombo, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!arranging_)
            VariableComboChange();
    });
    connect(VariableMinBtn, &QPushButton::clicked, this, [this] { ChooseColor(false); });
    connect(VariableMaxBtn, &QPushButton::clicked, this, [this] { ChooseColor(true); });
    // Must come after all controls exist, since it writes to them. The regime list is still empty
    // here, so its items are named by the later call in Execute.
    SetCaptions();
}

void QtPDEGraphParamForm::SetCaptions() {
    TvDialog::SetCaptions();
    setWindowTitle(Q(SPlotOptions));
    PageControl1->setTabText(0, Q(SGeneral));
    PageControl1->setTabText(1, Q(SHistory));
    DrawTypeLabel->setText(Q(SPlotType));
    Draw3DCheckBox->setText(Q(S3DGraphics));
    MarkLabel->setText(Q(SMark));
    for (int r = 1; r <= 3; ++r)
        AxisLabels[std::size_t(r)]->setText(Q(SAxis) + QStringLiteral(" %1:").arg(r));
    VariableLabel->setText(Q(SVariable));
    ColorCountLabel->setText(Q(SNumOfColors));
    FixedIndexLabel->setText(Q(SFixedIndexes));
    StoreTheseLabel->setText(Q(SStoreAllSteps));
    // The name is looked up by the regime number stored with the item, so the list may leave
    // regimes out. A row 1 that carries the number 2 gets DrawRegimeNames[2].
    for (int i = 0; i < DrawRegimeCombo->count(); ++i) {
        const auto name = DrawRegimeNames[std::size_t(DrawRegimeCombo->itemData(i).toInt())];
        DrawRegimeCombo->setItemText(i, QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
}

// Puts a record on the General page; the edits of the History page are not written here, Execute
// fills them. The flag is cleared unconditionally at the end, so a caller that has set arranging_
// itself finds it off afterwards.
void QtPDEGraphParamForm::ShowEntries(const TPDEGraphEntries& e) {
    arranging_ = true;
    // items_ must be replaced together with the lists filled from it below, because ReadEntries
    // turns a list position back into an axis through items_.
    items_ = AxisItems(e.DrawRegime);
    Draw3DCheckBox->setVisible(e.DrawRegime != 0);
    Draw3DCheckBox->setChecked(e.WindowDim == 3);
    // Set after the check box on purpose: a toggle runs its handler, which writes 2 or 3 into
    // WindowDim, and this line puts the record's own value back.
    WindowDim = e.WindowDim;
    const bool threeD = e.WindowDim == 3;
    for (int r = 1; r <= 3; ++r) {
        const auto i = std::size_t(r);
        QComboBox* combo = AxisCombos[i];
        combo->clear();
        for (TAxis* a : items_)
            combo->addItem(Q(a->Name));
        const auto at = std::find(items_.begin(), items_.end(), e.Axis[i]);
        // An axis that is not offered in this regime leaves the list without a selection (-1),
        // which ReadEntries returns as a null axis. Adding the first item to an empty list already
        // selects it, so the index has to be set in either case.
        combo->setCurrentIndex(at == items_.end() ? -1 : int(at - items_.begin()));
        AxisMinEdits[i]->setText(Q(e.MinText[i]));
        AxisMaxEdits[i]->setText(Q(e.MaxText[i]));
        AxisMarkCombos[i]->setCurrentText(Q(e.MarkText[i]));
        // Rows 1 and 2 are always shown, row 3 only with three window dimensions. It is set here
        // as well because the check box emits no signal when its state stays the same.
        const bool shown = r < 3 || threeD;
        for (QWidget* w : {static_cast<QWidget*>(AxisLabels[i]), static_cast<QWidget*>(combo),
                           static_cast<QWidget*>(AxisMinEdits[i]), static_cast<QWidget*>(AxisMaxEdits[i]),
                           static_cast<QWidget*>(AxisMarkCombos[i])})
            w->setVisible(shown);
    }
    ColorPanel->setVisible(e.DrawRegime == 0);
    NodePanel->setVisible(e.DrawRegime != 0);
    // With arranging_ set this does not run VariableComboChange, which would load the limits,
    // colours and colour count from the colour axis instead of the record.
    VariableCombo->setCurrentIndex(e.Variable);
    VariableMinEdit->setText(Q(e.VariableMinText));
    VariableMaxEdit->setText(Q(e.VariableMaxText));
    ColorCountEdit->setText(Q(e.ColorCountText));
    // Index 0 is the colour of the minimum and index 1 that of the maximum; ChooseColor and
    // ReadEntries rely on this order.
    colors_ = {e.MinColor, e.MaxColor};
    Paint(VariableMinColorPanel, e.MinColor);
    Paint(VariableMaxColorPanel, e.MaxColor);
    for (int n = 1; n <= 3; ++n) {
        const auto i = std::size_t(n);
        IndexPanels[i]->setVisible(e.IndexVisible[i]);
        IndexCombos[i]->setCurrentIndex(e.IndexItem[i]);
        IndexEdits[i]->setText(Q(e.IndexText[i]));
    }
    arranging_ = false;
}

// Collects the present state of both pages without checking it. Numbers stay as typed text, so a
// faulty entry reaches Check unchanged.
TPDEGraphEntries QtPDEGraphParamForm::ReadEntries() const {
    TPDEGraphEntries e;
    e.DrawRegime = DrawRegime;
    e.WindowDim = WindowDim;
    for (int r = 1; r <= 3; ++r) {
        const auto i = std::size_t(r);
        const int item = AxisCombos[i]->currentIndex();
        // No selection, or a position beyond items_, gives a null axis instead of an access
        // outside the vector.
        e.Axis[i] = item >= 0 && std::size_t(item) < items_.size() ? items_[std::size_t(item)] : nullptr;
        e.MinText[i] = AxisMinEdits[i]->text().toStdString();
        e.MaxText[i] = AxisMaxEdits[i]->text().toStdString();
        e.MarkText[i] = AxisMarkCombos[i]->currentText().toStdString();
    }
    e.Variable = VariableCombo->currentIndex();
    e.VariableMinText = VariableMinEdit->text().toStdString();
    e.VariableMaxText = VariableMaxEdit->text().toStdString();
    e.ColorCountText = ColorCountEdit->text().toStdString();
    e.MinColor = colors_[0];
    e.MaxColor = colors_[1];
    e.NodePanelVisible = DrawRegime != 0;
    for (int n = 1; n <= 3; ++n) {
        const auto i = std::size_t(n);
        // isHidden reports only the panel's own setting, while isVisible would also be false when
        // the other tab is in front or the dialog has closed. Execute reads the entries after exec
        // has returned, so the difference matters.
        e.IndexVisible[i] = !IndexPanels[i]->isHidden();
        e.IndexItem[i] = IndexCombos[i]->currentIndex();
        e.IndexText[i] = IndexEdits[i]->text().toStdString();
    }
    for (std::size_t b = 1; b <= 2; ++b)
        for (std::size_t a = 1; a <= 3; ++a) {
            e.StoredMinText[b][a] = StoredMinEdits[b][a]->text().toStdString();
            e.StoredMaxText[b][a] = StoredMaxEdits[b][a]->text().toStdString();
        }
    return e;
}

// Reloads the General page with what Arrange returns for the present DrawRegime and WindowDim, so
// both must be up to date before the call.
void QtPDEGraphParamForm::ArrangeForRegime() {
    const TPDEGraphEntries current = ReadEntries();
    TPDEGraphEntries e = Arrange(DrawRegime, WindowDim);
    // The History entries and the colour settings stay as the user left them.
    e.StoredMinText = current.StoredMinText;
    e.StoredMaxText = current.StoredMaxText;
    ShowEntries(e);
}

// Loads the limits and mark of the newly chosen axis into its own row. ShowAxis works on a fresh
// record, and only this row's three texts are copied back, so what the user typed in the other
// rows stays.
void QtPDEGraphParamForm::AxisComboChange(int row) {
    QComboBox* combo = AxisCombos[std::size_t(row)];
    if (combo->currentIndex() < 0 && combo->count() > 0)
        combo->setCurrentIndex(0);
    TPDEGraphEntries e = ReadEntries();
    ShowAxis(e, row, e.Axis[std::size_t(row)]);
    AxisMinEdits[std::size_t(row)]->setText(Q(e.MinText[std::size_t(row)]));
    AxisMaxEdits[std::size_t(row)]->setText(Q(e.MaxText[std::size_t(row)]));
    AxisMarkCombos[std::size_t(row)]->setCurrentText(Q(e.MarkText[std::size_t(row)]));
    // Changing an axis can change which indexes have to be fixed; regime 0 doesn't show that
    // panel.
    if (DrawRegime != 0)
        UpdateFixedIndexPanels();
}

// Copies only the visibility back from the record, so the lists and numbers in the index panels
// keep what the user entered, even while a panel is hidden.
void QtPDEGraphParamForm::UpdateFixedIndexPanels() {
    TPDEGraphEntries e = ReadEntries();
    UpdateFixedIndexCells(e);
    for (int n = 1; n <= 3; ++n)
        IndexPanels[std::size_t(n)]->setVisible(e.IndexVisible[std::size_t(n)]);
}

// Replaces the colour entries with the stored values of the chosen colour axis. Values typed for
// the previously selected variable are not saved on the way.
void QtPDEGraphParamForm::VariableComboChange() {
    const int v = VariableCombo->currentIndex();
    if (v < 0 || std::size_t(v) >= ColorAxes.size())
        return;
    // CurrentVariable counts from 1 while the list counts from 0, so the first item gives 1.
    CurrentVariable = v + 1;
    const TColorAxis& c = *ColorAxes[std::size_t(v)];
    VariableMinEdit->setText(Q(DialogNumberText(c.Min)));
    VariableMaxEdit->setText(Q(DialogNumberText(c.Max)));
    colors_ = {c.MinColor, c.MaxColor};
    Paint(VariableMinColorPanel, c.MinColor);
    Paint(VariableMaxColorPanel, c.MaxColor);
    ColorCountEdit->setText(QString::number(c.Hues));
}

void QtPDEGraphParamForm::ChooseColor(bool max) {
    const int v = VariableCombo->currentIndex();
    if (v < 0 || std::size_t(v) >= ColorAxes.size())
        return;
    // Each time from the axis's stored colour; the axis itself changes only at OK.
    TColor color = max ? ColorAxes[std::size_t(v)]->MaxColor : ColorAxes[std::size_t(v)]->MinColor;
    // A false result leaves both colors_ and the painted panel as they were.
    if (!ColorDialogs().ChooseColor(color, max ? SMaxColor : SMinColor))
        return;
    colors_[max ? 1 : 0] = color;
    Paint(max ? VariableMaxColorPanel : VariableMinColorPanel, color);
}

// Prepares the lists for the given space dimension, runs the dialog and passes an accepted record
// to Finish. The caller's values are copied into fields first, and the handlers change only those
// copies, so after a cancel the three references still hold what the caller passed in.
bool QtPDEGraphParamForm::Execute(std::int32_t spaceDim, std::uint8_t& drawRegime, std::int32_t& windowDim,
                                  std::int32_t& currentVariable) {
    SpaceDim = spaceDim;
    DrawRegime = drawRegime;
    WindowDim = windowDim;
    CurrentVariable = currentVariable;
    arranging_ = true;
    DrawRegimeCombo->clear();
    for (const TNumber& n : RegimeItems())
        DrawRegimeCombo->addItem(QString(), n.Value);
    DrawRegimeCombo->setCurrentIndex(DrawRegimeCombo->findData(int(DrawRegime)));
    VariableCombo->clear();
    for (const TColorAxis* c : ColorAxes)
        VariableCombo->addItem(Q(c->Name));
    for (int n = 1; n <= 3; ++n) {
        IndexCombos[std::size_t(n)]->clear();
        // One item per space dimension, so list position 0 stands for IndexAxes[1].
        for (int a = 1; a <= SpaceDim; ++a)
            IndexCombos[std::size_t(n)]->addItem(Q(IndexAxes[std::size_t(a)]->Name));
    }
    for (int b = 1; b <= 2; ++b)
        for (int a = 1; a <= 3; ++a) {
            // Only the directions that exist are shown: with SpaceDim 2 the cells for i and j
            // appear and the one for k is hidden. Hidden edits are filled too, because ReadEntries
            // reads all of them.
            StoredCells[std::size_t(b)][std::size_t(a)]->setVisible(a <= SpaceDim);
            StoredMinEdits[std::size_t(b)][std::size_t(a)]->setText(
                QString::number(IndexIntervalMin[std::size_t(b)][std::size_t(a)]));
            StoredMaxEdits[std::size_t(b)][std::size_t(a)]->setText(
                QString::number(IndexIntervalMax[std::size_t(b)][std::size_t(a)]));
        }
    arranging_ = false;
    SetCaptions();
    ShowEntries(Arrange(DrawRegime, WindowDim));
    PageControl1->setCurrentIndex(0);
    DrawRegimeCombo->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // The record that OkBtnClick checked was local to it, so the entries are read and checked
    // again here. The controls keep their contents after the dialog closes.
    TPDEGraphEntries e = ReadEntries();
    Check(e); // marks as OK showed them
    return Finish(e, drawRegime, windowDim, currentVariable);
}

// Closes the dialog only when Check reports no fault. Otherwise it brings the page with the faulty
// entry to the front, finds the control and leaves the dialog open with a message if there is one.
void QtPDEGraphParamForm::OkBtnClick() {
    TPDEGraphEntries e = ReadEntries();
    const std::optional<TPDEGraphFault> fault = Check(e);
    // Check may change the mark texts in the record, so they are written back whether or not it
    // found a fault.
    for (int r = 1; r <= 3; ++r)
        AxisMarkCombos[std::size_t(r)]->setCurrentText(Q(e.MarkText[std::size_t(r)]));
    if (!fault) {
        accept();
        return;
    }
    // The page is switched before Refuse gets the control, so that the control is on the page in
    // front.
    if (fault->HistoryTab)
        PageControl1->setCurrentWidget(StoredTab);
    else
        PageControl1->setCurrentWidget(GeneralTab);
    // Row and Column together address a History edit: StoredMax with row 2 and column 3 is the
    // upper limit of k in the second interval. For the other controls Row alone is the index, or
    // is not needed.
    const auto r = std::size_t(std::clamp(fault->Row, 0, 3));
    const auto a = std::size_t(std::clamp(fault->Column, 0, 3));
    QWidget* control = nullptr;
    switch (fault->Control) {
    case TPDEGraphControl::StoredMin:
        control = StoredMinEdits[r][a];
        break;
    case TPDEGraphControl::StoredMax:
        control = StoredMaxEdits[r][a];
        break;
    case TPDEGraphControl::AxisCombo:
        // Axis lists start at 1, so a fault with row 0 is shown at the first axis.
        control = AxisCombos[std::max<std::size_t>(r, 1)];
        break;
    case TPDEGraphControl::AxisMin:
        control = AxisMinEdits[r];
        break;
    case TPDEGraphControl::AxisMax:
        control = AxisMaxEdits[r];
        break;
    case TPDEGraphControl::AxisMark:
        control = AxisMarkCombos[r];
        break;
    case TPDEGraphControl::VariableCombo:
        control = VariableCombo;
        break;
    case TPDEGraphControl::VariableMin:
        control = VariableMinEdit;
        break;
    case TPDEGraphControl::VariableMax:
        control = VariableMaxEdit;
        break;
    case TPDEGraphControl::ColorCount:
        control = ColorCountEdit;
        break;
    case TPDEGraphControl::IndexCombo:
        control = IndexCombos[r];
        break;
    case TPDEGraphControl::IndexEdit:
        control = IndexEdits[r];
        break;
    }
    Refuse(control);
    if (!fault->Message.empty())
        Messages().ShowMessage(fault->Message);
}

} // namespace tv
