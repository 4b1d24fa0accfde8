// The main window: menus, tool bar, plot, point panel and status bar; it drives the current system
// through the operations of TSystem.
//
// Two canvases: every drawing operation of a system gets the plot control's canvas (PlotCanvas(), which
// paints the control's back buffer and asks for a repaint) and the off-screen picture (FBitmap), always
// in this order. Both hold the same picture; a repaint of the control copies the picture only when the
// back buffer fell behind, and after a change of scale, size or colours the stored drawings are redrawn
// at the next event pass (PaintBox1Paint).
//
// Busy rule: while a drawing, a slide load, a redraw or a slide save runs, computations process pending
// events, so commands arrive in the middle of them; every command then returns at once, except Exit and
// closing (they ask the computation to stop), the lock re-check of the System menu, Help and About.
//
// The window follows the catalogue: when the current system is unregistered (deleted or replaced), it
// leaves the window first (data, menu items, caption). A system must not be unregistered while the window
// is busy, since one of its operations may be running.
//
// The handlers of the file, colour, language and help commands and of the user-system commands live in
// their own files (MainFileCommands.cpp, MainColours.cpp, MainLanguage.cpp, MainUserSystems.cpp).
#pragma once

#include "core/MenuItem.h"
#include "core/SysList.h"
#include "platform/Canvas.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QFrame;
class QKeyEvent;
class QMouseEvent;

namespace tv {

class ImageCanvas;
class TActionMenuItem;
class TChooseSystemForm;
class TQGauge;
class TRixPaintBox;
class TScaleSaver;
class TSystem;
class TUserSystemsLock;

// The folder of the program file, where its read-only data lies (default palette, help).
extern std::string ProgramDir;

// The pointer must travel at least this many pixels right and down from the press before a zoom
// rectangle exists.
constexpr std::int16_t DragThreshold = 10;

// The user-systems file's own name, which start-up places in the user's data folder.
constexpr const char* UserSystemsBaseName = "TvSys.TVS";

class TTvMainForm final : public QMainWindow, public TCatalogueListener {
    Q_OBJECT
public:
    // Creates the shared objects (catalogue, drawing store, integrators, palette, graph settings, the
    // off-screen picture) and takes the user-systems lock when no other running copy holds it.
    explicit TTvMainForm(QWidget* parent = nullptr);
    // Releases the lock, frees every registered system and the shared objects.
    ~TTvMainForm() override;

    // ---- Hooks for the rest of the program ----

    // The choose-system dialog that Select shows (created after the main window).
    void SetChooseSystemForm(TChooseSystemForm* form);
    // A drawing, slide load, redraw or slide save runs: commands are refused.
    bool Busy() const { return FDrawing || FRepainting || FSaving; }
    bool Drawing() const { return FDrawing; }
    bool Repainting() const { return FRepainting; }
    bool Saving() const { return FSaving; }
    // Whether this copy may change the user-defined systems.
    bool HoldsUserSystemsLock() const;
    // The canvases every drawing operation gets, in this order.
    Canvas* PlotCanvas();
    Canvas* PictureCanvas();
    ImageCanvas& Picture() { return *FBitmap; }
    TRixPaintBox* PlotControl() const { return PaintBox1; }
    TScaleSaver& ScaleSaver() { return *FScaleSaver; }
    // The stored drawings must be redrawn: at the next event pass, PaintBox1Paint redraws them.
    void ScaleChanged();
    bool ScaleChangePending() const { return FScaleChanged; }
    // The status bar's panels: 0 operation, 1 picture size, 2 slide file.
    std::string StatusText(int panel) const;
    // Makes `system` (registered) current as Select does after the dialog; for the slide commands and tests.
    void SelectSystem(TSystem* system);
    // Russian texts are shown.
    bool RussianInterface() const;
    // Built-in registration failed at start: the window closes right after showing.
    bool RegistrationFailed() const { return registrationFailed_; }

