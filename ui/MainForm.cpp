// The main window's construction and end: controls, menus, tool bar, shared objects, start-up, closing,
// the user-systems lock and the catalogue's changes.
#include "ui/MainForm.h"
#include "ui/ChooseSystemForm.h"

#include "core/ColorCycler.h"
#include "core/GraphSettings.h"
#include "core/IntegrateMethod.h"
#include "core/ProgressGauge.h"
#include "core/Saver.h"
#include "core/System.h"
#include "core/TvConsts.h"
#include "pde/Horizon.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/ImageCanvas.h"
#include "ui/ActionMenuItem.h"
#include "ui/BuiltInSystems.h"
#include "ui/PlotControl.h"
#include "ui/QGauge.h"
#include "ui/ToolIcons.h"
#include "ui/UserSystemsLock.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace tv {

// Builds the main window, starts it up and takes it apart again. The constructor makes the
// controls and menus first, then the shared objects that other code reaches through globals, and
// attaches the plot control's handlers once the picture exists; systems are registered later, when
// the window is first shown. A menu or tool command runs through the action made by Command, which
// applies the busy rule and shows failures. The window also listens to the catalogue, so that a
// current system about to go is released from the menus, the scale history and the screen while it
// still exists.
std::string ProgramDir;
bool MouseSelectionArmed = true;

namespace {

// The plot control's colour when nothing is drawn (the desktop's application-workspace grey).
constexpr TColor PlotControlColor = RGBColor(171, 171, 171);
constexpr TColor GreyText = RGBColor(109, 109, 109);
constexpr TColor Navy = RGBColor(0, 0, 128);
constexpr int ColorCyclingInterval = 50; // ms

// The plot control's font: axis titles are written with it.
FontSpec PlotFont() {
    FontSpec font;
    font.Family = "Times New Roman";
    font.Size = -13;
    font.Bold = true;
    font.Italic = true;
    return font;
}

FontSpec WindowFont() {
    FontSpec font;
    font.Family = "Sans Serif";
    font.Size = 8;
    return font;
}

// A full path in `folder` for the own name of `fileName` (a second window does not nest folders).
std::string InFolder(const std::string& folder, const std::string& fileName) {
    // fileName() drops any folder part. For the folder "/a" both "x.plt" and "/a/x.plt" give
    // "/a/x.plt", so applying this to its own result changes nothing.
    return QDir(QString::fromStdString(folder))
        .filePath(QFileInfo(QString::fromStdString(fileName)).fileName())
        .toStdString();
}

} // namespace

// ---- Construction ----

