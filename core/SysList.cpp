/*
 * Keeps two views of the registered systems: the entry list, which owns the objects, and the
 * category lists, which hold plain pointers to them. RegisterSystem and UnregisterSystem change
 * both views, while Add and Delete touch the entry list alone. Listeners hear of a registration
 * once both lists are complete, and of a removal before anything is taken out. Each list has a
 * lazily built name index that growth extends and removal invalidates, so code that removes an
 * element must also reset Valid. MoveSystemToCategory runs a removal and a registration in turn
 * while moving_ marks the object.
 */
#include "core/SysList.h"

#include "core/System.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

#include <QString>
#include <algorithm>

namespace tv {

std::unique_ptr<TSystemList> SystemList;

namespace {

QString ToQt(std::string_view s) {
    // The length is passed explicitly because a string_view need not end in a zero byte.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Two names are the same for SameCatalogueName exactly when their folded forms are equal: both use
// Unicode's simple case folding.
std::string Folded(std::string_view name) {
    return ToQt(name).toCaseFolded().toStdString();
}

} // namespace

bool SameCatalogueName(std::string_view a, std::string_view b) {
    return ToQt(a).compare(ToQt(b), Qt::CaseInsensitive) == 0;
}

// Finds a name through its folded key, building the index first when it is stale. With "Map" at 0
// and "MAP" at 2, try_emplace keeps the 0, so a search for "map" returns 0.
template <class Items, class NameOf>
std::int32_t TSystemList::Lookup(NameIndex& index, const Items& items, NameOf nameOf, std::string_view name) {
    if (!index.Valid) {
        index.First.clear();
        for (std::size_t i = 0; i < items.size(); ++i)
            index.First.try_emplace(Folded(nameOf(items[i])), static_cast<std::int32_t>(i));
        // Set last, so that a rebuild cut short by an exception is started again by the next
        // lookup.
        index.Valid = true;
    }
    const auto it = index.First.find(Folded(name));
    return it == index.First.end() ? -1 : it->second;
}

// A stale index is left alone, since the next Lookup reads the whole list anyway. A name whose
// folded form is already present keeps its earlier position.
void TSystemList::Note(NameIndex& index, const std::string& name, std::int32_t position) {
    if (index.Valid)
        index.First.try_emplace(Folded(name), position);
}

TSystemList::TSystemList() = default;

TSystemList::~TSystemList() {
    // Working on a copy with the member emptied lets a listener call RemoveListener from
    // CatalogueDestroyed without disturbing this loop.
    const std::vector<TCatalogueListener*> listeners = listeners_;
    listeners_.clear();
    for (TCatalogueListener* l : listeners)
        l->CatalogueDestroyed();
    Clear();
}

void TSystemList::CheckIndex(std::int32_t i, std::size_t size) const {
    if (i < 0 || static_cast<std::size_t>(i) >= size)
        throw EListError("List index out of bounds (" + std::to_string(i) + ")");
}

const std::string& TSystemList::Names(std::int32_t i) const {
    CheckIndex(i, entries_.size());
    return entries_[std::size_t(i)].Name;
}

TSystem* TSystemList::Objects(std::int32_t i) const {
    CheckIndex(i, entries_.size());
    return entries_[std::size_t(i)].System.get();
}

std::int32_t TSystemList::IndexOf(std::string_view name) const {
    return Lookup(
        entryNames_, entries_, [](const Entry& e) -> const std::string& { return e.Name; }, name);
}

// Compares addresses only and never looks into the object.
std::int32_t TSystemList::IndexOfObject(const TSystem* system) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].System.get() == system)
            return static_cast<std::int32_t>(i);
    return -1;
}

void TSystemList::Add(std::string name, std::unique_ptr<TSystem> system) {
    entries_.push_back({std::move(name), std::move(system)});
    // The stored string is used because name has just been moved from; Count() already includes
    // the new entry.
    Note(entryNames_, entries_.back().Name, Count() - 1);
}

std::unique_ptr<TSystem> TSystemList::Delete(std::int32_t i) {
    CheckIndex(i, entries_.size());
    // Ownership is taken out first; otherwise the erase below would destroy the system.
    std::unique_ptr<TSystem> system = std::move(entries_[std::size_t(i)].System);
    entries_.erase(entries_.begin() + i);
    // The entries behind i have moved down by one, so their indexed positions no longer hold.
    entryNames_.Valid = false;
    return system;
}

void TSystemList::Clear() {
    // The categories go first because their plain pointers would dangle once the systems are
    // freed.
    categories_.clear();
    categoryNames_.Valid = false;
    entryNames_.Valid = false;
    // Freed in list order; each entry leaves the list before its object goes, so a destructor that looks
    // at the catalogue never meets a half-destroyed system.
    while (!entries_.empty()) {
        std::unique_ptr<TSystem> system = std::move(entries_.front().System);
        entries_.erase(entries_.begin());
        // Repeated on each pass: a destructor that looks up a name rebuilds the index, and the
        // next erase makes it stale again.
        entryNames_.Valid = false;
        system.reset();
    }
}

