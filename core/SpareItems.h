// The commands a system adds to the main window's Options menu and to the picture's popup menu. The window
// lends four spare items in each menu (and a separator before them); a system describes each command it
// adds by one row of a table, and one set of helpers installs, captions, shows and releases the items:
//
//     const TSpareItem TMyFractal3D::DimensionItem{.Slot = 1,
//                                                  .CaptionId = FractalDimensionCaptionId,
//                                                  .Sets = Command<&TMyFractal3D::FractalDimensionClick>};
//     TSpareItemTable TMyFractal3D::SpareItems() const { return {{&DimensionItem, 1}}; }
//
// TSystem's InstallMenuItems, SetEnglishCaptions, SetRussianCaptions and RemoveMenuItems serve every table;
// a class overrides only SpareItems.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>

namespace tv {

class TMenuItem;
class TSystem;

// A set of draw types, bit d for the draw type d (DrawTypes).
using TDrawTypeSet = std::uint8_t;
constexpr TDrawTypeSet AnyDrawType = 0xFF;
constexpr TDrawTypeSet OnlyIn(std::uint8_t drawType) {
    return static_cast<TDrawTypeSet>(1u << drawType);
}

// One command on spare item `Slot` of both menus. C is what its functions act on: the system itself, or a
// part of it that keeps its own items (the basin graph).
template <class C> struct TSpareItemOf {
    int Slot = 0;      // 1..4: spare item k is entry k - 1 of the window's lists
    int CaptionId = 0; // the English text's id; the Russian one is the id + 10 (MenuCaption)
    bool Checkable = true;
    TDrawTypeSet ShownIn = AnyDrawType; // visible exactly in these draw types ...
    bool PlaneOnly = false;             // ... and, when set, only for a system of two variables
    // The state the check mark shows when the item is installed; none: no mark.
    bool (*Reads)(const C&) = nullptr;
    // The click: the state the command sets.
    void (*Sets)(C&) = nullptr;
};
using TSpareItem = TSpareItemOf<TSystem>;

// What becomes of the two separators when a system installs its items (all but Untouched hide them again
// when it removes them).
enum class TSeparators {
    Untouched, // the system leaves them alone
    Shown,
    Hidden,
    WithItems, // shown when one of the items is
};

struct TSpareItemTable {
    std::span<const TSpareItem> Rows;
    TSeparators Separators = TSeparators::Untouched;
};

// A method of class T (taking nothing) as a row's function, for a system or part of it passed as C; a
// virtual method dispatches on the object's class. A row is installed only on objects of the class that
// lists it, so the cast is sound.
template <class M> struct TMethodClass;
template <class T, class R> struct TMethodClass<R (T::*)()> { using Type = T; };
template <class T, class R> struct TMethodClass<R (T::*)() const> { using Type = T; };

template <auto Method, class C = TSystem> void Command(C& context) {
    using T = typename TMethodClass<decltype(Method)>::Type;
    (static_cast<T&>(context).*Method)();
}

template <auto Method, class C = TSystem> bool State(const C& context) {
    using T = typename TMethodClass<decltype(Method)>::Type;
    return (static_cast<const T&>(context).*Method)();
}

// Where the items of a table are kept while borrowed: spare item k of each menu at [k] (1..4).
struct TSpareSlots {
    std::array<TMenuItem*, 5>& Main;
    std::array<TMenuItem*, 5>& Popup;
};

// ---- The helpers, one spare item (of both menus) at a time ----

// Whether an item shown in `shownIn` is visible for the system's present draw type and dimension.
bool SpareItemApplies(TDrawTypeSet shownIn, bool planeOnly, const TSystem& system);
// Takes entry slot - 1 of both lists and makes the items the command's: caption in English, check mark,
// click handler, visibility.
void TakeSpareItem(TSpareSlots held, int slot, const std::array<TMenuItem*, 4>& mainItems,
                   const std::array<TMenuItem*, 4>& popupItems, int captionId, bool checkable, bool checked,
                   bool visible, std::function<void()> onClick);
void CaptionSpareItem(TSpareSlots held, int slot, int captionId, bool russian);
void ShowSpareItem(TSpareSlots held, int slot, bool visible);
// Hidden, unbound and forgotten: the window may lend it to the next system.
void ReleaseSpareItem(TSpareSlots held, int slot);
// The main menu's item decides.
bool SpareItemChecked(const std::array<TMenuItem*, 5>& mainItems, int slot);
void SetSpareItemChecks(TSpareSlots held, int slot, bool checked);

// ---- The same over a table ----

template <class C>
void InstallSpareItems(std::span<const TSpareItemOf<C>> rows, C& context, const TSystem& system,
                       TSpareSlots held, const std::array<TMenuItem*, 4>& mainItems,
                       const std::array<TMenuItem*, 4>& popupItems) {
    for (const TSpareItemOf<C>& row : rows) {
        const bool checked = row.Checkable && row.Reads && row.Reads(context);
        std::function<void()> onClick;
        if (row.Sets)
            onClick = [sets = row.Sets, target = &context] { sets(*target); };
        TakeSpareItem(held, row.Slot, mainItems, popupItems, row.CaptionId, row.Checkable, checked,
                      SpareItemApplies(row.ShownIn, row.PlaneOnly, system), std::move(onClick));
    }
}

template <class C>
void CaptionSpareItems(std::span<const TSpareItemOf<C>> rows, TSpareSlots held, bool russian) {
    for (const TSpareItemOf<C>& row : rows)
        CaptionSpareItem(held, row.Slot, row.CaptionId, russian);
}

// After a change of the draw type.
template <class C>
void ShowSpareItems(std::span<const TSpareItemOf<C>> rows, const TSystem& system, TSpareSlots held) {
    for (const TSpareItemOf<C>& row : rows)
        ShowSpareItem(held, row.Slot, SpareItemApplies(row.ShownIn, row.PlaneOnly, system));
}

template <class C> void ReleaseSpareItems(std::span<const TSpareItemOf<C>> rows, TSpareSlots held) {
    for (const TSpareItemOf<C>& row : rows)
        ReleaseSpareItem(held, row.Slot);
}

} // namespace tv
