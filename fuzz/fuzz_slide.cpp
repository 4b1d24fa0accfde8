// Slides: any bytes are loaded as a slide of a map (the built-in Hénon map) and of a trajectory system (the
// built-in Lorenz system) on small canvases, as the main window loads them: [System], [Graph], [Count],
// then [Data] or the drawings rebuilt from [Drawing]. Whatever the file says, the reader must not fault;
// a refusal or an exception with a message is a fine answer (the main window shows the message).
//
// The drawings are computed with the counts the file gives, which may ask for days of work. The harness
// plays the user who presses Esc: the pump's clock is replaced by one that counts its readings and, after
// StepBudget of them in one input, raises the stop flag that every drawing loop tests between its steps.
#include "FileFuzzSupport.h"

#include "core/DiffEqSystem.h"
#include "core/Globals.h"
#include "core/GraphSettings.h"
#include "core/IniFile.h"
#include "core/IntegrateMethod.h"
#include "core/MenuItem.h"
#include "core/Saver.h"
#include "core/TvConsts.h"
#include "platform/ImageCanvas.h"
#include "platform/Pump.h"
#include "systems/Henon2.h"
#include "systems/Lorenz.h"

#include <array>
#include <chrono>
#include <exception>

using namespace tv;
using namespace tv::fuzz;

namespace {

// Readings of the pump's clock per input; the pump reads it at least once in PumpMaxStride steps.
constexpr long StepBudget = 2000;
long clockReadings = 0;

std::int64_t CountingClock() {
    if (++clockReadings > StepBudget)
        StopDrawingFlag = true;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    StartFileFuzzing(argc, argv);
    LoadEnglishTexts();
    CreateIntegrateMethods(); // the trajectory system takes its method at construction
    SetPumpClock(CountingClock);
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
    DrawingSaver.reset();
    ForgetMessages();
    return 0;
}
