// The user-interface texts in English and Russian: one global text variable per text, read by name
// wherever a text is shown, and the two loaders that fill the whole set from the string table in one
// language or the other. Each text has a Russian string-table id R (1000..4430) and the English id
// R + 10000; the comment beside each variable gives the English id. Texts with placeholders (%s, %d,
// %g, %.0n) are filled with tv::Format at the place of use, never with printf.
//
// Also here: the menu captions that systems add to the main and popup menus (read straight from the
// string table, English at an even id from 30000, Russian at that id + 10), the names of the
// program's own files and the line width of axes in EPS files.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tv {

// Status line
extern std::string SRefreshing; // 11000
extern std::string SDrawing;    // 11010
extern std::string SLoading;    // 11020
extern std::string SSaving;     // 11030
extern std::string SPrinting;   // 11070

// Captions of the colour dialog
extern std::string SForegroundColor; // 11040
extern std::string SBackgroundColor; // 11050
extern std::string SAxesColor;       // 11060

// Main menu
extern std::string SMenuFile;                 // 12000
extern std::string SMenuOpenSlide;            // 12010
extern std::string SMenuSaveAsSlide;          // 12020
extern std::string SMenuSavePicture;          // 12030
extern std::string SMenuLoadPalette;          // 12035
extern std::string SMenuPrint;                // 12040
extern std::string SMenuExit;                 // 12050
extern std::string SMenuEdit;                 // 12060
extern std::string SMenuUndoDraw;             // 12070
extern std::string SMenuUndoScale;            // 12075
extern std::string SMenuInitialPoint;         // 12080
extern std::string SMenuInitialConditions;    // 12085
extern std::string SMenuSystemParameters;     // 12090
extern std::string SMenuColor;                // 12100
extern std::string SMenuForeground;           // 12110
extern std::string SMenuForegroundColor;      // 12115
extern std::string SMenuBackground;           // 12120
extern std::string SMenuAxes;                 // 12130
extern std::string SMenuBoxedAxes;            // 12135
extern std::string SMenuRefresh;              // 12140
extern std::string SMenuClear;                // 12150
extern std::string SMenuView;                 // 12152
extern std::string SMenuToolbar;              // 12154
extern std::string SMenuColorCycling;         // 12156
extern std::string SMenuSystem;               // 12160
extern std::string SMenuSelect;               // 12170
extern std::string SMenuNewUserSystem;        // 12180
extern std::string SMenuUserSystemProperties; // 12185
extern std::string SMenuDraw;                 // 12190
extern std::string SMenuOptions;              // 12200
extern std::string SMenuComputation;          // 12210
extern std::string SMenuPlot;                 // 12220
extern std::string SMenuPointCoordinates;     // 12230
extern std::string SMenuLanguage;             // 12240
extern std::string SMenuEnglish;              // 12250
extern std::string SMenuRussian;              // 12260
extern std::string SMenuHelp;                 // 12270
extern std::string SMenuContents;             // 12280
extern std::string SMenuAbout;                // 12290
extern std::string SMenuSaveFullData;         // 12300
extern std::string SMenuRefreshAxes;          // 12310

// File dialogs
extern std::string SSaveAsSlide;   // 13000
extern std::string SOpenSlide;     // 13010
extern std::string SSlideFilter;   // 13020
extern std::string SLoadPalette;   // 13022
extern std::string SPaletteFilter; // 13024
extern std::string SSavePicture;   // 13042
extern std::string SPictureFilter; // 13044

// Buttons common to the dialogs
extern std::string SCancel; // 13030
extern std::string SClose;  // 13035
extern std::string SHelp;   // 13040