    // ---- Commands (menu items, tool buttons, popup, keys) ----
    void OpenSlide1Click();
    void Saveasslide1Click();
    void Savepicture1Click();
    void LoadPalette1Click();
    void Print1Click();
    void Exit1Click();
    void Undo1Click();
    void Undoscale1Click();
    void InitialPoint1Click();
    void Systemparameters1Click();
    void Foreground1Click();
    void Background1Click();
    void Axes1Click();
    void Refresh1Click();
    void RefreshAxes1Click();
    void Clear1Click();
    void ShowToolbar1Click();
    void Showpoint1Click();
    void ColorCycling1Click();
    void Boxedaxes1Click();
    void System1Click();
    void Choose1Click();
    void New1Click();
    void Usersystemproperties1Click();
    void NewSysSBtnClick();
    void EdSysPSBtnClick();
    void Draw1Click();
    void Count1Click();
    void Graph1Click();
    void FullData1Click();
    void English1Click();
    void Russian1Click();
    void Contents1Click();
    void About1Click();
    // F1 in the main window: help on the plot when it has the focus, else the contents.
    void ContextHelpClick();
    // Start-up: reads the user-defined systems into the catalogue.
    void LoadUserSystems();
    // The user-system editor saved `system`. When it is the current system and its dimension or draw type
    // changed, it is shown anew without drawings: they were computed for its old layout. A new category
    // alone changes nothing on screen.
    void UserSystemEdited(TSystem& system, bool wasCurrent, bool reshow);

    // ---- Drawing control ----
    void SetDrawingBusy(bool value);
    void SetStatusText(const std::string& text);
    void SetFileStatusText(const std::string& text);
    void ShowStateText();
    void ShowPointText(std::int32_t x, std::int32_t y);
    // The point panel's width at least.
    static constexpr int PointPanelWidth = 71;
    void DisableCommands();
    void EnableCommands();
    void UpdateCommandsForDrawType(std::uint8_t drawType);
    void ResizePicture();
    // The paint handler: redraws the stored drawings after a change of scale, else shows the picture.
    void PaintBox1Paint();

    // ---- Language ----
    void ApplyLanguage();
    void ApplyToolbarHints();

    // ---- Plot interaction ----
    void PaintBox1MouseDown(QMouseEvent& event);
    void PaintBox1MouseMove(QMouseEvent& event);
    void PaintBox1MouseUp(QMouseEvent& event);
    void PaintBox1KeyDown(QKeyEvent& event);
    void DrawRubberBand(const TRect& r, bool onBitmap);

    // ---- Catalogue ----
    void SystemRegistered(TSystem* system, std::int32_t category, std::int32_t position,
                          bool newCategory) override;
    void SystemUnregistering(TSystem* system, std::int32_t category, std::int32_t position,
                             bool lastOfCategory) override;
    void CatalogueDestroyed() override;

    // ---- Controls and menu items, named as the commands they carry ----
    QToolBar* ToolBarPanel;
    QWidget* PointPanel;
    QLabel* InitialPointLabel;
    QWidget* GaugePanel;
    QWidget* Gauge1Panel;
    QWidget* Gauge2Panel;
    QWidget* Gauge3Panel;
    TQGauge* Gauge1;
    TQGauge* Gauge2;
    TQGauge* Gauge3;
    QLabel* CurrentPointLabel;
    std::array<QLabel*, 3> StatusPanels{};
    QFrame* PaintBoxPanel;
    TRixPaintBox* PaintBox1;
    QMenu* GrWinMenu;
    QTimer* ColorCyclingTimer;