TTvMainForm::TTvMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TvMainForm"));
    // Comes before anything that can show a message, such as the out-of-memory message further
    // down.
    SetDialogOwner(this);

    // Only the copy that holds the lock may change the user-systems file.
    UserSystemsFileName = InFolder(UserDataFolder(), UserSystemsBaseName);
    userSystemsLock_ = std::make_unique<TUserSystemsLock>(UserSystemsFileName);
    // Failing to get the lock does not stop the start: the result is read near the end of the
    // constructor to set the two commands, and later activations try again.
    userSystemsLock_->TryTake();

    ProgramDir = QDir::cleanPath(QCoreApplication::applicationDirPath()).toStdString();
    if (ProgramDir.empty())
        ProgramDir = QDir::currentPath().toStdString();
    // Each file command clears its own copy once a file has been chosen, so the four dialogs lose
    // this starting folder independently.
    openSlideDir_ = saveSlideDir_ = pictureDir_ = paletteDir_ = ProgramDir;
    // The global is rewritten from its own value, which is why InFolder must tolerate a name that
    // is already a full path.
    DefaultPaletteFileName = InFolder(ProgramDir, DefaultPaletteFileName);

    // The panels come first, and all four before the rest: the steps below need PaintBox1, the
    // gauges, the Boxedaxes1 mark and the spare menu items.
    BuildPanels();
    BuildMenus();
    BuildPopupMenu();
    BuildToolBar();

    SystemList = std::make_unique<TSystemList>();
    // Remembers which list the window listens to. The global could come to hold another one, and
    // CatalogueDestroyed sets this pointer to null when the list goes by itself.
    catalogue_ = SystemList.get();
    catalogue_->AddListener(this);
    DrawingSaver = std::make_unique<TSaver>();
    FScaleSaver = std::make_unique<TScaleSaver>();
    FSelecting = FRubberBand = FRestartSelection = FSelectionCancelled = false;

    // Owned by the window and deleted in the destructor. SetPlotCursor puts it on the plot of a
    // system with a two-dimensional window.
    targetCursor_ = new QCursor(TargetCursor());
    // The arguments are not in number order: first Gauge2, which SetDrawingBusy shows during a
    // drawing, then Gauge1, which LoadSlideFile shows while a slide is read.
    SetProgressGauges(Gauge2, Gauge1, Gauge3);
    CreateIntegrateMethods();

    ColorCycler = std::make_unique<TColorCycler>(PlotCanvas());
    CurrentSystem = nullptr;
    setWindowTitle(QStringLiteral("Tavrel"));

    // The sizes are provisional, since the layout has not run yet. ResizePicture overwrites them
    // below and again at each resize of the plot control.
    GraphSettings = TGraphSettings(clBlack, clBtnFace, clBlack, PaintBox1->width(), PaintBox1->height(),
                                   {0, 0, PaintBox1->width(), PaintBox1->height()}, PlotFont(), WindowFont());
    // Taken from the menu's mark, which BuildMenus has set, so that the setting and the mark start
    // out equal.
    GraphSettings.BoxedAxes = Boxedaxes1->isChecked();

    SetApplicationTitle("Tavrel");
    SetDrawingBusy(false);
    FRepainting = FSaving = FScaleChanged = false;

    FBitmap = std::make_unique<ImageCanvas>();
    FBitmap->SetFont(PlotFont());
    // The window's buffer and the picture need the same font, or axis titles would differ between
    // the screen and a saved picture.
    PaintBox1->BackBuffer().SetFont(PlotFont());
    // These two wait for FBitmap, because PictureCanvas() returns null before it exists.
    // ResizePicture resizes that same object and does not replace it, so the pointer holds until
    // the destructor.
    HorizonScreenCanvas = PlotCanvas();
    HorizonBitmapCanvas = PictureCanvas();
    try {
        ResizePicture();
    } catch (const std::exception&) {
        Messages().ShowMessage(SNotEnoughMemory);
    }

    for (std::size_t k = 0; k < 4; ++k) {
        // Systems receive these arrays through InstallMenuItems. They point to the same items that
        // ResetSpareItems resets.
        FMainSpareItems[k] = mainSpare_[k];
        FPopupSpareItems[k] = popupSpare_[k];
    }

    // Attached only now because the paint and resize handlers use FBitmap. The key handler is
    // missing on purpose: EnableCommands sets it and DisableCommands removes it.
    PaintBox1->OnPaint = [this] { PlotPaintEvent(); };
    PaintBox1->OnResize = [this] { FormResize(); };
    PaintBox1->OnMouseDown = [this](QMouseEvent& e) { PaintBox1MouseDown(e); };
    PaintBox1->OnMouseMove = [this](QMouseEvent& e) { PaintBox1MouseMove(e); };
    PaintBox1->OnMouseUp = [this](QMouseEvent& e) { PaintBox1MouseUp(e); };
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { ApplicationStateChanged(state); });

    ApplyLanguage();
    DisableCommands();
    // The user-system commands depend on the lock and not on a current system, so DisableCommands
    // leaves them alone and they are set separately.
    SetUserSystemCommands(userSystemsLock_->Held());
    resize(441, 454);
}

TTvMainForm::~TTvMainForm() {
    // A tick after this point could reach the colour cycler, which is freed below.
    ColorCyclingTimer->stop();
    userSystemsLock_->Release();
    if (CurrentSystem) {
        try {
            // Must run before the catalogue goes, since the catalogue frees the system.
            CurrentSystem->ClearData();
            CurrentSystem->RemoveMenuItems();
        } catch (const std::exception&) {
            // The program ends; nothing is left to show the failure in.
        }
    }
    ResetSpareItems();
    // The window leaves the list before the list is destroyed, so that CatalogueDestroyed is not
    // called on a window that is itself half gone. The pointer is null if the list went earlier.
    if (catalogue_)
        catalogue_->RemoveListener(this);
    // Every registered system goes with the catalogue, in list order.
    if (SystemList.get() == catalogue_)
        SystemList.reset();
    catalogue_ = nullptr;
    CurrentSystem = nullptr;
    DrawingSaver.reset();
    FScaleSaver.reset();
    FreeIntegrateMethods();

    // No handler of the window may run while its objects go.
    PaintBox1->OnPaint = nullptr;
    PaintBox1->OnResize = nullptr;
    PaintBox1->OnMouseDown = nullptr;
    PaintBox1->OnMouseMove = nullptr;
    PaintBox1->OnMouseUp = nullptr;
    PaintBox1->OnKeyDown = nullptr;
    // The gauges are child widgets, which Qt deletes after this body has run. Clearing the shared
    // pointers keeps them from outliving the gauges.
    SetProgressGauges(nullptr, nullptr, nullptr);
    GraphSettings = TGraphSettings();
    // The cycler was given the plot control's canvas, so it goes while that control still exists.
    ColorCycler.reset();
    FBitmap.reset();
    delete targetCursor_;
    targetCursor_ = nullptr;
}