// Computation options dialog
extern std::string SComputationOptions;    // 13050
extern std::string SIntegrationMethod;     // 13060
extern std::string SPeriodicBoundary;      // 13065
extern std::string SComputationParameters; // 13070
extern std::string SValues;                // 13080
extern std::string SNumberOfDots;          // 13090
extern std::string SInitialTimeStep;       // 13100
extern std::string STimeInterval;          // 13110
extern std::string SMaxIntegrationError;   // 13120
extern std::string SEnergy;                // 13130
extern std::string SPartitionSubintervals; // 13132
extern std::string SIntervalIterations;    // 13134
extern std::string SSubharmonicOrder;      // 13136
extern std::string SNumberOfSteps;         // 13137
extern std::string SAreaIntegral;          // 13138
extern std::string SCircleRadius;          // 13139
extern std::string SMeshNodes;             // 13122
extern std::string SSpatialAreaWidth;      // 13123
extern std::string SDrawEveryMthStep;      // 13124
extern std::string SCoverageElementSize;   // 13125
extern std::string SInitCondError;         // 13126
extern std::string SNumOfInitCond;         // 13127
extern std::string SErrorDecrFactor;       // 13128
extern std::string SNumOfDecreases;        // 13129

// Parameter, initial-point and plot-options dialogs
extern std::string SSystemParameters;   // 13140
extern std::string SPlotOptions;        // 13150
extern std::string SAxis;               // 13160
extern std::string SMark;               // 13162
extern std::string SInitialPoint;       // 13170
extern std::string SInitialConditions;  // 13171
extern std::string SSingleNode;         // 13172
extern std::string SConstantValues;     // 13174
extern std::string SRandomDistribution; // 13176
extern std::string SLoadFromBitmap;     // 13178
extern std::string SBrowse;             // 13179
extern std::string SPlotType;           // 13190
extern std::string S3DGraphics;         // 13200
extern std::string SFixedIndexes;       // 13202
extern std::string SVariable;           // 13204
extern std::string SMinColor;           // 13206
extern std::string SMaxColor;           // 13208
extern std::string SNumOfColors;        // 13192
extern std::string SStoreAllSteps;      // 13194
extern std::string SSetup;              // 13196
extern std::string SHistory;            // 13400

// About window, catalogue, user-system editor and chooser
extern std::string SAboutTavrel;           // 13180
extern std::string SSelectSystem;          // 13210
extern std::string SCategory;              // 13220
extern std::string SSystems;               // 13230
extern std::string SShowSlide;             // 13240
extern std::string SNewUserSystem;         // 13250
extern std::string SEditUserSystem;        // 13260
extern std::string SSelectUserSystem;      // 13265
extern std::string SGeneral;               // 13270
extern std::string SText;                  // 13280
extern std::string SSystemName;            // 13290
extern std::string SSystemType;            // 13300
extern std::string SSystemDimension;       // 13310
extern std::string SDefaultPlotType;       // 13320
extern std::string SPerturbationFrequency; // 13330
extern std::string SDefinitionType;        // 13340
extern std::string SNumericalValue;        // 13350
extern std::string SViaParameter;          // 13360
extern std::string SFrequencyEquals;       // 13370
extern std::string SCompileText;           // 13380
extern std::string SEdit;                  // 13385
extern std::string SDelete;                // 13390

// Log window
extern std::string STavrelLog; // 13410
extern std::string SClear;     // 13420

