// Slides: any bytes are loaded as a slide of every kind of system that reads its own sections, on small
// canvases, as the main window loads them: [System], [Graph], [Count], then [Data] or the drawings
// rebuilt from [Drawing]. The systems are built-in maps (Hénon with basins, Meiss-Gomez without), the
// Julia set (escape-time pictures and orbits), the Lorenz flow, a forced system on the torus, user
// systems of the map and forced types, whose formulas run in the drawings, and the parabolic systems:
// Lengyel-Epstein (two dimensions), Brusselator PDE (one) and a user's "Diffusion 2D". Their grids
// are bounded by a memory status that reports 16 MB free, so a slide cannot ask for a grid of gigabytes.
// Whatever the file says, the reader must not fault; a refusal or an exception with a message is a fine
// answer (the main window shows the message).
//
// The drawings are computed with the counts the file gives, which may ask for days of work. The harness
// plays the user who presses Esc: the pump's clock is replaced by one that counts its readings and, after
// StepBudget of them or TimeBudget in one input, raises the stop flag that every drawing loop tests
// between its steps.
#include "FileFuzzSupport.h"

#include "core/DiffEqSystem.h"
#include "core/FormulaProgram.h"
#include "core/Globals.h"
#include "core/GraphSettings.h"
#include "core/IniFile.h"
#include "core/IntegrateMethod.h"
#include "core/MenuItem.h"
#include "core/Saver.h"
#include "core/TvConsts.h"
#include "core/UserSystems.h"
#include "pde/BrusPDE.h"
#include "pde/CIMA.h"
#include "pde/PDEInteg.h"
#include "pde/PDESys.h"
#include "platform/ImageCanvas.h"
#include "platform/MemoryStatus.h"
#include "platform/Pump.h"
#include "systems/FrBound.h"
#include "systems/HamTorus.h"
#include "systems/Henon2.h"
#include "systems/Julia.h"
#include "systems/Lorenz.h"
#include "systems/Meiss.h"

#include <array>
#include <chrono>
#include <exception>

using namespace tv;
using namespace tv::fuzz;

namespace {

// Readings of the pump's clock per input; the pump reads it at least once in PumpMaxStride steps. Loops
// that look at the pump only every few million steps (one escape orbit) meet the time budget instead.
constexpr long StepBudget = 2000;
constexpr std::int64_t TimeBudget = 500'000'000; // ns
long clockReadings = 0;
std::int64_t loadStart = 0;

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t CountingClock() {
    const std::int64_t now = Now();
    if (++clockReadings > StepBudget || now - loadStart > TimeBudget)
        StopDrawingFlag = true;
    return now;
}

struct MenuItems {
    std::array<TMemoryMenuItem, 4> main, popup;
    TMemoryMenuItem mainSeparator, popupSeparator;

    void LendTo(TSystem& system) {
        std::array<TMenuItem*, 4> m{&main[0], &main[1], &main[2], &main[3]};
        std::array<TMenuItem*, 4> p{&popup[0], &popup[1], &popup[2], &popup[3]};
        system.InstallMenuItems(m, p, &mainSeparator, &popupSeparator);
    }
};

void Load(TSystem& system, const std::string& path) {
    DrawingSaver = std::make_unique<TSaver>();
    GraphSettings =
        TGraphSettings(clBlue, clWhite, clBlack, 64, 48, TRect{0, 0, 63, 47}, FontSpec{}, FontSpec{});
    StopDrawingFlag = false;
    clockReadings = 0;
    loadStart = Now();
    ImageCanvas screen(64, 48), picture(64, 48);
    MenuItems items;
    items.LendTo(system);
    system.StartNewSeparatrix = true;
    try {
        const TIniReadScope reading(path);
        system.LoadSlide(path, &screen, &picture);
    } catch (const std::exception&) {
        // The main window shows the message; Esc (the budget) ends up here too.
    }
    system.RemoveMenuItems();
    StopDrawingFlag = false;
}

// A user system of the given class, with two state variables, two parameters and its formulas.
template <class T> std::unique_ptr<T> UserSystem(const char* name, const char* formula) {
    auto system = CreateUserSystem<T>();
    system->Name = name;
    system->SetDimension(2);
    system->NParam = 2;
    system->Params[1] = 1.4L;
    system->Params[2] = 0.3L;
    system->SetFormulaText(formula, FormulaTextCapacity);
    SetUserDefaultAxes(*system);
    return system;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    StartFileFuzzing(argc, argv);
    LoadEnglishTexts();
    CreateIntegrateMethods(); // the trajectory system takes its method at construction
    CreatePDEIntegrateMethods();
    static FakeMemoryStatus memory;
    memory.Status = {16.0L * 1024 * 1024, 16.0L * 1024 * 1024};
    SetMemoryStatusService(&memory);
    SetPumpClock(CountingClock);
    setFormulaMessageHandler([](FormulaMessageKind, const std::string&, const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = WriteInput("slide.ini", data, size);
    {
        THenon2System map;
        map.Name = "Henon2";
        Load(map, path);
    }
    {
        TLorenzSystem flow;
        flow.Name = "Lorenz";
        Load(flow, path);
    }
    {
        TMeissGomezSystem map;
        map.Name = "Meiss-Gomez";
        Load(map, path);
    }
    {
        TJuliaSystem fractal;
        Load(fractal, path);
    }
    {
        THamiltonTorusSystem forced;
        Load(forced, path);
    }
    Load(*UserSystem<TFrBoundMapSystem>("User map", "y1=1-p1*x1^2+x2; y2=p2*x1"), path);
    Load(*UserSystem<TDiffEq3_2FrBoundSystem>("User forced", "y1=x2; y2=-p2*x2-x1^3+p1*cos(t)"), path);
    {
        TDiffusionCimaSystem plane;
        plane.Name = "Lengyel-Epstein";
        plane.SetNodeCount(12);
        Load(plane, path);
    }
    {
        TBrusselatorPDESystem line;
        line.Name = "Brusselator PDE";
        Load(line, path);
    }
    {
        // The difference functions of a user's formula act on the system of the main window.
        auto user =
            UserSystem<TParabolic2DSystem>("User diffusion", "v1=p1*delta(u1)-u1*u2; v2=p2*delta(u2)");
        user->SetNodeCount(8);
        CurrentSystem = user.get();
        Load(*user, path);
        CurrentSystem = nullptr;
    }
    DrawingSaver.reset();
    ForgetMessages();
    return 0;
}