// Lays out the plot on the left, the point panel with the gauges on the right, and the status bar
// below. Each widget has a Qt parent, so the destructor does not delete them one by one.
void TTvMainForm::BuildPanels() {
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    PaintBoxPanel = new QFrame(central);
    PaintBoxPanel->setObjectName(QStringLiteral("PaintBoxPanel"));
    PaintBoxPanel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* plotLayout = new QVBoxLayout(PaintBoxPanel);
    plotLayout->setContentsMargins(1, 1, 1, 1);
    PaintBox1 = new TRixPaintBox(PaintBoxPanel);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->SetColor(PlotControlColor);
    PaintBox1->setMinimumSize(50, 50);
    PaintBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The custom policy turns a request for a context menu into this signal, so PlotContextMenu
    // decides what happens and Qt shows no menu by itself.
    connect(PaintBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PlotContextMenu(pos); });
    plotLayout->addWidget(PaintBox1);
    // The stretch of 1 gives all spare width to the plot. The point panel has a fixed width, which
    // FitPointPanel changes when a text needs more room.
    row->addWidget(PaintBoxPanel, 1);

    PointPanel = new QWidget(central);
    PointPanel->setObjectName(QStringLiteral("PointPanel"));
    PointPanel->setFixedWidth(PointPanelWidth);
    auto* column = new QVBoxLayout(PointPanel);
    column->setContentsMargins(2, 2, 2, 2);
    InitialPointLabel = new QLabel(PointPanel);
    InitialPointLabel->setObjectName(QStringLiteral("InitialPointLabel"));
    InitialPointLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette grey = InitialPointLabel->palette();
    grey.setColor(QPalette::WindowText, QColor(RedOf(GreyText), GreenOf(GreyText), BlueOf(GreyText)));
    InitialPointLabel->setPalette(grey);
    column->addWidget(InitialPointLabel);

    GaugePanel = new QWidget(PointPanel);
    auto* gauges = new QHBoxLayout(GaugePanel);
    gauges->setContentsMargins(0, 0, 0, 0);
    // Fills two members at once through references. Each gauge sits in a panel of its own because
    // other code shows and hides the panel; a hidden panel takes no room in the row.
    auto makeGauge = [&](QWidget*& panel, TQGauge*& gauge, TColor color) {
        panel = new QWidget(GaugePanel);
        auto* l = new QVBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        gauge = new TQGauge(panel);
        gauge->SetKind(TQGaugeKind::qgkVerticalBar);
        gauge->SetShowText(false);
        gauge->SetForeColor(color);
        gauge->setFixedWidth(15);
        gauge->setMinimumHeight(60);
        l->addWidget(gauge);
        gauges->addWidget(panel);
        panel->hide();
    };
    makeGauge(Gauge1Panel, Gauge1, Navy);
    makeGauge(Gauge2Panel, Gauge2, Navy);
    makeGauge(Gauge3Panel, Gauge3, clGreen);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge2->setObjectName(QStringLiteral("Gauge2"));
    Gauge3->setObjectName(QStringLiteral("Gauge3"));
    // The stretch takes the free height, which keeps the initial point's text at the top and the
    // pointer's coordinates at the bottom.
    column->addWidget(GaugePanel, 1);

    CurrentPointLabel = new QLabel(PointPanel);
    CurrentPointLabel->setObjectName(QStringLiteral("CurrentPointLabel"));
    CurrentPointLabel->setFont(ToQFont(PlotFont()));
    CurrentPointLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    column->addWidget(CurrentPointLabel);
    row->addWidget(PointPanel);
    setCentralWidget(central);

    // Panel 0 shows the running operation, 1 the picture size and 2 the file name. The last one
    // stretches, so a long name gets the space that is left.
    const int widths[3] = {100, 60, 50};
    for (int k = 0; k < 3; ++k) {
        auto* label = new QLabel(statusBar());
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(k));
        label->setMinimumWidth(widths[k]);
        if (k == 1)
            label->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(label, k == 2 ? 1 : 0);
        StatusPanels[std::size_t(k)] = label;
    }
    statusBar()->setSizeGripEnabled(true);

    ColorCyclingTimer = new QTimer(this);
    ColorCyclingTimer->setInterval(ColorCyclingInterval);
    connect(ColorCyclingTimer, &QTimer::timeout, this, [this] { ColorCyclingTimerTimer(); });
}