const std::string& TSystemList::CategoryName(std::int32_t k) const {
    CheckIndex(k, categories_.size());
    return categories_[std::size_t(k)].Name;
}

const std::vector<TSystem*>& TSystemList::CategorySystems(std::int32_t k) const {
    CheckIndex(k, categories_.size());
    return categories_[std::size_t(k)].Systems;
}

std::int32_t TSystemList::IndexOfCategory(std::string_view name) const {
    return Lookup(
        categoryNames_, categories_, [](const Category& c) -> const std::string& { return c.Name; }, name);
}

// Both outputs keep their old values when the result is false.
bool TSystemList::FindInCategories(const TSystem* system, std::int32_t& category,
                                   std::int32_t& position) const {
    for (std::size_t k = 0; k < categories_.size(); ++k) {
        const auto& systems = categories_[k].Systems;
        const auto it = std::find(systems.begin(), systems.end(), system);
        if (it != systems.end()) {
            category = static_cast<std::int32_t>(k);
            position = static_cast<std::int32_t>(it - systems.begin());
            return true;
        }
    }
    return false;
}

void TSystemList::AddListener(TCatalogueListener* listener) {
    // Null is ignored, and so is a listener already in the list, which would otherwise hear of
    // each change twice.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void TSystemList::RemoveListener(TCatalogueListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void RegisterSystem(const std::string& Name, const std::string& Category, const std::string& DefaultSlide,
                    std::unique_ptr<TSystem> System) {
    if (!System)
        throw Exception("No system to register under the name " + Name);
    if (!SystemList)
        throw Exception("The catalogue of systems does not exist");
    TSystemList& list = *SystemList;
    // Kept because System is empty after the move into the list, while the category and the
    // listeners still need the address.
    TSystem* system = System.get();
    system->Name = Name;
    system->Category = Category;
    system->DefaultSlide = DefaultSlide;
    list.Add(Name, std::move(System));

    // The match ignores letter case: a system registered under "maps" joins an existing "Maps",
    // which keeps its spelling, while the system's own Category field stays "maps".
    std::int32_t k = list.IndexOfCategory(Category);
    const bool newCategory = k < 0;
    if (newCategory) {
        list.categories_.push_back({Category, {}});
        k = static_cast<std::int32_t>(list.categories_.size()) - 1;
        TSystemList::Note(list.categoryNames_, Category, k);
    }
    auto& systems = list.categories_[std::size_t(k)].Systems;
    systems.push_back(system);
    const auto position = static_cast<std::int32_t>(systems.size()) - 1;
    // A copy: a listener may add or remove listeners.
    const std::vector<TCatalogueListener*> listeners = list.listeners_;
    for (TCatalogueListener* l : listeners)
        l->SystemRegistered(system, k, position, newCategory);
}

std::unique_ptr<TSystem> UnregisterSystem(TSystem* System) {
    // The try block covers the listeners too. They run before the first erase, so an exception
    // from one of them leaves this function's removal not yet begun.
    try {
        if (!SystemList || !System)
            return nullptr;
        TSystemList& list = *SystemList;
        std::int32_t k = -1;
        std::int32_t position = -1;
        if (!list.FindInCategories(System, k, position))
            return nullptr;
        const bool last = list.categories_[std::size_t(k)].Systems.size() == 1;
        const std::vector<TCatalogueListener*> listeners = list.listeners_;
        for (TCatalogueListener* l : listeners)
            l->SystemUnregistering(System, k, position, last);

        auto& systems = list.categories_[std::size_t(k)].Systems;
        systems.erase(systems.begin() + position);
        if (systems.empty()) {
            // This destroys the vector that systems refers to, so that reference must not be used
            // from here on.
            list.categories_.erase(list.categories_.begin() + k);
            list.categoryNames_.Valid = false;
        }
        // The place in the entry list is looked up separately because k and position count within
        // the categories.
        const std::int32_t i = list.IndexOfObject(System);
        return i >= 0 ? list.Delete(i) : nullptr;
    } catch (const std::exception& e) {
        Messages().ShowMessage(e.what());
        return nullptr;
    }
}

bool MoveSystemToCategory(TSystem* System, const std::string& Category) {
    if (!SystemList || !System)
        return false;
    TSystemList& list = *SystemList;
    const std::int32_t i = list.IndexOfObject(System);
    if (i < 0)
        return false;
    // A copy, because the entry and its string are destroyed when the system is unregistered.
    const std::string name = list.Names(i);
    // Set before the first step so that listeners of both steps see Moving(System) true, and reset
    // on every way out below.
    list.moving_ = System;
    std::unique_ptr<TSystem> owned = UnregisterSystem(System);
    if (!owned) {
        list.moving_ = nullptr;
        return false;
    }
    try {
        RegisterSystem(name, Category, "", std::move(owned));
    } catch (...) {
        list.moving_ = nullptr;
        throw;
    }
    list.moving_ = nullptr;
    return true;
}

} // namespace tv
