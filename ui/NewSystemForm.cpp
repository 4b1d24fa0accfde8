/*
 * Lets the user define a new system or edit an existing one on two pages, one for name, type,
 * dimension, plot type and category, the other for the equations. ExecuteNew and ExecuteEdit fill
 * the controls and run the dialog; for a new system, choosing a type creates the object to work
 * on. Leaving the first page checks the dimension and lays out the grid, and leaving the second
 * compiles a complete text. OK goes through these checks again, writes the fields into
 * EditedSystem and then registers the new system or reports the edit.
 */
#include "ui/NewSystemForm.h"

#include "core/ForcedSystem.h"
#include "core/Globals.h"
#include "core/SysList.h"
#include "core/System.h"
#include "core/TvConsts.h"
#include "core/UserSystems.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "ui/GridEditor.h"
#include "ui/UserSysFile.h"
#include "ui/UserSystemTypes.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tv {

namespace {

const char* const DefaultSystemName = "New system";
const char* const DefaultCategory = "User systems";

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string Trimmed(const QString& s) {
    return s.trimmed().toStdString();
}

bool IsBlank(const std::string& s) {
    return s.find_first_not_of(" \t") == std::string::npos;
}

std::string TrimLeft(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// Gives null without a system and also for one that offers no forced equation, so callers use it
// as the test for the frequency controls.
TDiffEq3_2System* Forced(TSystem* system) {
    return system ? system->ForcedEquation() : nullptr;
}

} // namespace

TNewSystemForm::TNewSystemForm(QWidget* parent) : TvDialog(HelpContextNumber, parent) {
    setObjectName(QStringLiteral("NewSystemForm"));
    setSizeGripEnabled(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    GeneralTabSheet = new QWidget;
    GeneralTabSheet->setObjectName(QStringLiteral("GeneralTabSheet"));
    TextTabSheet = new QWidget;
    TextTabSheet->setObjectName(QStringLiteral("TextTabSheet"));
    PageControl1->addTab(GeneralTabSheet, QString());
    PageControl1->addTab(TextTabSheet, QString());

    // Page General.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    SysNameLabel = new QLabel(GeneralTabSheet);
    SysNameEdit = new QLineEdit(GeneralTabSheet);
    named(SysNameEdit, "SysNameEdit");
    SysTypeLabel = new QLabel(GeneralTabSheet);
    SystemTypeCombo = new QComboBox(GeneralTabSheet);
    named(SystemTypeCombo, "SystemTypeCombo");
    for (const std::string& type : AvailableUserSystemTypes())
        SystemTypeCombo->addItem(Q(type));
    SysDimLabel = new QLabel(GeneralTabSheet);
    SysDimEdit = new QLineEdit(GeneralTabSheet);
    named(SysDimEdit, "SysDimEdit");
    DefDrawTypeLabel = new QLabel(GeneralTabSheet);
    DefDrawTypeCombo = new QComboBox(GeneralTabSheet);
    named(DefDrawTypeCombo, "DefDrawTypeCombo");
    CategoryLabel = new QLabel(GeneralTabSheet);
    CategoryCombo = new QComboBox(GeneralTabSheet);
    named(CategoryCombo, "CategoryCombo");
    CategoryCombo->setEditable(true);
    CategoryCombo->setInsertPolicy(QComboBox::NoInsert);
    auto* general = new QFormLayout(GeneralTabSheet);
    general->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    general->addRow(SysNameLabel, SysNameEdit);
    general->addRow(SysTypeLabel, SystemTypeCombo);
    general->addRow(SysDimLabel, SysDimEdit);
    general->addRow(DefDrawTypeLabel, DefDrawTypeCombo);
    general->addRow(CategoryLabel, CategoryCombo);

    // Page Text.
    SysTextGrid = new TGridEditor(TextTabSheet);
    named(SysTextGrid, "SysTextGrid");
    SysTextGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    CheckBtn = new QPushButton(TextTabSheet);
    named(CheckBtn, "CheckBtn");
    FreqPanel = new QWidget(TextTabSheet);
    named(FreqPanel, "FreqPanel");
    FreqGroupBox = new QGroupBox(FreqPanel);
    FreqTypeLabel = new QLabel(FreqGroupBox);
    FreqCombo = new QComboBox(FreqGroupBox);
    named(FreqCombo, "FreqCombo");
    FreqChooseLabel = new QLabel(FreqGroupBox);
    FreqChooseCombo = new QComboBox(FreqGroupBox);
    named(FreqChooseCombo, "FreqChooseCombo");
    FreqChooseCombo->setInsertPolicy(QComboBox::NoInsert);
    auto* freq = new QFormLayout(FreqGroupBox);
    freq->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    freq->addRow(FreqTypeLabel, FreqCombo);
    freq->addRow(FreqChooseLabel, FreqChooseCombo);
    auto* freqLayout = new QVBoxLayout(FreqPanel);
    freqLayout->setContentsMargins(0, 0, 0, 0);
    freqLayout->addWidget(FreqGroupBox);
    auto* text = new QVBoxLayout(TextTabSheet);
    text->addWidget(SysTextGrid, 1);
    text->addWidget(CheckBtn, 0, Qt::AlignLeft);
    text->addWidget(FreqPanel);
    FreqPanel->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(ButtonPanel(), 0, Qt::AlignHCenter);
    resize(375, 316);

    // activated reports only a choice made by the user, so the setCurrentIndex calls in this class
    // do not run these handlers. The tab and grid signals also come from changes made in code,
    // which is why such places use a QSignalBlocker.
    connect(SystemTypeCombo, &QComboBox::activated, this, [this] { SystemTypeComboChange(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int to) { PageChanged(to); });
    connect(CheckBtn, &QPushButton::clicked, this, [this] { CheckBtnClick(); });
    connect(FreqCombo, &QComboBox::activated, this, [this] { FreqComboChange(); });
    connect(SysTextGrid, &QTableWidget::itemChanged, this, [this] { UpdateTextFilled(); });
    SetCaptions();
}

TNewSystemForm::~TNewSystemForm() = default;

void TNewSystemForm::SetCaptions() {
    TvDialog::SetCaptions();
    setWindowTitle(Q(IsNew ? SNewUserSystem : SEditUserSystem));
    PageControl1->setTabText(GeneralPage, Q(SGeneral));
    PageControl1->setTabText(TextPage, Q(SText));
    SysNameLabel->setText(Q(SSystemName));
    SysTypeLabel->setText(Q(SSystemType));
    SysDimLabel->setText(Q(SSystemDimension));
    DefDrawTypeLabel->setText(Q(SDefaultPlotType));
    CategoryLabel->setText(Q(SCategory));
    CheckBtn->setText(Q(SCompileText));
    FreqGroupBox->setTitle(Q(SPerturbationFrequency));
    FreqTypeLabel->setText(Q(SDefinitionType));
    FreqChooseLabel->setText(Q(SFrequencyEquals));
    // The list has no entries before the first opening and just one where the system has no
    // parameters, so an entry is renamed only if it is there.
    if (FreqCombo->count() > 0)
        FreqCombo->setItemText(0, Q(SNumericalValue));
    if (FreqCombo->count() > 1)
        FreqCombo->setItemText(1, Q(SViaParameter));
}

// ---- Opening ----

int TNewSystemForm::ExecuteNew(const std::vector<std::string>& categories) {
    IsNew = true;
    newSystem_.reset();
    EditedSystem = nullptr;
    SysNameEdit->setText(DefaultSystemName);
    SysNameEdit->setReadOnly(false);
    SystemTypeCombo->setEnabled(true);
    SystemTypeCombo->setCurrentIndex(-1);
    TypeChosen = false;
    {
        const QSignalBlocker quiet(SysTextGrid);
        SysTextGrid->setRowCount(0);
    }
    TextFilled = false;
    EditedDimension = 0;
    SysDimEdit->clear();
    DimensionValid = false;
    DefDrawTypeCombo->clear();
    DrawTypeChosen = false;
    // The controls open up step by step: choosing a type frees the category and, where there is a
    // choice, the dimension and the plot type; passing the checks of page General frees the grid,
    // the compile button and OK.
    for (QWidget* w : std::initializer_list<QWidget*>{SysDimEdit, DefDrawTypeCombo, CategoryCombo, OkBtn(),
                                                      SysTextGrid, FreqCombo, FreqChooseCombo, CheckBtn})
        w->setEnabled(false);
    CategoryCombo->clear();
    for (const std::string& c : categories)
        CategoryCombo->addItem(Q(c));
    CategoryCombo->setCurrentIndex(-1);
    CategoryCombo->setEditText(QString());
    FreqPanel->hide();
    const int result = exec();
    // A system that was not saved goes with the dialog.
    newSystem_.reset();
    EditedSystem = nullptr;
    return result;
}

int TNewSystemForm::ExecuteEdit(TSystem* system, const std::vector<std::string>& categories) {
    if (!system || !system->IsUser)
        return Rejected;
    IsNew = false;
    newSystem_.reset();
    // MatchFixedString ignores letter case, so a type name in other letters is still found. An
    // unknown type ends the call before the dialog opens.
    const int type = SystemTypeCombo->findText(Q(system->TypeName), Qt::MatchFixedString);
    if (type < 0) {
        Messages().ShowMessage(SUnknownSystemType);
        return Rejected;
    }
    EditedSystem = system;
    SysNameEdit->setText(Q(system->Name));
    SysNameEdit->setReadOnly(true);
    EditedDimension = system->Dimension;
    SysDimEdit->setText(QString::number(EditedDimension));
    SysDimEdit->setEnabled(false);
    DimensionValid = true;
    SystemTypeCombo->setCurrentIndex(type);
    SystemTypeCombo->setEnabled(false);
    TypeChosen = true;

    {
        const QSignalBlocker quiet(SysTextGrid);
        // SizeTextGrid keeps the texts of rows that are there, so the rows of the last system must
        // go first.
        SysTextGrid->setRowCount(0);
        SizeTextGrid();
        FillRowLabels();
        for (std::int32_t i = 0; i < EditedDimension; ++i) {
            const std::string line = std::size_t(i) < system->Text.size() ? system->Text[std::size_t(i)] : "";
            // Only what follows the first '=' goes into the value column, as the label already
            // shows the left side: "x1' = p1*x2" gives "p1*x2". A line without '=' is taken whole,
            // and a missing line gives an empty row.
            const std::size_t eq = line.find('=');
            SysTextGrid->SetValueText(i, Trimmed(Q(eq == std::string::npos ? line : line.substr(eq + 1))));
        }
    }
    TextFilled = true;
    FillDrawTypes();
    for (QWidget* w : std::initializer_list<QWidget*>{OkBtn(), SysTextGrid, CheckBtn, CategoryCombo})
        w->setEnabled(true);

    FreqPanel->setVisible(Forced(system) != nullptr);
    if (TDiffEq3_2System* forced = Forced(system)) {
        FreqCombo->setEnabled(true);
        FreqChooseCombo->setEnabled(true);
        FreqCombo->clear();
        FreqCombo->addItem(Q(SNumericalValue));
        if (system->NParam == 0) {
            FreqCombo->setCurrentIndex(0);
            FreqCombo->setEnabled(false);
            ShowTypedFrequency(FloatToStr(forced->GetFrequency()));
        } else {
            FreqCombo->addItem(Q(SViaParameter));
            if (forced->FrequencyByParam) {
                FreqCombo->setCurrentIndex(1);
                // FrequencyParam counts from 1 and the rows from 0, so p2 is row 1.
                ShowParameterChoice(forced->FrequencyParam - 1);
            } else {
                FreqCombo->setCurrentIndex(0);
                ShowTypedFrequency(FloatToStr(forced->GetFrequency()));
            }
        }
    }
    CategoryCombo->clear();
    for (const std::string& c : categories)
        CategoryCombo->addItem(Q(c));
    // The category may be missing from the list; the edit text then shows it all the same. The row
    // is set first, since changing it replaces the text.
    CategoryCombo->setCurrentIndex(CategoryCombo->findText(Q(system->Category), Qt::MatchExactly));
    CategoryCombo->setEditText(Q(system->Category));

    const int result = exec();
    EditedSystem = nullptr;
    return result;
}

// Runs inside exec, after ExecuteNew or ExecuteEdit has set IsNew, on which the title depends. A
// new system starts with both frequency entries although no parameter is known yet; compiling
// corrects the list.
void TNewSystemForm::showEvent(QShowEvent* event) {
    SetPage(GeneralPage);
    SetCaptions();
    if (IsNew) {
        FreqCombo->clear();
        FreqCombo->addItems({Q(SNumericalValue), Q(SViaParameter)});
        FreqCombo->setCurrentIndex(0);
        ShowTypedFrequency("");
    }
    TvDialog::showEvent(event);
    if (IsNew)
        SystemTypeCombo->setFocus(Qt::OtherFocusReason);
}

// ---- Type and pages ----

void TNewSystemForm::SystemTypeComboChange() {
    if (!IsNew || SystemTypeCombo->currentIndex() < 0)
        return;
    if (IsBlank(SysNameEdit->text().toStdString()))
        SysNameEdit->setText(DefaultSystemName);
    if (IsBlank(CategoryCombo->currentText().toStdString()))
        CategoryCombo->setEditText(DefaultCategory);
    TypeChosen = true;
    DefDrawTypeCombo->clear();
    DrawTypeChosen = false;
    {
        const QSignalBlocker quiet(SysTextGrid);
        for (int r = 0; r < SysTextGrid->rowCount(); ++r)
            if (QTableWidgetItem* item = SysTextGrid->item(r, 0))
                item->setText(QString());
    }
    TextFilled = false;

    newSystem_.reset();
    // The pointer would otherwise be left on the object just destroyed. It stays null if making
    // the new one fails, and page General cannot be left without it.
    EditedSystem = nullptr;
    bool fixed = false;
    std::int32_t value = -1;
    try {
        newSystem_ = NewUserSystemOfType(SystemTypeCombo->currentText().toStdString(), fixed, value);
    } catch (const std::exception& e) {
        TypeChosen = false;
        Messages().ShowMessage(e.what());
        return;
    }
    EditedSystem = newSystem_.get();
    if (fixed) {
        EditedDimension = value;
        SysDimEdit->setText(QString::number(value));
        SysDimEdit->setEnabled(false);
    } else {
        SysDimEdit->setEnabled(true);
        SysDimEdit->clear();
    }
    FillDrawTypes();
    CategoryCombo->setEnabled(true);
    DimensionValid = false;
}

void TNewSystemForm::FillDrawTypes() {
    DefDrawTypeCombo->clear();
    TSystem* system = EditedSystem;
    if (!system)
        return;
    // Row k of the list is entry k of AvailDrawTypes, and the number of the type is kept as item
    // data, from which OkBtnClick reads it back. A list of one entry is shown but locked.
    for (std::int32_t k = 0; k < system->NAvailDrawTypes; ++k) {
        const std::uint8_t type = system->AvailDrawTypes[std::size_t(k)];
        DefDrawTypeCombo->addItem(Q(std::string(DrawTypeNames.at(type))), int(type));
        if (type == system->DrawType)
            DefDrawTypeCombo->setCurrentIndex(k);
    }
    DefDrawTypeCombo->setEnabled(system->NAvailDrawTypes > 1);
    DrawTypeChosen = true;
}

// Blocking the signal keeps PageChanged out, so a page can be set without running the checks.
// currentPage_ has to be set here for the same reason.
void TNewSystemForm::SetPage(int page) {
    const QSignalBlocker quiet(PageControl1);
    PageControl1->setCurrentIndex(page);
    currentPage_ = page;
}

// Qt reports the change of page after the fact, so a refused change is undone by going back. Until
// then currentPage_ holds the last accepted page.
void TNewSystemForm::PageChanged(int to) {
    const int from = currentPage_;
    if (from == to)
        return;
    if (!PageControl1Changing(from)) {
        SetPage(from);
        return;
    }
    currentPage_ = to;
}

// Decides whether the page `from` may be left and does the work that leaving it needs. OkBtnClick
// also calls it for page General without leaving, so it has to stand repeating: an unchanged
// dimension keeps the rows and their texts.
bool TNewSystemForm::PageControl1Changing(int from) {
    if (from == GeneralPage) {
        if (!TypeChosen || !EditedSystem) {
            Refuse(SystemTypeCombo);
            return false;
        }
        std::int32_t d = 0;
        if (!TryStrToInt(SysDimEdit->text().toStdString(), d) ||
            !UserDimensionAccepted(UserSystemFamily(*EditedSystem), d)) {
            Refuse(SysDimEdit);
            return false;
        }
        DimensionValid = true;
        if (IsNew) {
            if (d != EditedSystem->Dimension) {
                EditedSystem->SetDimension(d);
                TextFilled = false;
            }
            EditedDimension = d;
            if (!(UserSystemFamily(*EditedSystem) == TUserFamily::Diffusion && d == 1))
                SetUserDefaultAxes(*EditedSystem);
        }
        // SizeTextGrid empties the label column, so FillRowLabels has to follow it.
        SizeTextGrid();
        FillRowLabels();
        OkBtn()->setEnabled(true);
        if (!(TypeChosen && DimensionValid && DrawTypeChosen)) {
            Messages().Beep();
            return false;
        }
        SysTextGrid->setEnabled(true);
        FreqPanel->setVisible(Forced(EditedSystem) != nullptr);
        CheckBtn->setEnabled(true);
        return true;
    }
    if (from == TextPage && EditedSystem) {
        UpdateTextFilled();
        // An incomplete text does not hold the user on this page, while a complete one must
        // compile before the page can be left.
        if (!TextFilled)
            return true;
        return CheckBtnClick();
    }
    return true;
}

// ---- The grid ----

void TNewSystemForm::SizeTextGrid() {
    if (EditedDimension <= 0)
        return;
    const QSignalBlocker quiet(SysTextGrid);
    // The texts are copied out before SetRows replaces the rows. Going from 2 to 3 equations keeps
    // the first two and adds an empty row; going from 3 to 2 loses the third.
    std::vector<std::pair<std::string, std::string>> rows;
    for (std::int32_t i = 0; i < EditedDimension; ++i)
        rows.emplace_back("", i < SysTextGrid->rowCount() ? SysTextGrid->ValueText(i) : "");
    SysTextGrid->SetRows(rows);
}

// The labels are more than decoration: EquationLines puts them in front of the right sides, so
// they end up in the saved text. The first equation reads " y1 = " for a map, " U1' = " for
// diffusion and " x1' = " otherwise.
void TNewSystemForm::FillRowLabels() {
    if (!EditedSystem)
        return;
    const TUserFamily family = UserSystemFamily(*EditedSystem);
    const QSignalBlocker quiet(SysTextGrid);
    for (std::int32_t i = 1; i <= EditedDimension && i <= SysTextGrid->rowCount(); ++i) {
        const std::string n = std::to_string(i);
        std::string label;
        if (family == TUserFamily::Map)
            label = " y" + n + " = ";
        else if (family == TUserFamily::Diffusion)
            label = " U" + n + "' = ";
        else
            label = " x" + n + "' = ";
        if (QTableWidgetItem* item = SysTextGrid->item(i - 1, 0))
            item->setText(Q(label));
    }
}

std::vector<std::string> TNewSystemForm::RightSides() {
    std::vector<std::string> texts = SysTextGrid->ValueTexts();
    // Cut or padded to one text per equation, so that callers can index up to EditedDimension;
    // without the max a negative dimension would turn into a huge size.
    texts.resize(std::size_t(std::max<std::int32_t>(EditedDimension, 0)));
    return texts;
}

void TNewSystemForm::UpdateTextFilled() {
    if (EditedDimension <= 0 || SysTextGrid->rowCount() < EditedDimension) {
        TextFilled = false;
        return;
    }
    TextFilled = true;
    for (const std::string& t : RightSides())
        if (IsBlank(t))
            TextFilled = false;
}

// Joins label and right side into the form that ExecuteEdit takes apart at the first '=': " x1' =
// " and "-x1" give "x1' = -x1".
std::vector<std::string> TNewSystemForm::EquationLines() {
    std::vector<std::string> lines;
    const std::vector<std::string> sides = RightSides();
    for (std::int32_t i = 0; i < EditedDimension; ++i) {
        const QTableWidgetItem* label = SysTextGrid->item(i, 0);
        lines.push_back(TrimLeft(label ? label->text().toStdString() : "") + sides[std::size_t(i)]);
    }
    return lines;
}

// ---- Compiling ----

bool TNewSystemForm::CheckBtnClick() {
    UpdateTextFilled();
    if (!TextFilled || !EditedSystem)
        return false;
    TSystem& system = *EditedSystem;
    const TUserFamily family = UserSystemFamily(system);
    // The right sides are compiled as assignments to numbered results in one string: outside
    // diffusion, the two texts "x2" and "-x1" become "y1=x2;y2=-x1;". For diffusion the letter is
    // V, although the labels in the grid show U.
    ResultLetter = family == TUserFamily::Diffusion ? 'V' : 'y';
    std::string formula;
    const std::vector<std::string> sides = RightSides();
    for (std::int32_t i = 1; i <= EditedDimension; ++i)
        formula += ResultLetter + std::to_string(i) + "=" + sides[std::size_t(i - 1)] + ";";
    // A text as long as the capacity is already too long; it is refused before the formula of the
    // system is replaced.
    if (formula.size() >= std::size_t(FormulaTextCapacity)) {
        Messages().ShowMessage(SInvalidSystemNotation);
        return false;
    }
    system.SetFormulaText(formula, FormulaTextCapacity);
    // The old count is needed after NParam has changed, to decide whether the stored frequency
    // parameter is offered again.
    const std::int32_t previous = system.NParam;
    std::int32_t n = 0;
    const bool timeAllowed = family != TUserFamily::Map;
    if (system.Compile(TSystem::MaxParams, n, timeAllowed ? 1 : 0) != 0)
        return false; // the compiler has shown its message
    system.NParam = n;
    if (Forced(&system))
        UpdateFrequencyLists(previous);
    return true;
}

// Lists the parameters p1 to pn and makes the box a plain list. A row outside the list selects
// nothing: with n = 2 the rows 0 and 1 are taken, while 2 or -1 leaves the choice open.
void TNewSystemForm::ShowParameterChoice(std::int32_t selected) {
    const std::int32_t n = EditedSystem ? EditedSystem->NParam : 0;
    FreqChooseCombo->setEditable(false);
    FreqChooseCombo->clear();
    for (std::int32_t k = 1; k <= n; ++k)
        FreqChooseCombo->addItem(QStringLiteral("p%1").arg(k));
    FreqChooseCombo->setCurrentIndex(selected >= 0 && selected < n ? selected : -1);
}

// Makes the box editable for a typed number. This state also tells UpdateFrequencyLists which way
// of giving the frequency the box shows.
void TNewSystemForm::ShowTypedFrequency(const std::string& text) {
    FreqChooseCombo->clear();
    FreqChooseCombo->setEditable(true);
    FreqChooseCombo->setEditText(Q(text));
}

// Fits the frequency controls to the parameters that the last compilation found. A choice already
// made is kept where it still makes sense; with an empty box the controls are filled anew.
void TNewSystemForm::UpdateFrequencyLists(std::int32_t previousNParam) {
    TDiffEq3_2System* forced = Forced(EditedSystem);
    if (!forced)
        return;
    FreqCombo->setEnabled(true);
    FreqChooseCombo->setEnabled(true);
    const std::int32_t n = forced->NParam;
    const bool viaParameter = FreqCombo->currentIndex() == 1 && !FreqChooseCombo->isEditable();
    if (!FreqChooseCombo->currentText().isEmpty()) {
        // The choice stands; only the list of parameters follows the new count.
        if (viaParameter) {
            if (n == 0) {
                FreqCombo->clear();
                FreqCombo->addItem(Q(SNumericalValue));
                FreqCombo->setEnabled(false);
                ShowTypedFrequency("");
            } else {
                // If p3 was chosen (row 2) and only two parameters remain, row 2 is out of range
                // and the user has to choose again.
                ShowParameterChoice(FreqChooseCombo->currentIndex());
            }
        } else if (n > 0 && FreqCombo->count() < 2) {
            FreqCombo->addItem(Q(SViaParameter));
            FreqCombo->setEnabled(true);
        }
        return;
    }
    FreqCombo->clear();
    FreqCombo->addItem(Q(SNumericalValue));
    if (n == 0) {
        FreqCombo->setCurrentIndex(0);
        FreqCombo->setEnabled(false);
    } else {
        FreqCombo->addItem(Q(SViaParameter));
        FreqCombo->setCurrentIndex(0);
        FreqCombo->setEnabled(true);
    }
    ShowTypedFrequency("");
    // An empty box can still follow a stored parameter: if the count has not changed, the one the
    // system holds is chosen again.
    if (n == previousNParam && n > 0 && forced->FrequencyByParam) {
        FreqCombo->setCurrentIndex(1);
        QApplication::processEvents();
        ShowParameterChoice(forced->FrequencyParam - 1);
    }
}

void TNewSystemForm::FreqComboChange() {
    if (FreqCombo->currentIndex() == 1)
        ShowParameterChoice(-1);
    else
        ShowTypedFrequency("");
}

// ---- Saving ----

void TNewSystemForm::OkBtnClick() {
    if (IsBlank(SysNameEdit->text().toStdString()))
        SysNameEdit->setText(DefaultSystemName);
    if (IsBlank(CategoryCombo->currentText().toStdString()))
        CategoryCombo->setEditText(DefaultCategory);
    // What page General shows now is what is saved: its checks run again when OK is pressed there.
    if (currentPage_ == GeneralPage && TypeChosen && EditedSystem && !PageControl1Changing(GeneralPage))
        return;
    UpdateTextFilled();
    if (!TypeChosen || !DimensionValid || !DrawTypeChosen || !TextFilled) {
        Messages().Beep();
        if (!DimensionValid)
            SysDimEdit->setFocus(Qt::OtherFocusReason);
        if (DimensionValid && !TextFilled) {
            SysTextGrid->setEnabled(true);
            SetPage(TextPage);
            SysTextGrid->SelectValueCell(0);
        }
        return;
    }
    // The equations saved are the ones that compiled.
    if (!CheckBtnClick()) {
        Messages().Beep();
        SetPage(TextPage);
        SysTextGrid->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::string name = Trimmed(SysNameEdit->text());
    SysNameEdit->setText(Q(name));
    TSystem& system = *EditedSystem;
    if (IsNew) {
        if (const std::string problem = UserSystemNameProblem(name); !problem.empty()) {
            Messages().ShowMessage(problem);
            SysNameEdit->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // The right to write is asked for before frequency, category and equation lines go into the
    // system, so a refusal leaves those as they were and the dialog open.
    if (const std::string refusal = UserSystemsWriteRefusal(); !refusal.empty()) {
        ShowUserSystemsWriteFailure(refusal);
        return;
    }

    bool frequencyChanged = false;
    if (TDiffEq3_2System* forced = Forced(&system)) {
        const std::string text = FreqChooseCombo->currentText().toStdString();
        if (text.empty()) {
            Refuse(FreqChooseCombo);
            return;
        }
        // The old settings are copied first, because the setters change the object and the
        // comparison below needs both states.
        const bool byParam = forced->FrequencyByParam;
        const std::int32_t param = forced->FrequencyParam;
        const long double value = forced->FrequencyValue;
        if (system.NParam == 0 || FreqCombo->currentIndex() != 1) {
            long double w = 0;
            if (!TryStrToFloat(text, w)) {
                Refuse(FreqChooseCombo);
                return;
            }
            forced->SetFrequencyValue(w);
        } else {
            const std::int32_t k = FreqChooseCombo->currentIndex() + 1;
            if (k < 1 || k > system.NParam) {
                Refuse(FreqChooseCombo);
                return;
            }
            forced->SetFrequencyParam(k);
        }
        // The number is compared only when the frequency is now given as one; a change from p1 to
        // p2 shows in `param`, and one from p1 to a number in `byParam`.
        frequencyChanged = byParam != forced->FrequencyByParam || param != forced->FrequencyParam ||
                           (!forced->FrequencyByParam && value != forced->FrequencyValue);
    }

    const int drawIndex = DefDrawTypeCombo->currentIndex();
    const auto drawType = static_cast<std::uint8_t>(
        drawIndex >= 0 ? DefDrawTypeCombo->itemData(drawIndex).toInt() : system.DrawType);
    const std::string category = Trimmed(CategoryCombo->currentText());
    CategoryCombo->setEditText(Q(category));
    const std::vector<std::string> lines = EquationLines();

    if (IsNew) {
        system.Category = category;
        system.SetDimension(EditedDimension);
        system.DrawType = drawType;
        // The plotted axes belong to the draw type the system starts with.
        SetUserDefaultAxes(system);
        system.Text = lines;
        // Parameters count from 1, so p1 is Params[1]; a new system starts with its parameters at
        // zero.
        for (std::int32_t j = 1; j <= system.NParam; ++j)
            system.Params[std::size_t(j)] = 0;
        // Ownership passes to RegisterSystem, so the later reset in ExecuteNew finds nothing to
        // delete. Moving the pointer does not move the object, which is why `system` can still be
        // handed to AppendUserSystem.
        std::unique_ptr<TSystem> owned = std::move(newSystem_);
        EditedSystem = nullptr;
        RegisterSystem(name, category, "", std::move(owned));
        AppendUserSystem(system);
        accept();
        return;
    }

    TUserSystemEdit edit;
    edit.WasCurrent = CurrentSystem == &system;
    // Category, plot type and equations are compared with the system before they are written, so
    // OK without a change does not call ReplaceUserSystem.
    bool changed = frequencyChanged;
    if (category != system.Category) {
        if (!MoveSystemToCategory(&system, category))
            system.Category = category;
        edit.CategoryChanged = changed = true;
    }
    if (EditedDimension != system.Dimension) {
        system.SetDimension(EditedDimension);
        edit.LayoutChanged = changed = true;
    }
    if (drawType != system.DrawType) {
        system.DrawType = drawType;
        // A new draw type starts from its default axes; the map of a forced equation is planar.
        SetUserDefaultAxes(system);
        if (drawType == DrawTypes::Map)
            system.WindowDim = 2;
        edit.LayoutChanged = changed = true;
    }
    if (lines != system.Text) {
        // A changed text alone leaves LayoutChanged unset, so UserSystemEdited does not set the
        // main window up again.
        system.Text = lines;
        changed = true;
    }
    if (changed)
        ReplaceUserSystem(system);
    // Called even when nothing changed; the flags in `edit` tell the receiver what it has to show
    // again.
    if (OnSystemEdited)
        OnSystemEdited(system, edit);
    accept();
}

} // namespace tv
