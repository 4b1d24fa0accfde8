// A basin graph (BasinBoundaryGraph.h) wired into a system of the map branch or of the forced branch:
// the graph's events go to the system, the basin settings follow its [Count], its spare menu items 2 to
// 4 are lent to the graph, and the newest basin record is found by the system's own record markers.
// The two systems with basins are this wiring over their branch:
//
//     class TFrBoundMapSystem : public TBasinWiring<TMapSystem> { ... };
//     class TDiffEq3_2FrBoundSystem : public TBasinWiring<TDiffEq3_2System> { ... };
//
// and a further branch with basins (an energy section, say) is one more such line; the derived class
// makes the graph with its one step (MakeGraph) and writes and reads its record marker.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/GraphSettings.h"
#include "core/MenuItem.h"
#include "core/Saver.h"
#include "systems/BasinBoundaryGraph.h"

namespace tv {

template <class Base> class TBasinWiring : public Base {
public:
    std::int16_t ReadCountParams(const std::string& fileName) override {
        Base::ReadCountParams(fileName);
        Graph->ReadCountParams(fileName);
        return 1;
    }
    std::int16_t WriteCountParams() override {
        Base::WriteCountParams();
        Graph->WriteCountParams();
        return 1;
    }
    // Items 1 to 4 are the system's; the branch takes its own ones, the graph items 2 to 4.
    std::int16_t InstallMenuItems(std::array<TMenuItem*, 4>& mainItems, std::array<TMenuItem*, 4>& popupItems,
                                  TMenuItem* mainSeparator, TMenuItem* popupSeparator) override {
        for (std::size_t k = 1; k <= 4; ++k) {
            this->MainMenuItems[k] = mainItems[k - 1];
            this->PopupMenuItems[k] = popupItems[k - 1];
        }
        const std::int16_t own = Base::InstallMenuItems(mainItems, popupItems, mainSeparator, popupSeparator);
        return static_cast<std::int16_t>(
            own + Graph->InstallMenuItems(mainItems, popupItems, mainSeparator, popupSeparator));
    }
    std::int16_t SetRussianCaptions() override {
        return static_cast<std::int16_t>(Base::SetRussianCaptions() + Graph->SetRussianCaptions());
    }
    std::int16_t SetEnglishCaptions() override {
        return static_cast<std::int16_t>(Base::SetEnglishCaptions() + Graph->SetEnglishCaptions());
    }
    std::int16_t RemoveMenuItems() override {
        const std::int16_t graph = Graph->RemoveMenuItems();
        const std::int16_t own = Base::RemoveMenuItems();
        for (std::size_t k : {1, 3, 4})
            this->MainMenuItems[k] = this->PopupMenuItems[k] = nullptr;
        return static_cast<std::int16_t>(graph + own);
    }
    // Separatrices and basins exclude each other: the graph keeps the marks apart.
    void SeparatricesClick() override { Graph->SeparatricesClick(); }

    // What a basin record holds after its colour up to the graph's own bytes (the branch's marker 'B').
    virtual void WriteBasinMarker() = 0;
    virtual char ReadBasinMarker(std::int32_t index) = 0;

    std::unique_ptr<TBasinBoundaryGraph> Graph;

protected:
    // The graph with this system's one step: the map, or one forcing period.
    void MakeGraph(TBasinBoundaryGraph::TStepEvent step) {
        Graph = std::make_unique<TBasinBoundaryGraph>(
            *this, std::move(step), [this](std::int32_t x, std::int32_t y) { this->ScreenToPoint(x, y); },
            [this](std::int32_t& x, std::int32_t& y) { this->GetScreenPoint(x, y); },
            [this] { WriteBasinMarker(); }, [this](std::int32_t index) { return ReadBasinMarker(index); });
    }
    // Draw in the draw type "Map" with basins or the exponent checked: the exponent, or the basin
    // picture with the other drawings (`redrawOthers`) painted over it. 1.
    template <class RedrawOthers>
    std::int16_t DrawBasinPicture(Canvas* canvas1, Canvas* canvas2, RedrawOthers redrawOthers) {
        for (Canvas* c : {canvas1, canvas2})
            if (c)
                c->SetPenColor(GraphSettings.DrawColor);
        GraphSettings.RepaintedWhileDrawing = false;
        if (Graph->UncertaintyChecked()) {
            Graph->ComputeUncertaintyExponent(canvas1, canvas2);
            return 1;
        }
        Graph->DrawBasins(canvas1, canvas2);
        redrawOthers();
        return 1;
    }
    // The newest basin picture of the store, under the other drawings that the branch replays next.
    void RedrawLastBasin(Canvas* canvas1, Canvas* canvas2) {
        const std::int32_t basin = LastBasinRecord();
        if (basin >= 0)
            Graph->RedrawBasins(basin, canvas1, canvas2);
    }
    // The state after basin record `index` was the last: basins checked (separatrices not), its steps
    // and radius, and the next separatrix continues nothing.
    void RestoreBasinState(std::int32_t index) {
        Graph->SetSeparatrixChecks(false);
        Graph->SetBasinChecks(true);
        TBasinBoundaryGraph::TBasinHeader header;
        if (Graph->ReadBasinHeader(index, header)) {
            Graph->StepsForBoundaryCalc = header.Steps;
            Graph->EscapeRadius = header.Radius;
        }
        this->StartNewSeparatrix = false;
    }
    // The newest basin record of the store (earlier ones are covered by it), -1 when there is none.
    std::int32_t LastBasinRecord() {
        if (!DrawingSaver)
            return -1;
        for (std::int32_t i = DrawingSaver->Count() - 1; i >= 0; --i) {
            std::int32_t colour = 0;
            DrawingSaver->Seek(i, 0, 0);
            if (ReadInt32(*DrawingSaver, i, colour) && ReadBasinMarker(i) == 'B')
                return i;
        }
        return -1;
    }
};

} // namespace tv