// Makes one action owned by the window. A null `menu` leaves it for the caller to place, and a
// null `handler` leaves it unconnected, as for the spare items. The caption is not set here; the
// name just identifies the action.
QAction* TTvMainForm::Command(QMenu* menu, const char* name, void (TTvMainForm::*handler)(), Guard guard) {
    auto* action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    if (menu)
        menu->addAction(action);
    if (handler)
        connect(action, &QAction::triggered, this, [this, action, handler, guard] {
            // Qt toggled the check mark on the way in; as with every other state, the handler decides.
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            // Comes after the mark is put back, so a refused command leaves a checkable item as it
            // was. Guard::None lets a handler run while busy: Exit1 needs this, because its close
            // request is what asks a running drawing to stop.
            if (guard == Guard::Busy && Busy())
                return;
            // A failure of a command is shown; it never leaves the event loop.
            try {
                (this->*handler)();
            } catch (const std::exception& e) {
                Messages().ShowMessage(e.what());
            }
        });
    return action;
}

QAction* TTvMainForm::ToolButton(const char* name, void (TTvMainForm::*handler)(), Guard guard) {
    // The name serves twice, as the object name and as the key of the icon. ToolBarPanel must
    // already exist.
    QAction* action = Command(nullptr, name, handler, guard);
    action->setIcon(ToolIcon(name));
    ToolBarPanel->addAction(action);
    return action;
}

void TTvMainForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    auto menu = [&](const char* name) {
        auto* m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        bar->addMenu(m);
        return m;
    };

    File1 = menu("File1");
    OpenSlide1 = Command(File1, "OpenSlide1", &TTvMainForm::OpenSlide1Click);
    OpenSlide1->setShortcut(Qt::CTRL | Qt::Key_O);
    Saveasslide1 = Command(File1, "Saveasslide1", &TTvMainForm::Saveasslide1Click);
    Saveasslide1->setShortcut(Qt::CTRL | Qt::Key_L);
    Savepicture1 = Command(File1, "Savepicture1", &TTvMainForm::Savepicture1Click);
    Savepicture1->setShortcut(Qt::CTRL | Qt::Key_S);
    LoadPalette1 = Command(File1, "LoadPalette1", &TTvMainForm::LoadPalette1Click);
    LoadPalette1->setShortcut(Qt::CTRL | Qt::Key_T);
    Print1 = Command(File1, "Print1", &TTvMainForm::Print1Click);
    Print1->setShortcut(Qt::CTRL | Qt::Key_P);
    File1->addSeparator();
    Exit1 = Command(File1, "Exit1", &TTvMainForm::Exit1Click, Guard::None);

    Edit1 = menu("Edit1");
    Undo1 = Command(Edit1, "Undo1", &TTvMainForm::Undo1Click);
    Undo1->setShortcut(Qt::ALT | Qt::Key_Backspace);
    Undoscale1 = Command(Edit1, "Undoscale1", &TTvMainForm::Undoscale1Click);
    Undoscale1->setShortcut(Qt::CTRL | Qt::Key_Backspace);
    Edit1->addSeparator();
    InitialPoint1 = Command(Edit1, "InitialPoint1", &TTvMainForm::InitialPoint1Click);
    InitialPoint1->setShortcut(Qt::Key_F4);
    Systemparameters1 = Command(Edit1, "Systemparameters1", &TTvMainForm::Systemparameters1Click);
    Systemparameters1->setShortcut(Qt::Key_F7);
    Color1 = new QMenu(this);
    Color1->setObjectName(QStringLiteral("Color1"));
    // The submenu's actions are not among Edit1's own actions, so SetEditCommandsEnabled has to go
    // through Color1 separately.
    Edit1->addMenu(Color1);
    Foreground1 = Command(Color1, "Foreground1", &TTvMainForm::Foreground1Click);
    Foreground1->setShortcut(Qt::Key_F6);
    Background1 = Command(Color1, "Background1", &TTvMainForm::Background1Click);
    Axes1 = Command(Color1, "Axes1", &TTvMainForm::Axes1Click);
    Edit1->addSeparator();
    Refresh1 = Command(Edit1, "Refresh1", &TTvMainForm::Refresh1Click);
    Refresh1->setShortcut(Qt::Key_F5);
    RefreshAxes1 = Command(Edit1, "RefreshAxes1", &TTvMainForm::RefreshAxes1Click);
    RefreshAxes1->setShortcut(Qt::SHIFT | Qt::Key_F5);
    Clear1 = Command(Edit1, "Clear1", &TTvMainForm::Clear1Click);
    Clear1->setShortcut(Qt::Key_F8);

    View1 = menu("View1");
    ShowToolbar1 = Command(View1, "ShowToolbar1", &TTvMainForm::ShowToolbar1Click);
    Showpoint1 = Command(View1, "Showpoint1", &TTvMainForm::Showpoint1Click);
    Colorcycling1 = Command(View1, "Colorcycling1", &TTvMainForm::ColorCycling1Click);
    Colorcycling1->setShortcut(Qt::CTRL | Qt::Key_C);
    // Stays off until UpdateCommandsForDrawType meets a system whose plot kind is Fractal.
    Colorcycling1->setEnabled(false);
    Boxedaxes1 = Command(View1, "Boxedaxes1", &TTvMainForm::Boxedaxes1Click);
    for (QAction* a : {ShowToolbar1, Showpoint1, Colorcycling1, Boxedaxes1})
        a->setCheckable(true);
    // setChecked does not emit triggered, the signal Command connects to, so these starting marks
    // run no handler.
    ShowToolbar1->setChecked(true);
    Showpoint1->setChecked(true);
    Boxedaxes1->setChecked(true);

    System1 = menu("System1");
    // The lock is tried again just before the menu appears, so New1 and Usersystemproperties1 show
    // its present state.
    connect(System1, &QMenu::aboutToShow, this, [this] { System1Click(); });
    Choose1 = Command(System1, "Choose1", &TTvMainForm::Choose1Click);
    Choose1->setShortcut(Qt::Key_F3);
    New1 = Command(System1, "New1", &TTvMainForm::New1Click);
    New1->setShortcut(Qt::SHIFT | Qt::Key_F3);
    Usersystemproperties1 =
        Command(System1, "Usersystemproperties1", &TTvMainForm::Usersystemproperties1Click);

    Draw1 = Command(nullptr, "Draw1", &TTvMainForm::Draw1Click);
    // Placed directly on the menu bar, so one click draws without opening a menu.
    bar->addAction(Draw1);

    Options1 = menu("Options1");
    Count1 = Command(Options1, "Count1", &TTvMainForm::Count1Click);
    Count1->setShortcut(Qt::Key_F11);
    Graph1 = Command(Options1, "Graph1", &TTvMainForm::Graph1Click);
    Graph1->setShortcut(Qt::Key_F9);
    N12 = Options1->addSeparator();
    N12->setObjectName(QStringLiteral("N12"));
    // The spare items have no handler in Command and so miss its busy check; this function carries
    // the same rule to them.
    const auto mayRun = [this] { return !Busy(); };
    mainSeparator_ = new TActionMenuItem(N12, mayRun);
    for (std::size_t k = 0; k < 4; ++k) {
        // The names count from 1: k = 0 gives "MMEmpty1" and k = 3 gives "MMEmpty4". The temporary
        // string lives until Command returns, and Command copies the name.
        MMEmpty[k] = Command(Options1, ("MMEmpty" + std::to_string(k + 1)).c_str(), nullptr);
        mainSpare_[k] = new TActionMenuItem(MMEmpty[k], mayRun);
    }
    Options1->addSeparator();
    FullData1 = Command(Options1, "FullData1", &TTvMainForm::FullData1Click);
    FullData1->setCheckable(true);

    Language1 = menu("Language1");
    English1 = Command(Language1, "English1", &TTvMainForm::English1Click);
    Russian1 = Command(Language1, "Russian1", &TTvMainForm::Russian1Click);
    English1->setCheckable(true);
    Russian1->setCheckable(true);
    English1->setChecked(true);

    Help1 = menu("Help1");
    Contents1 = Command(Help1, "Contents1", &TTvMainForm::Contents1Click, Guard::None);
    About1 = Command(Help1, "About1", &TTvMainForm::About1Click, Guard::None);
    ContextHelp1 = Command(nullptr, "ContextHelp1", &TTvMainForm::ContextHelpClick, Guard::None);
    ContextHelp1->setShortcut(Qt::Key_F1);
    // The action is in no menu, so it has to be added to the window itself for F1 to work.
    addAction(ContextHelp1);
}