// Messages
extern std::string SUnknownSystemName;     // 14000
extern std::string SUnsavedDrawingLost;    // 14010
extern std::string SInvalidSlideFile;      // 14020
extern std::string SConfirmExit;           // 14030
extern std::string SConfirmClear;          // 14040
extern std::string SNoSystems;             // 14050
extern std::string SPrecisionError;        // 14060
extern std::string SCannotShowMethod;      // 14070
extern std::string SCannotShowCountParams; // 14080
extern std::string SCannotSavePicture;     // 14090
extern std::string SCannotSaveSlide;       // 14095
extern std::string SPrintError;            // 14100
extern std::string SDrawingCanceled;       // 14110
extern std::string SEnergyDeviation;       // 14120
extern std::string SNotEnoughMemory;       // 14130
extern std::string SNonUniqueName;         // 14140
extern std::string SCannotRegisterBuiltIn; // 14150
extern std::string SCannotRegisterUser;    // 14160
extern std::string SCannotWriteConfig;     // 14170
extern std::string SCannotReadConfig;      // 14180
extern std::string SUnknownSystemType;     // 14190
extern std::string SInvalidSystemNotation; // 14200
extern std::string SSlideNotFound;         // 14210
extern std::string STooManyPoints;         // 14220
extern std::string SSavingCanceled;        // 14230
extern std::string SCannotReadPalette;     // 14240
extern std::string SAddSystemQuestion;     // 14250
extern std::string SCouldNotCompile;       // 14260
extern std::string SBoundaryNotPeriodic;   // 14270
extern std::string SInvalidDerivative;     // 14280
extern std::string SIllegalAxes;           // 14290
extern std::string SNoTimeAxis;            // 14300
extern std::string STimeAxisSecond;        // 14310
extern std::string SAxisThird;             // 14320
extern std::string SMemoryWarning;         // 14330
extern std::string STooManyNodes;          // 14340
extern std::string SNotImplemented;        // 14350
extern std::string SRedrawFilledRegions;   // 14360

// Log lines of long analyses
extern std::string SBasinBoundaryStart; // 14370
extern std::string SStopped;            // 14380
extern std::string SBasinBoundaryEnd;   // 14390
extern std::string SUncertaintyStart;   // 14400
extern std::string SUncertaintyEnd;     // 14410
extern std::string SFractalDimStart;    // 14420
extern std::string SFractalDimEnd;      // 14430

// ---- The table as a whole ----

// One text variable with its Russian id (the English id is russianId + 10000).
struct UiText {
    int russianId;
    std::string* text;
};

// Every text variable of the table, in the order of the declarations above.
std::span<const UiText> UiTextTable();

// The variable of a text named by either of its ids (Russian or English); an empty text for an id
// that names no text of the table.
const std::string& TextById(int id);

// Where a loader finds the text of a string-table id; nothing when the table lacks the entry.
using StringLookup = std::function<std::optional<std::string_view>(int id)>;

// Fills every variable from `lookup` at its Russian id (russian) or its English id; a missing entry
// loads as an empty text.
void LoadTexts(const StringLookup& lookup, bool russian);

// Fill every variable from the program's string table in Russian or in English.
void LoadRussianTexts();
void LoadEnglishTexts();

// True after LoadRussianTexts, until the next LoadEnglishTexts; false before any load.
bool CurrentLanguageIsRussian();

// Puts back the texts the variables hold at start, before a language is loaded. They are the English
// texts except for a few older wordings, which the main window replaces before they can be seen.
void LoadEnglishDefaults();

// ---- Menu captions of systems ----

inline constexpr int ReverseTimeCaptionId = 30000;         // "&Reverse Time"
inline constexpr int SeparatricesCaptionId = 30020;        // "Draw &Separatrices"
inline constexpr int InitByMouseCaptionId = 30040;         // "Set Initial Conditions by Mouse Only"
inline constexpr int BasinsCaptionId = 30060;              // "Draw &Basins of Attraction"
inline constexpr int FractalDimensionCaptionId = 30080;    // "Estimate Fractal Dimension"
inline constexpr int UncertaintyExponentCaptionId = 30100; // "Compute Uncertainity Exponent"

// The caption of a system's menu item in the language asked for. `englishId` is one of the ids
// above; its Russian id (englishId + 10) is accepted as well. An unknown id gives an empty caption.
std::string MenuCaption(int englishId, bool russian);

// ---- The program's own files and one drawing constant ----

// The palette loaded at start; the main window makes it a full path in the program directory
// before the palette is created.
extern std::string DefaultPaletteFileName; // "default.plt"
// The user-systems file, made absolute the same way.
extern std::string UserSystemsFileName; // "TvSys.TVS"
// The help of each language, in the program directory.
extern std::string EnglishHelpFileName; // "Tavrel_E.chm"
extern std::string RussianHelpFileName; // "Tavrel_R.chm"

// PostScript line width of the axes in EPS files.
inline constexpr float EPSLineWidth = 0.4f;

} // namespace tv
