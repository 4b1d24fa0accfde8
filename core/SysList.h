// The catalogue: every dynamical system of the running program, built-in and user-defined, each one live
// object registered under a catalogue name and a category. It owns the systems; the choose-system dialog
// and the main window follow its changes through listeners, so the catalogue itself needs no window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tv {

class TSystem;

// Told of every change, in the order the changes happen. Positions are 0-based.
class TCatalogueListener {
public:
    virtual ~TCatalogueListener() = default;
    // `system` joined category `category` at position `position` of its list; `newCategory` when the
    // category was created for it (it is then the last category).
    virtual void SystemRegistered(TSystem* system, std::int32_t category, std::int32_t position,
                                  bool newCategory) = 0;
    // `system` is about to leave: it is still registered, at `position` of category `category`, which goes
    // away with it when `lastOfCategory`. The object stays alive until after the call.
    virtual void SystemUnregistering(TSystem* system, std::int32_t category, std::int32_t position,
                                     bool lastOfCategory) = 0;
    // The catalogue is being destroyed: forget it (its systems go with it).
    virtual void CatalogueDestroyed() {}
};

class TSystemList {
public:
    TSystemList();
    ~TSystemList();
    TSystemList(const TSystemList&) = delete;
    TSystemList& operator=(const TSystemList&) = delete;

    // ---- Entries, in registration order ----
    std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
    // Entry i's catalogue name and object; an index outside 0..Count()-1 raises EListError.
    const std::string& Names(std::int32_t i) const;
    TSystem* Objects(std::int32_t i) const;
    // The first entry whose name equals `name` without regard to letter case, or -1.
    std::int32_t IndexOf(std::string_view name) const;
    // The entry holding `system`, or -1.
    std::int32_t IndexOfObject(const TSystem* system) const;

    // Appends an entry; no category list is touched (RegisterSystem does both).
    void Add(std::string name, std::unique_ptr<TSystem> system);
    // Removes entry i and hands its object back; EListError outside the list.
    std::unique_ptr<TSystem> Delete(std::int32_t i);
    // Frees every system, in list order, and empties the catalogue (categories too).
    void Clear();

    // ---- Categories, in order of first registration ----
    std::int32_t CategoryCount() const { return static_cast<std::int32_t>(categories_.size()); }
    const std::string& CategoryName(std::int32_t k) const;
    // The systems of category k in registration order.
    const std::vector<TSystem*>& CategorySystems(std::int32_t k) const;
    // The category whose name equals `name` without regard to letter case, or -1.
    std::int32_t IndexOfCategory(std::string_view name) const;
    // The category holding `system` and its position there; false when no category holds it.
    bool FindInCategories(const TSystem* system, std::int32_t& category, std::int32_t& position) const;

    // Listeners are not owned; a listener removes itself before it goes.
    void AddListener(TCatalogueListener* listener);
    void RemoveListener(TCatalogueListener* listener);

    // True while MoveSystemToCategory takes `system` out and back in: the object stays the same.
    bool Moving(const TSystem* system) const { return system && system == moving_; }

private:
    friend void RegisterSystem(const std::string&, const std::string&, const std::string&,
                               std::unique_ptr<TSystem>);
    friend std::unique_ptr<TSystem> UnregisterSystem(TSystem*);
    friend bool MoveSystemToCategory(TSystem*, const std::string&);

    struct Entry {
        std::string Name;
        std::unique_ptr<TSystem> System;
    };
    struct Category {
        std::string Name;
        std::vector<TSystem*> Systems;
    };

    // Letter-case-free lookups of entry and category names: the first position of every folded name,
    // kept up to date while the list grows and rebuilt on the next lookup after a removal.
    struct NameIndex {
        std::unordered_map<std::string, std::int32_t> First;
        bool Valid = false;
    };
    template <class Items, class NameOf>
    static std::int32_t Lookup(NameIndex& index, const Items& items, NameOf nameOf, std::string_view name);
    static void Note(NameIndex& index, const std::string& name, std::int32_t position);

    void CheckIndex(std::int32_t i, std::size_t size) const;

    std::vector<Entry> entries_;
    std::vector<Category> categories_;
    std::vector<TCatalogueListener*> listeners_;
    const TSystem* moving_ = nullptr;
    mutable NameIndex entryNames_;
    mutable NameIndex categoryNames_;
};

// The program's catalogue: created by the main window before any registration, freed (with every system)
// when the main window goes.
extern std::unique_ptr<TSystemList> SystemList;

// Stores Name, Category and DefaultSlide into the system (whatever its constructor set is replaced),
// appends it to SystemList and to the list of its category, creating the category when no category has
// that name without regard to letter case. A null system or a missing SystemList raises.
void RegisterSystem(const std::string& Name, const std::string& Category, const std::string& DefaultSlide,
                    std::unique_ptr<TSystem> System);

// Removes the system from its category (and the category when it was the last one there) and from
// SystemList, and hands the object back to the caller; listeners hear of it before. A system that no
// category holds is left alone and null is returned. Never raises: a failure is shown in a message box.
std::unique_ptr<TSystem> UnregisterSystem(TSystem* System);

// Gives a registered system another category: UnregisterSystem, then RegisterSystem under the same name
// with an empty default slide, so it goes to the end of the catalogue and of that category. Listeners hear
// both steps, with Moving(System) true, so a window that shows the system keeps it with its drawings.
// False (and nothing changed) when no category holds the system.
bool MoveSystemToCategory(TSystem* System, const std::string& Category);

// Letter-case-insensitive comparison of catalogue and category names (Unicode-aware).
bool SameCatalogueName(std::string_view a, std::string_view b);

} // namespace tv