    QMenu *File1, *Edit1, *Color1, *View1, *System1, *Options1, *Language1, *Help1;
    QAction *OpenSlide1, *Saveasslide1, *Savepicture1, *LoadPalette1, *Print1, *Exit1;
    QAction *Undo1, *Undoscale1, *InitialPoint1, *Systemparameters1, *Foreground1, *Background1, *Axes1,
        *Refresh1, *RefreshAxes1, *Clear1;
    QAction *ShowToolbar1, *Showpoint1, *Colorcycling1, *Boxedaxes1;
    QAction *Choose1, *New1, *Usersystemproperties1, *Draw1;
    QAction *Count1, *Graph1, *N12, *FullData1;
    QAction *English1, *Russian1, *Contents1, *About1;
    QAction* ContextHelp1; // F1, in no menu
    std::array<QAction*, 4> MMEmpty{};
    // The popup menu of the plot.
    QAction *Draw2, *Undo2, *Undoscale2, *ForegroundColor1, *InitialPoint2, *Systemparameters2,
        *CountOptions1, *GraphOptions1, *N13;
    std::array<QAction*, 4> CMEmpty{};
    // The tool buttons, left to right.
    QAction *OpenSlSBtn, *SaveSlSBtn, *SavePSBtn, *PrintSBtn, *InitPntSBtn, *SysParSBtn, *ForeColorSBtn,
        *ClearSBtn, *DrawSBtn, *UndoSBtn, *CountOpSBtn, *GrOpSBtn, *ChooseSBtn, *NewSysSBtn, *EdSysPSBtn;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Guard { Busy, None };
    QAction* Command(QMenu* menu, const char* name, void (TTvMainForm::*handler)(),
                     Guard guard = Guard::Busy);
    QAction* ToolButton(const char* name, void (TTvMainForm::*handler)(), Guard guard = Guard::Busy);
    void BuildMenus();
    void BuildPopupMenu();
    void BuildToolBar();
    void BuildPanels();
    void FormShow();
    void FormResize();
    void PlotPaintEvent();
    void PlotContextMenu(const QPoint& pos);
    void ApplicationStateChanged(Qt::ApplicationState state);
    // Lock re-check; true when this copy may change user-defined systems.
    bool CheckUserSystemsLock();
    void SetUserSystemCommands(bool enabled);
    // Shows FBitmap again at the next repaint of the control.
    void InvalidatePicture();
    void MovePointerToLastPoint(TSystem& system);
    void SetPlotCursor();
    void SetEditCommandsEnabled(bool enabled);
    void UpdateFullData(TSystem& system);
    // Back to the state of unused spare items, whatever the system left behind.
    void ResetSpareItems();
    // The system leaves the window: its data, menu items and palette go.
    void ReleaseCurrentSystem();
    // No system is current any more.
    void ShowNoSystem();
    // Palette steps of escape-time pictures.
    void PaletteOn();
    void PaletteOff();
    void StopColorCycling();
    void ColorCyclingTimerTimer();
    // The last computed point of a Ctrl+click or Ctrl+Enter drawing runs backwards in time.
    void DrawBackwards();
    void CancelRubberBand();
    void SaveScale(TSystem& system);
    std::string PictureSizeText() const;
    // Offers to add the user-defined system a slide describes; true when it is registered now.
    bool ImportSlideSystem(const std::string& fileName);
    // Opens the slide's system and replays its drawings (the Open slide command after its dialog).
    void LoadSlideFile(const std::string& fileName);
    // The system shows the plot kind: caption, commands and its own menu items (taken back first when
    // `reinstall`).
    void ShowDrawType(TSystem& system, std::uint8_t drawType, bool reinstall);
    // The picture as a 24-bit bitmap file; raises when it cannot be written.
    void SaveBitmap(const std::string& fileName);
    // Closes the help window when the program's own help is installed.
    void CloseHelpWindows();
    // The point panel is wide enough for the longest text its labels showed for the current system.
    void FitPointPanel();

    // Fields in the order of the window's state.
    bool FDrawing = false;
    bool FRepainting = false;
    bool FSaving = false;
    bool FScaleChanged = false;
    bool FSelecting = false;
    bool FRubberBand = false;
    bool FRestartSelection = false;
    bool FSelectionCancelled = false;
    std::int32_t FStartX = 0, FStartY = 0, FEndX = 0, FEndY = 0;
    std::unique_ptr<ImageCanvas> FBitmap;
    std::array<TMenuItem*, 4> FMainSpareItems{};
    std::array<TMenuItem*, 4> FPopupSpareItems{};
    std::unique_ptr<TScaleSaver> FScaleSaver;

    std::unique_ptr<TUserSystemsLock> userSystemsLock_;
    std::array<TActionMenuItem*, 4> mainSpare_{};
    std::array<TActionMenuItem*, 4> popupSpare_{};
    TActionMenuItem* mainSeparator_ = nullptr;
    TActionMenuItem* popupSeparator_ = nullptr;
    QPointer<TChooseSystemForm> chooseForm_;
    TSystemList* catalogue_ = nullptr;
    QCursor* targetCursor_ = nullptr;
    bool commandsEnabled_ = false;
    bool paintAttached_ = false; // the redraw handler runs (not during its own run, not without a system)
    bool popupAttached_ = false; // the plot's popup menu opens
    bool redrawPosted_ = false;  // a redraw is waiting for the next event pass
    bool pictureNewer_ = false;  // FBitmap holds what the control's back buffer does not show yet
    bool shown_ = false;
    bool registrationFailed_ = false;
    const TSystem* pointPanelSystem_ = nullptr; // whose texts the point panel's width holds
    // Where each file dialog opens: the program folder at first, afterwards where the last one ended.
    std::string openSlideDir_, saveSlideDir_, pictureDir_, paletteDir_;
};

// The module-level switch of mouse selection on the plot: cleared when the pointer moves over the plot while
// the program is not active, set again when it is activated.
extern bool MouseSelectionArmed;

// A tool button's hint from a menu caption: every '&' left out, "&&" kept as one '&'.
std::string HintFromCaption(std::string_view caption);
// `fileName` when it ends in '.' + ext exactly (letter case counts), else fileName + '.' + ext.
std::string ForceExtension(const std::string& fileName, const std::string& ext);

} // namespace tv