void TTvMainForm::BuildPopupMenu() {
    GrWinMenu = new QMenu(this);
    GrWinMenu->setObjectName(QStringLiteral("GrWinMenu"));
    // The popup repeats shortcuts of the main menu for show only: they act through the main menu.
    auto item = [&](const char* name, void (TTvMainForm::*handler)(), QKeySequence key = {}) {
        QAction* a = Command(GrWinMenu, name, handler);
        a->setShortcut(key);
        // With the default window context a key such as F4 would belong to two actions at once,
        // and Qt would then treat it as ambiguous and trigger neither.
        a->setShortcutContext(Qt::WidgetShortcut);
        return a;
    };
    Draw2 = item("Draw2", &TTvMainForm::Draw1Click);
    GrWinMenu->addSeparator();
    Undo2 = item("Undo2", &TTvMainForm::Undo1Click, Qt::ALT | Qt::Key_Backspace);
    Undoscale2 = item("Undoscale2", &TTvMainForm::Undoscale1Click, Qt::CTRL | Qt::Key_Backspace);
    GrWinMenu->addSeparator();
    ForegroundColor1 = item("ForegroundColor1", &TTvMainForm::Foreground1Click, Qt::Key_F6);
    InitialPoint2 = item("InitialPoint2", &TTvMainForm::InitialPoint1Click, Qt::Key_F4);
    Systemparameters2 = item("Systemparameters2", &TTvMainForm::Systemparameters1Click, Qt::Key_F7);
    GrWinMenu->addSeparator();
    CountOptions1 = item("CountOptions1", &TTvMainForm::Count1Click, Qt::Key_F11);
    GraphOptions1 = item("GraphOptions1", &TTvMainForm::Graph1Click, Qt::Key_F9);
    N13 = GrWinMenu->addSeparator();
    N13->setObjectName(QStringLiteral("N13"));
    const auto mayRun = [this] { return !Busy(); };
    popupSeparator_ = new TActionMenuItem(N13, mayRun);
    for (std::size_t k = 0; k < 4; ++k) {
        CMEmpty[k] = Command(GrWinMenu, ("CMEmpty" + std::to_string(k + 1)).c_str(), nullptr);
        // These items are not made through `item`, so the narrow shortcut context has to be set
        // here as well.
        CMEmpty[k]->setShortcutContext(Qt::WidgetShortcut);
        popupSpare_[k] = new TActionMenuItem(CMEmpty[k], mayRun);
    }
}

void TTvMainForm::BuildToolBar() {
    ToolBarPanel = new QToolBar(this);
    ToolBarPanel->setObjectName(QStringLiteral("ToolBarPanel"));
    ToolBarPanel->setMovable(false);
    ToolBarPanel->setFloatable(false);
    ToolBarPanel->setIconSize(QSize(16, 16));
    // With Qt's own toggle hidden and its context menu prevented, the user cannot hide the bar
    // without going through ShowToolbar1 and its check mark.
    ToolBarPanel->toggleViewAction()->setVisible(false);
    ToolBarPanel->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBarPanel);

    OpenSlSBtn = ToolButton("OpenSlSBtn", &TTvMainForm::OpenSlide1Click);
    SaveSlSBtn = ToolButton("SaveSlSBtn", &TTvMainForm::Saveasslide1Click);
    SavePSBtn = ToolButton("SavePSBtn", &TTvMainForm::Savepicture1Click);
    PrintSBtn = ToolButton("PrintSBtn", &TTvMainForm::Print1Click);
    ToolBarPanel->addSeparator();
    InitPntSBtn = ToolButton("InitPntSBtn", &TTvMainForm::InitialPoint1Click);
    SysParSBtn = ToolButton("SysParSBtn", &TTvMainForm::Systemparameters1Click);
    ForeColorSBtn = ToolButton("ForeColorSBtn", &TTvMainForm::Foreground1Click);
    ToolBarPanel->addSeparator();
    ClearSBtn = ToolButton("ClearSBtn", &TTvMainForm::Clear1Click);
    DrawSBtn = ToolButton("DrawSBtn", &TTvMainForm::Draw1Click);
    UndoSBtn = ToolButton("UndoSBtn", &TTvMainForm::Undo1Click);
    ToolBarPanel->addSeparator();
    CountOpSBtn = ToolButton("CountOpSBtn", &TTvMainForm::Count1Click);
    GrOpSBtn = ToolButton("GrOpSBtn", &TTvMainForm::Graph1Click);
    ToolBarPanel->addSeparator();
    ChooseSBtn = ToolButton("ChooseSBtn", &TTvMainForm::Choose1Click);
    // The lock re-check runs before the busy rule, as it does when the System menu opens.
    NewSysSBtn = ToolButton("NewSysSBtn", &TTvMainForm::NewSysSBtnClick, Guard::None);
    EdSysPSBtn = ToolButton("EdSysPSBtn", &TTvMainForm::EdSysPSBtnClick, Guard::None);
}

