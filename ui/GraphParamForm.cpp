/*
 * Lets the user choose a draw type, a plane or 3D view, and a variable, range and mark for each
 * axis. Execute loads the controls from the state Begin prepares and blocks in exec; the change
 * handlers keep DrawType and WindowDim up to date meanwhile. Row contents travel as TAxisRows:
 * Inputs reads them from the controls, FillRows, ShowItem or CheckRows work on them, and ShowRows
 * or SetMarkText puts them back. The flag filling_ is raised while code changes the combos and the
 * check box, so that their signals are not taken for user choices.
 */
#include "ui/GraphParamForm.h"

#include "core/Axis.h"
#include "core/Globals.h"
#include "core/TvConsts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tv {

namespace {

// Shorthand for the conversion to Qt's string type, which reads the bytes as UTF-8.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

QtGraphParamForm::QtGraphParamForm(QWidget* parent) : TvDialog(GraphParamHelpContext, parent) {
    setObjectName(QStringLiteral("GraphParamForm"));
    const QFontMetrics fm(font());
    // Makes the range fields wide enough for a long negative decimal, measured in the dialog's own
    // font.
    const int numberWidth = fm.horizontalAdvance(QStringLiteral("-0.00000000000000")) + 12;

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    DrawTypeLabel = new QLabel(this);
    DrawTypeCombo = new QComboBox(this);
    DrawTypeCombo->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("Fractal")) + 40);
    Draw3DCheckBox = new QCheckBox(this);
    top->addWidget(DrawTypeLabel);
    top->addWidget(DrawTypeCombo);
    top->addSpacing(12);
    top->addWidget(Draw3DCheckBox);
    top->addStretch(1);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    MinLabel = new QLabel(QStringLiteral("Min"), this);
    MaxLabel = new QLabel(QStringLiteral("Max"), this);
    MarkLabel = new QLabel(this);
    grid->addWidget(MinLabel, 0, 2, Qt::AlignHCenter);
    grid->addWidget(MaxLabel, 0, 3, Qt::AlignHCenter);
    grid->addWidget(MarkLabel, 0, 4, Qt::AlignHCenter);
    for (int r = 0; r < 3; ++r) {
        TAxisRowControls& row = AxisRows[std::size_t(r)];
        row.Label = new QLabel(this);
        row.Combo = new QComboBox(this);
        row.Combo->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("MMMMMM")) + 40);
        row.Combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        row.MinEdit = new QLineEdit(QStringLiteral("0"), this);
        row.MaxEdit = new QLineEdit(QStringLiteral("0"), this);
        row.MinEdit->setMinimumWidth(numberWidth);
        row.MaxEdit->setMinimumWidth(numberWidth);
        row.MarkCombo = new QComboBox(this);
        // Editable, so a step can be typed besides "Auto" and "None"; NoInsert keeps typed steps
        // from being added to the list when Enter is pressed.
        row.MarkCombo->setEditable(true);
        row.MarkCombo->setInsertPolicy(QComboBox::NoInsert);
        row.MarkCombo->addItems({QStringLiteral("Auto"), QStringLiteral("None")});
        row.MarkCombo->setCurrentIndex(0);
        row.MarkCombo->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("0.000001")) + 40);
        // Object names count the axes from 1: the row at index 0 holds Axis1Combo, Axis1MinEdit
        // and so on.
        const QString n = QString::number(r + 1);
        row.Combo->setObjectName(QStringLiteral("Axis%1Combo").arg(n));
        row.MinEdit->setObjectName(QStringLiteral("Axis%1MinEdit").arg(n));
        row.MaxEdit->setObjectName(QStringLiteral("Axis%1MaxEdit").arg(n));
        row.MarkCombo->setObjectName(QStringLiteral("Axis%1MarkCombo").arg(n));
        grid->addWidget(row.Label, r + 1, 0);
        grid->addWidget(row.Combo, r + 1, 1);
        grid->addWidget(row.MinEdit, r + 1, 2);
        grid->addWidget(row.MaxEdit, r + 1, 3);
        grid->addWidget(row.MarkCombo, r + 1, 4);
        // The row number is captured by value, since r changes with each pass and is gone when the
        // signal arrives.
        connect(row.Combo, &QComboBox::currentIndexChanged, this,
                [this, r](int i) { AxisComboChange(r, i); });
    }
    // The third axis and the 3D box start hidden; Execute decides for each run whether they
    // appear.
    Draw3DCheckBox->hide();
    for (QWidget* w : {static_cast<QWidget*>(AxisRows[2].Label), static_cast<QWidget*>(AxisRows[2].Combo),
                       static_cast<QWidget*>(AxisRows[2].MinEdit), static_cast<QWidget*>(AxisRows[2].MaxEdit),
                       static_cast<QWidget*>(AxisRows[2].MarkCombo)})
        w->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addWidget(ButtonPanel(), 0, Qt::AlignHCenter);

    connect(DrawTypeCombo, &QComboBox::currentIndexChanged, this, [this](int i) { DrawTypeComboChange(i); });
    connect(Draw3DCheckBox, &QCheckBox::toggled, this, [this](bool on) { Draw3DCheckBoxClick(on); });
    SetCaptions();
}

