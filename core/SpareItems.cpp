/*
 * Lends menu items to a system's commands, treating the main-menu and popup item of a slot as a
 * pair. Taking a slot records both pointers in the caller's arrays; captioning, showing and
 * checking then act on those pointers until release clears them. An empty slot is skipped
 * throughout.
 */
#include "core/SpareItems.h"

#include "core/MenuItem.h"
#include "core/System.h"
#include "core/TvConsts.h"

namespace tv {

namespace {

// Passing the slots by value still reaches the owner's arrays, because the struct holds
// references.
std::array<TMenuItem*, 2> PairOf(TSpareSlots held, int slot) {
    const auto k = static_cast<std::size_t>(slot);
    return {held.Main[k], held.Popup[k]};
}

} // namespace

bool SpareItemApplies(TDrawTypeSet shownIn, bool planeOnly, const TSystem& system) {
    // The set has eight bits, so draw types from 8 up match nothing, not even AnyDrawType.
    const bool inDrawType = system.DrawType < 8 && (shownIn & OnlyIn(system.DrawType)) != 0;
    return inDrawType && (!planeOnly || system.Dimension == 2);
}

void TakeSpareItem(TSpareSlots held, int slot, const std::array<TMenuItem*, 4>& mainItems,
                   const std::array<TMenuItem*, 4>& popupItems, int captionId, bool checkable, bool checked,
                   bool visible, std::function<void()> onClick) {
    const auto k = static_cast<std::size_t>(slot);
    // Held entries count from 1 and the lent lists from 0, so slot must be 1..4. Both pointers are
    // stored first because PairOf reads them back below.
    held.Main[k] = mainItems[k - 1];
    held.Popup[k] = popupItems[k - 1];
    for (TMenuItem* item : PairOf(held, slot)) {
        if (!item)
            continue;
        item->SetCaption(MenuCaption(captionId, false));
        item->SetCheckable(checkable);
        item->SetChecked(checked);
        item->SetOnClick(onClick);
        item->SetVisible(visible);
    }
}

void CaptionSpareItem(TSpareSlots held, int slot, int captionId, bool russian) {
    for (TMenuItem* item : PairOf(held, slot))
        if (item)
            item->SetCaption(MenuCaption(captionId, russian));
}

void ShowSpareItem(TSpareSlots held, int slot, bool visible) {
    for (TMenuItem* item : PairOf(held, slot))
        if (item)
            item->SetVisible(visible);
}

void ReleaseSpareItem(TSpareSlots held, int slot) {
    for (TMenuItem* item : PairOf(held, slot)) {
        if (!item)
            continue;
        item->SetVisible(false);
        // An installed handler keeps a pointer to its context, so it must not outlive the loan.
        item->SetOnClick({});
    }
    const auto k = static_cast<std::size_t>(slot);
    held.Main[k] = held.Popup[k] = nullptr;
}

bool SpareItemChecked(const std::array<TMenuItem*, 5>& mainItems, int slot) {
    const TMenuItem* main = mainItems[static_cast<std::size_t>(slot)];
    return main != nullptr && main->Checked();
}

void SetSpareItemChecks(TSpareSlots held, int slot, bool checked) {
    for (TMenuItem* item : PairOf(held, slot))
        if (item)
            item->SetChecked(checked);
}

} // namespace tv