void TTvMainForm::SetChooseSystemForm(TChooseSystemForm* form) {
    // The pointer is only stored; the destructor does not delete the form. While it is null,
    // Choose1Click just reports that there are no systems.
    chooseForm_ = form;
}

// ---- Start-up ----

void TTvMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    // A window gets a show event each time it is shown again, but start-up must run once. The flag
    // is set before FormShow, so a show event that arrives during its messages does not start it
    // again.
    shown_ = true;
    FormShow();
}

// The language is settled before systems are registered. A failure with the built-in systems ends
// the program, while one with the user systems is just shown and the window stays usable with the
// systems it has.
void TTvMainForm::FormShow() {
    if (QLocale::system().language() == QLocale::Russian) {
        Russian1Click();
    } else {
        LoadEnglishTexts();
        ApplyLanguage();
    }
    DisableCommands();
    ApplyToolbarHints();

    try {
        RegisterBuiltInSystems();
    } catch (const std::exception&) {
        Messages().ShowMessage(SCannotRegisterBuiltIn);
        registrationFailed_ = true;
        // Queued because the window is still inside its show event; the close runs when control is
        // back in the event loop.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    try {
        LoadUserSystems();
    } catch (const std::exception&) {
        Messages().ShowMessage(SCannotRegisterUser);
    }
}

void TTvMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Qt sends this event when the window loses activation too; the second test keeps the gain
    // only.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        PaintBox1->setFocus(Qt::ActiveWindowFocusReason);
        // A copy that started while another held the lock takes it over once that one has ended.
        if (!userSystemsLock_->Held())
            CheckUserSystemsLock();
    }
}

void TTvMainForm::ApplicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive)
        MouseSelectionArmed = true;
}

// ---- Closing ----

void TTvMainForm::Exit1Click() {
    // Goes through closeEvent, so the menu command asks the same question and obeys the same busy
    // rule as the window's close button.
    close();
}

// A close ends in one of three ways: refused while busy, refused by the user's answer, or
// accepted. Stored drawings are asked about only when a system is current.
void TTvMainForm::closeEvent(QCloseEvent* event) {
    // Whatever the answer, a close request closes the help, which would otherwise keep the program
    // running on its own.
    if (Busy()) {
        // The running computation is asked to stop; the user closes again afterwards.
        StopDrawingFlag = true;
        // Set just for a running save; StopDrawingFlag above is set in any busy state. Draw1Click,
        // LoadSlideFile and Saveasslide1Click clear their flag at the start, so an old request
        // does not end a later operation.
        if (FSaving)
            StopSavingFlag = true;
        event->ignore();
        CloseHelpWindows();
        return;
    }
    // Cycling stops before the question, so it stays stopped even if the user then decides not to
    // close.
    StopColorCycling();
    if (CurrentSystem && DrawingSaver && DrawingSaver->Count() > 0) {
        if (!Messages().AskYesNo(SConfirmExit)) {
            event->ignore();
            CloseHelpWindows();
            return;
        }
        if (CurrentSystem->DrawType == DrawTypes::Fractal)
            ColorCycler->SelectOldPalette(PlotCanvas());
        try {
            // Clears every registered system, not just the current one. A failure is shown, but
            // the window still closes.
            for (std::int32_t i = 0; i < SystemList->Count(); ++i)
                SystemList->Objects(i)->ClearData();
        } catch (const std::exception& e) {
            Messages().ShowMessage(e.what());
        }
    }
    event->accept();
    CloseHelpWindows();
}

