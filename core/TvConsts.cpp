/*
 * Holds the interface texts as global strings and refills them all when the language changes. A
 * table ties each string to its Russian id; the English id is 10000 higher, so one row serves both
 * languages. LoadTexts walks the table, asks a lookup for each id, overwrites the strings and then
 * records the language. During static initialization the English texts are loaded and some are
 * replaced by start-up wordings, which last until the next load. Menu captions take another path:
 * they are read from the string resources on each request and are not kept.
 */
#include "core/TvConsts.h"

#include "core/StringTable.h"

namespace tv {

// These strings must stay defined above kDefaultsLoaded, because initializers within one source
// file run in order of definition and that one writes to them. Code that runs during static
// initialization of another source file may come earlier and cannot count on the texts being
// filled.
std::string SRefreshing;
std::string SDrawing;
std::string SLoading;
std::string SSaving;
std::string SPrinting;
std::string SForegroundColor;
std::string SBackgroundColor;
std::string SAxesColor;
// The menu texts have Russian ids from 2000 to 2310. A new string needs its definition here and a
// row in kTable; without the row no load would ever fill it.
std::string SMenuFile;
std::string SMenuOpenSlide;
std::string SMenuSaveAsSlide;
std::string SMenuSavePicture;
std::string SMenuLoadPalette;
std::string SMenuPrint;
std::string SMenuExit;
std::string SMenuEdit;
std::string SMenuUndoDraw;
std::string SMenuUndoScale;
std::string SMenuInitialPoint;
std::string SMenuInitialConditions;
std::string SMenuSystemParameters;
std::string SMenuColor;
std::string SMenuForeground;
std::string SMenuForegroundColor;
std::string SMenuBackground;
std::string SMenuAxes;
std::string SMenuBoxedAxes;
std::string SMenuRefresh;
std::string SMenuClear;
std::string SMenuView;
std::string SMenuToolbar;
std::string SMenuColorCycling;
std::string SMenuSystem;
std::string SMenuSelect;
std::string SMenuNewUserSystem;
std::string SMenuUserSystemProperties;
std::string SMenuDraw;
std::string SMenuOptions;
std::string SMenuComputation;
std::string SMenuPlot;
std::string SMenuPointCoordinates;
std::string SMenuLanguage;
std::string SMenuEnglish;
std::string SMenuRussian;
std::string SMenuHelp;
std::string SMenuContents;
std::string SMenuAbout;
std::string SMenuSaveFullData;
std::string SMenuRefreshAxes;
// Captions and labels of the dialogs, with Russian ids from 3000 to 3420.
std::string SSaveAsSlide;
std::string SOpenSlide;
std::string SSlideFilter;
std::string SLoadPalette;
std::string SPaletteFilter;
std::string SSavePicture;
std::string SPictureFilter;
std::string SCancel;
std::string SClose;
std::string SHelp;
std::string SComputationOptions;
std::string SIntegrationMethod;
std::string SPeriodicBoundary;
std::string SComputationParameters;
std::string SValues;
std::string SNumberOfDots;
std::string SInitialTimeStep;
std::string STimeInterval;
std::string SMaxIntegrationError;
std::string SEnergy;
std::string SPartitionSubintervals;
std::string SIntervalIterations;
std::string SSubharmonicOrder;
std::string SNumberOfSteps;
std::string SAreaIntegral;
std::string SCircleRadius;
std::string SMeshNodes;
std::string SSpatialAreaWidth;
std::string SDrawEveryMthStep;
std::string SCoverageElementSize;
std::string SInitCondError;
std::string SNumOfInitCond;
std::string SErrorDecrFactor;
std::string SNumOfDecreases;
std::string SSystemParameters;
std::string SPlotOptions;
std::string SAxis;
std::string SMark;
std::string SInitialPoint;
std::string SInitialConditions;
std::string SSingleNode;
std::string SConstantValues;
std::string SRandomDistribution;
std::string SLoadFromBitmap;
std::string SBrowse;
std::string SPlotType;
std::string S3DGraphics;
std::string SFixedIndexes;
std::string SVariable;
std::string SMinColor;
std::string SMaxColor;
std::string SNumOfColors;
std::string SStoreAllSteps;
std::string SSetup;
std::string SHistory;
std::string SAboutTavrel;
std::string SSelectSystem;
std::string SCategory;
std::string SSystems;
std::string SShowSlide;
std::string SNewUserSystem;
std::string SEditUserSystem;
std::string SSelectUserSystem;
std::string SGeneral;
std::string SText;
std::string SSystemName;
std::string SSystemType;
std::string SSystemDimension;
std::string SDefaultPlotType;
std::string SPerturbationFrequency;
std::string SDefinitionType;
std::string SNumericalValue;
std::string SViaParameter;
std::string SFrequencyEquals;
std::string SCompileText;
std::string SEdit;
std::string SDelete;
std::string STavrelLog;
std::string SClear;
// Messages and questions, with Russian ids from 4000 upwards. Some hold format places, so the
// arguments a caller passes must match the loaded text in number, type and order.
std::string SUnknownSystemName;
std::string SUnsavedDrawingLost;
std::string SInvalidSlideFile;
std::string SConfirmExit;
std::string SConfirmClear;
std::string SNoSystems;
std::string SPrecisionError;
std::string SCannotShowMethod;
std::string SCannotShowCountParams;
std::string SCannotSavePicture;
std::string SCannotSaveSlide;
std::string SPrintError;
std::string SDrawingCanceled;
std::string SEnergyDeviation;
std::string SNotEnoughMemory;
std::string SNonUniqueName;
std::string SCannotRegisterBuiltIn;
std::string SCannotRegisterUser;
std::string SCannotWriteConfig;
std::string SCannotReadConfig;
std::string SUnknownSystemType;
std::string SInvalidSystemNotation;
std::string SSlideNotFound;
std::string STooManyPoints;
std::string SSavingCanceled;
std::string SCannotReadPalette;
// The start-up wording has two %s places: the system name comes first, then the category.
std::string SAddSystemQuestion;
std::string SCouldNotCompile;
std::string SBoundaryNotPeriodic;
std::string SInvalidDerivative;
std::string SIllegalAxes;
std::string SNoTimeAxis;
std::string STimeAxisSecond;
std::string SAxisThird;
std::string SMemoryWarning;
// The start-up wording has two %d places: the interval number comes first, then the largest node
// count.
std::string STooManyNodes;
std::string SNotImplemented;
std::string SRedrawFilledRegions;
std::string SBasinBoundaryStart;
std::string SStopped;
std::string SBasinBoundaryEnd;
std::string SUncertaintyStart;
std::string SUncertaintyEnd;
std::string SFractalDimStart;
std::string SFractalDimEnd;

// The file names have no row in kTable, so changing the language leaves them as they are.
std::string DefaultPaletteFileName = "default.plt";
std::string UserSystemsFileName = "TvSys.TVS";
std::string EnglishHelpFileName = "Tavrel_E.chm";
std::string RussianHelpFileName = "Tavrel_R.chm";

namespace {

// The rows follow the order of the definitions above, not the order of the ids: 1070 stands before
// 1040, and 3042 before 3030. A search must therefore not assume sorted ids. Each id may appear
// once only, since FindText stops at the first match. The array holds addresses of globals and is
// constant, so it is ready when the start-up load walks it.
const UiText kTable[] = {
    {1000, &SRefreshing},
    {1010, &SDrawing},
    {1020, &SLoading},
    {1030, &SSaving},
    {1070, &SPrinting},
    {1040, &SForegroundColor},
    {1050, &SBackgroundColor},
    {1060, &SAxesColor},
    {2000, &SMenuFile},
    {2010, &SMenuOpenSlide},
    {2020, &SMenuSaveAsSlide},
    {2030, &SMenuSavePicture},
    {2035, &SMenuLoadPalette},
    {2040, &SMenuPrint},
    {2050, &SMenuExit},
    {2060, &SMenuEdit},
    {2070, &SMenuUndoDraw},
    {2075, &SMenuUndoScale},
    {2080, &SMenuInitialPoint},
    {2085, &SMenuInitialConditions},
    {2090, &SMenuSystemParameters},
    {2100, &SMenuColor},
    {2110, &SMenuForeground},
    {2115, &SMenuForegroundColor},
    {2120, &SMenuBackground},
    {2130, &SMenuAxes},
    {2135, &SMenuBoxedAxes},
    {2140, &SMenuRefresh},
    {2150, &SMenuClear},
    {2152, &SMenuView},
    {2154, &SMenuToolbar},
    {2156, &SMenuColorCycling},
    {2160, &SMenuSystem},
    {2170, &SMenuSelect},
    {2180, &SMenuNewUserSystem},
    {2185, &SMenuUserSystemProperties},
    {2190, &SMenuDraw},
    {2200, &SMenuOptions},
    {2210, &SMenuComputation},
    {2220, &SMenuPlot},
    {2230, &SMenuPointCoordinates},
    {2240, &SMenuLanguage},
    {2250, &SMenuEnglish},
    {2260, &SMenuRussian},
    {2270, &SMenuHelp},
    {2280, &SMenuContents},
    {2290, &SMenuAbout},
    {2300, &SMenuSaveFullData},
    {2310, &SMenuRefreshAxes},
    {3000, &SSaveAsSlide},
    {3010, &SOpenSlide},
    {3020, &SSlideFilter},
    {3022, &SLoadPalette},
    {3024, &SPaletteFilter},
    {3042, &SSavePicture},
    {3044, &SPictureFilter},
    {3030, &SCancel},
    {3035, &SClose},
    {3040, &SHelp},
    {3050, &SComputationOptions},
    {3060, &SIntegrationMethod},
    {3065, &SPeriodicBoundary},
    {3070, &SComputationParameters},
    {3080, &SValues},
    {3090, &SNumberOfDots},
    {3100, &SInitialTimeStep},
    {3110, &STimeInterval},
    {3120, &SMaxIntegrationError},
    {3130, &SEnergy},
    {3132, &SPartitionSubintervals},
    {3134, &SIntervalIterations},
    {3136, &SSubharmonicOrder},
    {3137, &SNumberOfSteps},
    {3138, &SAreaIntegral},
    {3139, &SCircleRadius},
    {3122, &SMeshNodes},
    {3123, &SSpatialAreaWidth},
    {3124, &SDrawEveryMthStep},
    {3125, &SCoverageElementSize},
    {3126, &SInitCondError},
    {3127, &SNumOfInitCond},
    {3128, &SErrorDecrFactor},
    {3129, &SNumOfDecreases},
    {3140, &SSystemParameters},
    {3150, &SPlotOptions},
    {3160, &SAxis},
    {3162, &SMark},
    {3170, &SInitialPoint},
    {3171, &SInitialConditions},
    {3172, &SSingleNode},
    {3174, &SConstantValues},
    {3176, &SRandomDistribution},
    {3178, &SLoadFromBitmap},
    {3179, &SBrowse},
    {3190, &SPlotType},
    {3200, &S3DGraphics},
    {3202, &SFixedIndexes},
    {3204, &SVariable},
    {3206, &SMinColor},
    {3208, &SMaxColor},
    {3192, &SNumOfColors},
    {3194, &SStoreAllSteps},
    {3196, &SSetup},
    {3400, &SHistory},
    {3180, &SAboutTavrel},
    {3210, &SSelectSystem},
    {3220, &SCategory},
    {3230, &SSystems},
    {3240, &SShowSlide},
    {3250, &SNewUserSystem},
    {3260, &SEditUserSystem},
    {3265, &SSelectUserSystem},
    {3270, &SGeneral},
    {3280, &SText},
    {3290, &SSystemName},
    {3300, &SSystemType},
    {3310, &SSystemDimension},
    {3320, &SDefaultPlotType},
    {3330, &SPerturbationFrequency},
    {3340, &SDefinitionType},
    {3350, &SNumericalValue},
    {3360, &SViaParameter},
    {3370, &SFrequencyEquals},
    {3380, &SCompileText},
    {3385, &SEdit},
    {3390, &SDelete},
    {3410, &STavrelLog},
    {3420, &SClear},
    {4000, &SUnknownSystemName},
    {4010, &SUnsavedDrawingLost},
    {4020, &SInvalidSlideFile},
    {4030, &SConfirmExit},
    {4040, &SConfirmClear},
    {4050, &SNoSystems},
    {4060, &SPrecisionError},
    {4070, &SCannotShowMethod},
    {4080, &SCannotShowCountParams},
    {4090, &SCannotSavePicture},
    {4095, &SCannotSaveSlide},
    {4100, &SPrintError},
    {4110, &SDrawingCanceled},
    {4120, &SEnergyDeviation},
    {4130, &SNotEnoughMemory},
    {4140, &SNonUniqueName},
    {4150, &SCannotRegisterBuiltIn},
    {4160, &SCannotRegisterUser},
    {4170, &SCannotWriteConfig},
    {4180, &SCannotReadConfig},
    {4190, &SUnknownSystemType},
    {4200, &SInvalidSystemNotation},
    {4210, &SSlideNotFound},
    {4220, &STooManyPoints},
    {4230, &SSavingCanceled},
    {4240, &SCannotReadPalette},
    {4250, &SAddSystemQuestion},
    {4260, &SCouldNotCompile},
    {4270, &SBoundaryNotPeriodic},
    {4280, &SInvalidDerivative},
    {4290, &SIllegalAxes},
    {4300, &SNoTimeAxis},
    {4310, &STimeAxisSecond},
    {4320, &SAxisThird},
    {4330, &SMemoryWarning},
    {4340, &STooManyNodes},
    {4350, &SNotImplemented},
    {4360, &SRedrawFilledRegions},
    {4370, &SBasinBoundaryStart},
    {4380, &SStopped},
    {4390, &SBasinBoundaryEnd},
    {4400, &SUncertaintyStart},
    {4410, &SUncertaintyEnd},
    {4420, &SFractalDimStart},
    {4430, &SFractalDimEnd},
};

// Start-up texts that are older wordings than the string table's English; no window shows them,
// because the main window loads a language before it is first shown.
struct StartupText {
    // The Russian id serves as the key even though the wording is English, because FindText knows
    // the rows by that id alone.
    int russianId;
    const char* text;
};
// Each id here must also have a row in kTable, or its wording is skipped. Id 3190, for example,
// makes SPlotType read "Draw type:" until LoadTexts next runs.
constexpr StartupText kStartupWordings[] = {
    {2135, "&Boxed axes"},
    {2180, "&New User-defined System..."},
    {3022, "Load palette from file"},
    {3122, "Number of net nodes"},
    {3124, "Redraw every M time steps"},
    {3134, "Number of interval iterations"},
    {3190, "Draw type:"},
    {3250, "Add New System"},
    {3320, "Default draw type:"},
    {3340, "Frequency is defined:"},
    {3350, "By value"},
    {3360, "By parameter"},
    {3370, "Frequency is equal to:"},
    {4120, "Too strong energy deviation encountered after calculation\r\nDecrease step"},
    {4140, "Non-unique system name!"},
    {4250, "Do you want to add system '%s'\r\nof the category '%s'?"},
    {4270, "Boundary values of %s are not periodic.\r\nCorrect them?"},
    {4340, "Too many nodes specified for interval %d\nPlease, specify %d nodes or less"},
    {4360, "Do you wish to redraw filled region to new scale?"},
};

// Added to a table id to get the English string: 2010 is the Russian text of SMenuOpenSlide and
// 12010 the English one.
constexpr int kEnglishOffset = 10000;
// Menu captions have their own numbering, with the English id first and the Russian one 10 higher.
// They have no rows in kTable, so TextById cannot find them.
constexpr int kFirstMenuCaptionId = 30000;
// This is the Russian id of the last pair, whose English id is 30100.
constexpr int kLastMenuCaptionId = 30110;
constexpr int kRussianMenuOffset = 10;

// Set from a constant, so it has its value before the start-up load runs and is not reset
// afterwards. LoadTexts is the only place that changes it.
bool russianLoaded = false;

// Searches row by row and returns the address of the variable itself, so TextById can read through
// it and LoadEnglishDefaults can write through it.
std::string* FindText(int russianId) {
    for (const UiText& entry : kTable)
        if (entry.russianId == russianId)
            return entry.text;
    // An unknown id gives null, which both callers test before they use the pointer.
    return nullptr;
}

// The variables get their start-up texts during static initialization; the string table they come
// from is a constant array, ready before any dynamic initializer runs.
[[maybe_unused]] const bool kDefaultsLoaded = (LoadEnglishDefaults(), true);

} // namespace

// The span views the constant table itself, so it stays valid for the whole run. The rows cannot
// be changed through it, but the strings they point to can.
std::span<const UiText> UiTextTable() {
    return kTable;
}

// Takes the id of either language and gives the text now loaded: 2010 and 12010 both lead to
// SMenuOpenSlide. The language thus depends on the last load and not on the id. The result refers
// to the live variable, so a reference kept by the caller shows the new text after a language
// change.
const std::string& TextById(int id) {
    // Static because the function returns a reference, which must stay valid after the call when
    // the id is unknown.
    static const std::string empty;
    // Ids from 10000 up are taken as English. An id such as 30000 becomes 20000, which has no row,
    // and so yields the empty text.
    const std::string* text = FindText(id >= kEnglishOffset ? id - kEnglishOffset : id);
    return text ? *text : empty;
}

// The lookup is a parameter, so the texts can come from another source than the string resources.
// It is called once per row, with the Russian id as it stands or with 10000 added for English.
void LoadTexts(const StringLookup& lookup, bool russian) {
    for (const UiText& entry : kTable) {
        const std::optional<std::string_view> text =
            lookup(russian ? entry.russianId : entry.russianId + kEnglishOffset);
        // A string that the lookup does not find is emptied rather than left alone, so no text of
        // the previous language remains. The characters are copied, so the view need not outlive
        // this line.
        entry.text->assign(text ? *text : std::string_view());
    }
    // Recorded after the last row: if the lookup throws, the flag still names the former language,
    // although some texts may already have changed.
    russianLoaded = russian;
}

void LoadRussianTexts() {
    LoadTexts(LoadStringResource, true);
}

// Loads the plain English strings without the start-up wordings, so texts seen after this call can
// differ from those set at program start.
void LoadEnglishTexts() {
    LoadTexts(LoadStringResource, false);
}

// Tells which language LoadTexts last completed; false also holds before any load. MenuCaption
// neither reads nor changes this state.
bool CurrentLanguageIsRussian() {
    return russianLoaded;
}

// Runs during static initialization through kDefaultsLoaded. A later call would bring the start-up
// wordings back and mark the language as English.
void LoadEnglishDefaults() {
    // Must come before the loop, since it assigns every string in the table and would overwrite
    // the wordings.
    LoadEnglishTexts();
    for (const StartupText& wording : kStartupWordings)
        if (std::string* text = FindText(wording.russianId))
            *text = wording.text;
}

// The caller chooses the language by the flag, whatever is loaded at the time, and gets its own
// copy of the caption. An id outside 30000 to 30110 gives an empty caption without a lookup.
std::string MenuCaption(int englishId, bool russian) {
    // Both ends belong to the range. The test comes before the step down to the English id, so
    // 30110 is accepted and then becomes 30100.
    if (englishId < kFirstMenuCaptionId || englishId > kLastMenuCaptionId)
        return {};
    // Either id of a pair names the caption: English ids are 30000, 30020, ..., Russian ones 10 more.
    if ((englishId - kFirstMenuCaptionId) % (2 * kRussianMenuOffset) == kRussianMenuOffset)
        englishId -= kRussianMenuOffset;
    // For id 30030 the remainder of 30 by 20 is 10, so it was lowered to 30020. Russian then reads
    // 30030 and English 30020, the same as if 30020 had been passed.
    const std::optional<std::string_view> text =
        LoadStringResource(russian ? englishId + kRussianMenuOffset : englishId);
    // A caption missing from the resources comes back empty, just like an id out of range, so the
    // caller cannot tell the two apart.
    return text ? std::string(*text) : std::string();
}

} // namespace tv