void QtGraphParamForm::SetCaptions() {
    TvDialog::SetCaptions();
    setWindowTitle(Q(SPlotOptions));
    for (int r = 0; r < 3; ++r)
        AxisRows[std::size_t(r)].Label->setText(Q(SAxis) + QStringLiteral(" %1:").arg(r + 1));
    DrawTypeLabel->setText(Q(SPlotType));
    Draw3DCheckBox->setText(Q(S3DGraphics));
    MarkLabel->setText(Q(SMark));
}

// Selects the list entry if the text is one, otherwise shows it as typed text. "Auto" selects
// index 0, while "0.5" leaves index -1 with "0.5" in the field. The index has to be cleared first,
// because setCurrentIndex(-1) also empties the edit field.
void QtGraphParamForm::SetMarkText(QComboBox* combo, const std::string& text) {
    const int i = combo->findText(Q(text), Qt::MatchExactly);
    if (i >= 0) {
        combo->setCurrentIndex(i);
    } else {
        combo->setCurrentIndex(-1);
        combo->setEditText(Q(text));
    }
}

// Takes a snapshot of all three rows, including a hidden third one. The texts are passed on
// unchecked, and Item is -1 when no variable is selected.
TGraphParamForm::TAxisRows QtGraphParamForm::Inputs() const {
    TAxisRows rows;
    for (std::size_t r = 0; r < 3; ++r) {
        const TAxisRowControls& c = AxisRows[r];
        rows[r].Item = c.Combo->currentIndex();
        rows[r].FilledItem = tags_[r];
        rows[r].MinText = c.MinEdit->text().toStdString();
        rows[r].MaxText = c.MaxEdit->text().toStdString();
        rows[r].MarkText = c.MarkCombo->currentText().toStdString();
    }
    return rows;
}

// Rebuilds the variable lists for the current DrawType and then loads the rows, so DrawType must
// be set before the call. Without filling_, clearing and refilling a combo would run
// AxisComboChange on half-loaded rows. The flag is lowered at the end regardless of its earlier
// value, so a caller that still needs it must raise it again.
void QtGraphParamForm::ShowRows(const TAxisRows& rows) {
    filling_ = true;
    QStringList names;
    for (const TAxis* axis : AxisItems(DrawType))
        names << Q(axis->Name);
    for (std::size_t r = 0; r < 3; ++r) {
        TAxisRowControls& c = AxisRows[r];
        c.Combo->clear();
        c.Combo->addItems(names);
        c.Combo->setCurrentIndex(rows[r].Item);
        // FilledItem has no control of its own; it is kept here so that Inputs can hand it back
        // with the row.
        tags_[r] = rows[r].FilledItem;
        c.MinEdit->setText(Q(rows[r].MinText));
        c.MaxEdit->setText(Q(rows[r].MaxText));
        SetMarkText(c.MarkCombo, rows[r].MarkText);
    }
    filling_ = false;
}

// Shows the third axis row for a window dimension of 3 and hides it otherwise. Hidden controls
// keep their contents, so the row returns as it was left.
void QtGraphParamForm::UpdateAxis3Panel() {
    const bool show = WindowDim == 3;
    const TAxisRowControls& c = AxisRows[2];
    for (QWidget* w :
         {static_cast<QWidget*>(c.Label), static_cast<QWidget*>(c.Combo), static_cast<QWidget*>(c.MinEdit),
          static_cast<QWidget*>(c.MaxEdit), static_cast<QWidget*>(c.MarkCombo)})
        w->setVisible(show);
}