// ---- The user-systems lock ----

bool TTvMainForm::HoldsUserSystemsLock() const {
    return userSystemsLock_ && userSystemsLock_->Held();
}

bool TTvMainForm::CheckUserSystemsLock() {
    // Callers such as System1Click do not ask first whether the lock is held, so this relies on
    // TryTake answering true for a lock this copy already has.
    const bool held = userSystemsLock_->TryTake();
    SetUserSystemCommands(held);
    return held;
}

// Covers the two menu items only. The matching tool buttons check the lock when they are pressed.
void TTvMainForm::SetUserSystemCommands(bool enabled) {
    New1->setEnabled(enabled);
    Usersystemproperties1->setEnabled(enabled);
}

void TTvMainForm::System1Click() {
    CheckUserSystemsLock();
}

void TTvMainForm::NewSysSBtnClick() {
    // If another copy holds the lock, the press does nothing except disable the two menu commands.
    if (CheckUserSystemsLock())
        New1Click();
}

void TTvMainForm::EdSysPSBtnClick() {
    if (CheckUserSystemsLock())
        Usersystemproperties1Click();
}

// ---- The catalogue's changes ----

void TTvMainForm::SystemRegistered(TSystem*, std::int32_t, std::int32_t, bool) {}

void TTvMainForm::SystemUnregistering(TSystem* system, std::int32_t, std::int32_t, bool) {
    // The object is freed or replaced after this: nothing of the window may keep using it. A system that
    // only changes category stays what it was, drawings, scale history and item checks included.
    if (system != CurrentSystem || (catalogue_ && catalogue_->Moving(system)))
        return;
    // The order matters: ReleaseCurrentSystem works through CurrentSystem and leaves it set, and
    // ShowNoSystem then clears it.
    ReleaseCurrentSystem();
    ShowNoSystem();
}

void TTvMainForm::CatalogueDestroyed() {
    // Unlike ReleaseCurrentSystem this calls nothing on the system, which may already be freed
    // with the list; it resets the window's own items and forgets the pointer.
    if (CurrentSystem) {
        ResetSpareItems();
        CurrentSystem = nullptr;
        DisableCommands();
    }
    // Keeps the destructor from removing its listener from a list that no longer exists.
    catalogue_ = nullptr;
}

void TTvMainForm::ResetSpareItems() {
    for (TActionMenuItem* item : mainSpare_)
        item->Reset();
    for (TActionMenuItem* item : popupSpare_)
        item->Reset();
    mainSeparator_->Reset();
    popupSeparator_->Reset();
}

// Detaches the current system from the window but does not clear CurrentSystem: the caller must
// put another system there or call ShowNoSystem. The system must still be alive, as its data, menu
// items and plot kind are used here.
void TTvMainForm::ReleaseCurrentSystem() {
    TSystem* system = CurrentSystem;
    if (!system)
        return;
    StopColorCycling();
    FScaleSaver->Clear();
    try {
        system->ClearData();
        system->RemoveMenuItems();
    } catch (const std::exception& e) {
        Messages().ShowMessage(e.what());
    }
    // Runs even if the calls above threw. An exception in ClearData skips RemoveMenuItems, and
    // this still resets the places in both menus.
    ResetSpareItems();
    if (system->DrawType == DrawTypes::Fractal)
        PaletteOff();
}

void TTvMainForm::ShowNoSystem() {
    // Cleared first, so that whatever runs during the following steps already finds no system.
    CurrentSystem = nullptr;
    DisableCommands();
    setWindowTitle(QStringLiteral("Tavrel"));
    SetApplicationTitle("Tavrel");
    ImageCanvas& back = PaintBox1->BackBuffer();
    back.SetBrushColor(PaintBox1->Color());
    back.FillRect({0, 0, back.Width(), back.Height()});
    // The size is normally unchanged here; the call serves to fill the picture with the
    // background. Otherwise the next paint would copy the old drawing over the buffer just filled.
    ResizePicture();
    InitialPointLabel->clear();
    CurrentPointLabel->clear();
    PaintBox1->unsetCursor();
    PaintBox1->update();
}

} // namespace tv