// Loads the dialog, runs it and returns false on cancel without calling Finish, which is what
// receives curAxis.
bool QtGraphParamForm::Execute(std::uint8_t drawType, std::span<const std::uint8_t> availDrawTypes,
                               std::int32_t nAvail, std::int32_t dimension, std::span<TAxis*, 3> curAxis,
                               bool selectAxes, bool editRanges, std::int32_t windowDim) {
    // From here on, DrawType, AvailDrawTypes and WindowDim are the members that the handlers work
    // with; the lower-case parameters keep the caller's values.
    const std::int32_t offered = Begin(drawType, availDrawTypes, nAvail, dimension, windowDim);

    filling_ = true;
    DrawTypeCombo->clear();
    // Stays at the first entry if the caller's draw type is not among those offered.
    int selected = 0;
    for (std::int32_t i = 1; i <= offered; ++i) {
        // The member array is read from index 1, the combo from 0: a match at i = 2 selects combo
        // entry 1.
        const std::uint8_t d = AvailDrawTypes[std::size_t(i)];
        // A draw type beyond the name table gets an empty caption, which keeps the combo's
        // positions in step with AvailDrawTypes.
        const std::string_view name = d < DrawTypeNames.size() ? DrawTypeNames[d] : std::string_view();
        DrawTypeCombo->addItem(QString::fromLatin1(name.data(), qsizetype(name.size())));
        if (d == drawType)
            selected = i - 1;
    }
    DrawTypeCombo->setCurrentIndex(offered > 0 ? selected : -1);
    filling_ = false;

    ShowRows(FillRows(DrawType, Inputs()));
    for (TAxisRowControls& c : AxisRows) {
        c.Combo->setEnabled(selectAxes);
        c.MinEdit->setEnabled(editRanges);
        c.MaxEdit->setEnabled(editRanges);
        c.MarkCombo->setEnabled(editRanges);
    }

    // The view choice: the box shows when a third variable exists (time counts for trajectories).
    filling_ = true;
    // The box mirrors WindowDim. For a plane view it appears only if the draw type offers 3D; for
    // a 3D view it is shown without asking, so the user can switch back.
    if (WindowDim != 3) {
        Draw3DCheckBox->setChecked(false);
        Draw3DCheckBox->setVisible(Offers3D(DrawType));
    } else {
        Draw3DCheckBox->setVisible(true);
        Draw3DCheckBox->setChecked(true);
    }
    filling_ = false;
    UpdateAxis3Panel();
    SetCaptions();
    DrawTypeCombo->setFocus(Qt::OtherFocusReason);

    if (exec() != QDialog::Accepted)
        return false;
    // Finish gets the caller's original draw type and dimension along with the final row contents;
    // the user's choices of these two are in the members DrawType and WindowDim.
    return Finish(drawType, windowDim, Inputs(), curAxis);
}

// Ignores changes made by code and indexes outside 0 to 3, which correspond to entries 1 to 4 of
// AvailDrawTypes.
void QtGraphParamForm::DrawTypeComboChange(int index) {
    if (filling_ || index < 0 || index >= 4)
        return;
    DrawType = AvailDrawTypes[std::size_t(index + 1)];
    filling_ = true;
    // Hiding the box does not uncheck it. Going from a 3D view to a type without 3D sets WindowDim
    // to 2, and returning to a type that offers it finds the box still checked and sets 3 again.
    if (Offers3D(DrawType)) {
        Draw3DCheckBox->setVisible(true);
        if (Draw3DCheckBox->isChecked())
            WindowDim = 3;
    } else {
        Draw3DCheckBox->setVisible(false);
        WindowDim = 2;
    }
    filling_ = false;
    UpdateAxis3Panel();
    // Needs the new DrawType, since both FillRows and the variable lists depend on it.
    ShowRows(FillRows(DrawType, Inputs()));
}

// Changes the dimension and the visibility of the third row; the contents of the rows are left
// alone.
void QtGraphParamForm::Draw3DCheckBoxClick(bool checked) {
    if (filling_)
        return;
    WindowDim = checked ? 3 : 2;
    UpdateAxis3Panel();
}

// Shows the range and mark that ShowItem gives for the newly chosen variable. The row is read from
// the controls first, so ShowItem also sees what was typed for the previous one.
void QtGraphParamForm::AxisComboChange(int row, int index) {
    if (filling_)
        return;
    TAxisRowControls& c = AxisRows[std::size_t(row)];
    if (index < 0 && c.Combo->count() > 0) {
        c.Combo->setCurrentIndex(0); // comes back here with index 0
        return;
    }
    TAxisRowInput input = Inputs()[std::size_t(row)];
    ShowItem(input, index);
    c.MinEdit->setText(Q(input.MinText));
    c.MaxEdit->setText(Q(input.MaxText));
    SetMarkText(c.MarkCombo, input.MarkText);
}

void QtGraphParamForm::OkBtnClick() {
    TAxisRows rows = Inputs();
    // Works on a copy of the rows whose mark texts CheckRows may rewrite. These are copied back to
    // the combos even when a fault is found, so the user corrects the dialog with the adjusted
    // marks in view.
    const std::optional<TRowFault> fault = CheckRows(rows, WindowDim);
    // OK shows the marks as they will be stored (0 as "Auto", a negative step as its size).
    for (std::size_t r = 0; r < 3; ++r)
        if (rows[r].MarkText != AxisRows[r].MarkCombo->currentText().toStdString())
            SetMarkText(AxisRows[r].MarkCombo, rows[r].MarkText);
    if (!fault) {
        accept();
        return;
    }
    // Row counts from 1, so a fault in row 3 refers to AxisRows[2]. Each case below refuses the
    // control that holds the faulty field, and the dialog stays open.
    const TAxisRowControls& c = AxisRows[std::size_t(fault->Row - 1)];
    switch (fault->Field) {
    case TRowField::Variable:
        Refuse(c.Combo);
        break;
    case TRowField::Min:
        Refuse(c.MinEdit);
        break;
    case TRowField::Max:
        Refuse(c.MaxEdit);
        break;
    case TRowField::Mark:
        Refuse(c.MarkCombo);
        break;
    }
}

} // namespace tv
