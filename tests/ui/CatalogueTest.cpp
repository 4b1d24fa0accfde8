// The catalogue of systems, its built-in table and the choose-system dialog.
#include "DialogTestSupport.h"
#include "HenonTestSystem.h"

#include "core/SysList.h"
#include "ui/BuiltInSystems.h"
#include "ui/ChooseSystemForm.h"

#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <map>
#include <set>

namespace tv::test {
namespace {

// A catalogue of its own for each test; the program's is put back afterwards.
class CatalogueTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Moving the global list out leaves SystemList null until the next line fills it, so
        // nothing may be registered between the two.
        saved_ = std::move(SystemList);
        SystemList = std::make_unique<TSystemList>();
    }
    void TearDown() override {
        // The assignment destroys the test's own list with the systems it still owns, so pointers
        // returned by Add are dead from here on. It comes before the base TearDown, which then
        // sees the program's catalogue again.
        SystemList = std::move(saved_);
        DialogTest::TearDown();
    }
    // Ownership passes to the catalogue, and the returned pointer only observes. It stays valid
    // until the system is unregistered and its owner lets it go, or until the list is destroyed.
    TSystem* Add(const std::string& name, const std::string& category, bool user = false) {
        auto system = std::make_unique<THenonTestSystem>();
        system->IsUser = user;
        // A marker value: if registration failed to overwrite DefaultSlide, even with an empty
        // string, a test would find this text.
        system->DefaultSlide = "from the constructor";
        // Taken before the move, after which the unique_ptr no longer points to the system.
        TSystem* raw = system.get();
        RegisterSystem(name, category, user ? "slide.ini" : "", std::move(system));
        return raw;
    }
    std::vector<std::string> Categories() const {
        std::vector<std::string> names;
        for (std::int32_t k = 0; k < SystemList->CategoryCount(); ++k)
            names.push_back(SystemList->CategoryName(k));
        return names;
    }

private:
    // Holds the program's catalogue, with its systems, between SetUp and TearDown.
    std::unique_ptr<TSystemList> saved_;
};

// Records what listeners hear.
struct Recorder : TCatalogueListener {
    // One string per event, in the order heard: a sign, the name, then category index and position
    // within the category. "+My map 0.2" is a system added third to the first category, and " new"
    // or " last" marks a category that appears or goes.
    std::vector<std::string> Events;
    void SystemRegistered(TSystem* s, std::int32_t k, std::int32_t pos, bool isNew) override {
        Events.push_back("+" + s->Name + " " + std::to_string(k) + "." + std::to_string(pos) +
                         (isNew ? " new" : ""));
    }
    void SystemUnregistering(TSystem* s, std::int32_t k, std::int32_t pos, bool last) override {
        // Reads the name through the pointer, so the notification has to arrive while the system
        // is still alive.
        Events.push_back("-" + s->Name + " " + std::to_string(k) + "." + std::to_string(pos) +
                         (last ? " last" : ""));
    }
};

TEST_F(CatalogueTest, RegistrationNamesTheSystemAndGroupsItByCategoryIgnoringLetterCase) {
    Recorder recorder;
    // The recorder is a local object while the list lives until TearDown, so it must be removed
    // before the test returns.
    SystemList->AddListener(&recorder);
    TSystem* cathala = Add("Cathala", "Map");
    TSystem* julia = Add("Julia", "Fractal");
    TSystem* henon = Add("Henon1", "Map");
    TSystem* mine = Add("My map", "map", true);
    TSystem* other = Add("Other", "User systems", true);
    TSystem* twin = Add("cathala", "Map");
    SystemList->RemoveListener(&recorder);

    // The catalogue's name and category replace whatever the constructor set.
    EXPECT_EQ(cathala->Name, "Cathala");
    EXPECT_EQ(cathala->DefaultSlide, "");
    EXPECT_EQ(mine->Category, "map"); // its own spelling, though it joined "Map"
    EXPECT_EQ(other->DefaultSlide, "slide.ini");

    EXPECT_EQ(Categories(), (std::vector<std::string>{"Map", "Fractal", "User systems"}));
    // Order within a category is order of registration: "My map" joined through "map" and the
    // second "cathala" went to the end, not next to the first.
    EXPECT_EQ(SystemList->CategorySystems(0), (std::vector<TSystem*>{cathala, henon, mine, twin}));
    EXPECT_EQ(SystemList->Count(), 6);
    // Names are looked up without regard to case; a second entry of a name is found after the first.
    EXPECT_EQ(SystemList->IndexOf("CATHALA"), 0);
    EXPECT_EQ(SystemList->Objects(SystemList->IndexOf("cathala")), cathala);
    // Looking up by object tells the twins apart where the name cannot: the name gives 0 for both,
    // while the second one was registered sixth and sits at 5.
    EXPECT_EQ(SystemList->IndexOfObject(twin), 5);
    EXPECT_EQ(SystemList->IndexOf("Zaslavsky"), -1);
    EXPECT_EQ(SystemList->IndexOfObject(nullptr), -1);
    EXPECT_EQ(SystemList->IndexOfCategory("FRACTAL"), 1);
    // Six entries take the indexes 0 to 5, so 6 is the first one out of range.
    EXPECT_THROW(SystemList->Names(6), EListError);

    // The middle number is the category: "Other" opens the third one and gets 2.0, while both late
    // joiners of "Map" continue its count with 2 and 3.
    EXPECT_EQ(recorder.Events, (std::vector<std::string>{"+Cathala 0.0 new", "+Julia 1.0 new", "+Henon1 0.1",
                                                         "+My map 0.2", "+Other 2.0 new", "+cathala 0.3"}));
    (void)julia;
}

TEST_F(CatalogueTest, NamesAreComparedWithoutRegardToCaseBeyondAscii) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    for (const Case& c : {Case{"ODE", "ode", true}, Case{"Отображения", "ОТОБРАЖЕНИЯ", true},
                          Case{"Map", "Maps", false}, Case{"", "", true}})
        EXPECT_EQ(SameCatalogueName(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST_F(CatalogueTest, LookupsFindTheFirstNameThatCompareSameAlsoAfterRemovals) {
    // Pairs that differ in case beyond ASCII, and names that only look alike.
    const std::vector<std::string> names{"Отображения", "Straße", "STRASSE", "Σίσυφος", "İstanbul",
                                         "ǅemal",       "Ωmega",  "ωMEGA",   "Map",     "map"};
    std::vector<TSystem*> systems;
    // Each name doubles as its own category, so one set of probes exercises both lookups. The
    // system list keeps all ten entries, while categories that compare the same merge.
    for (const std::string& name : names)
        systems.push_back(Add(name, name));
    const std::vector<std::string> probes{"ОТОБРАЖЕНИЯ", "straße",   "STRASSE",  "strasse", "ΣΊΣΥΦΟΣ",
                                          "σίσυφοσ",     "İSTANBUL", "istanbul", "Ǆemal",   "ǆEMAL",
                                          "OMEGA",       "ΩMEGA",    "MAP",      "Maps",    ""};
    // The first entry SameCatalogueName accepts, as a plain walk through the list finds it.
    const auto first = [](auto count, auto nameAt, const std::string& probe) {
        // Walks upwards from 0, so the lowest matching index wins. That is the answer the real
        // lookups must give when several names match.
        for (std::int32_t i = 0; i < count; ++i)
            if (SameCatalogueName(nameAt(i), probe))
                return i;
        return -1;
    };
    // Reads the catalogue afresh at each call, so it can be repeated after every change to show
    // that the lookups keep up with removals and additions.
    const auto check = [&] {
        for (const std::string& probe : probes) {
            SCOPED_TRACE(probe);
            EXPECT_EQ(SystemList->IndexOf(probe),
                      first(
                          SystemList->Count(), [](std::int32_t i) { return SystemList->Names(i); }, probe));
            EXPECT_EQ(SystemList->IndexOfCategory(probe),
                      first(
                          SystemList->CategoryCount(),
                          [](std::int32_t k) { return SystemList->CategoryName(k); }, probe));
        }
    };
    check();
    // "Map" is at 8 and "map" at 9, and the earlier one is found.
    EXPECT_EQ(SystemList->IndexOf("MAP"), 8);
    // The probe starts with a Latin O, which is a different letter from the Ω of the entries, not
    // another case of it.
    EXPECT_EQ(SystemList->IndexOf("OMEGA"), -1);
    EXPECT_EQ(SystemList->IndexOf("ΩMEGA"), 6);
    // With the first of two same names gone, the second is found at its new place.
    const std::unique_ptr<TSystem> gone = UnregisterSystem(systems[8]);
    const std::unique_ptr<TSystem> alsoGone = UnregisterSystem(systems[0]);
    check();
    // "map" moves from 9 to 8 when "Map" goes, then to 7 when the entry at 0 goes.
    EXPECT_EQ(SystemList->IndexOf("MAP"), 7);
    // The category survives the loss of "Map" because "map" is still in it. Before it now stand
    // "Straße", "STRASSE", "Σίσυφος", "İstanbul", "ǅemal" and the shared one, at 0 to 5, so "ß"
    // and "SS" must count as different.
    EXPECT_EQ(SystemList->IndexOfCategory("MAP"), 6); // "Ωmega" and "ωMEGA" share one category
    EXPECT_EQ(SystemList->IndexOf("ОТОБРАЖЕНИЯ"), -1);
    Add("ОТОБРАЖЕНИЯ", "User systems");
    check();
    // Ten entries less two fill 0 to 7, so the new one is appended at 8 and does not return to its
    // old place at 0.
    EXPECT_EQ(SystemList->IndexOf("отображения"), 8);
}

TEST_F(CatalogueTest, UnregisteringHandsTheSystemBackAndDropsAnEmptiedCategory) {
    TSystem* a = Add("A", "Map");
    TSystem* b = Add("B", "ODE");
    TSystem* c = Add("C", "Map");
    Recorder recorder;
    SystemList->AddListener(&recorder);

    // Ownership comes back to the caller here, which is why b may still be used below.
    std::unique_ptr<TSystem> taken = UnregisterSystem(b);
    EXPECT_EQ(taken.get(), b);
    EXPECT_EQ(taken->Name, "B"); // alive: the caller decides when it goes
    EXPECT_EQ(Categories(), std::vector<std::string>{"Map"});
    EXPECT_EQ(SystemList->Count(), 2);

    // The pointer is valid only because taken still owns the system. Asking twice is harmless: the
    // result is null, the count stays and no event is sent.
    std::unique_ptr<TSystem> again = UnregisterSystem(b); // no longer in any list
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(SystemList->Count(), 2);

    // The assignment frees B, so b must not be used after this line.
    taken = UnregisterSystem(a);
    EXPECT_EQ(SystemList->CategorySystems(0), std::vector<TSystem*>{c});
    // Positions are those held before the removal. B was alone in category 1, hence "last", while
    // A leaves C behind in category 0. The failed second removal of B adds nothing.
    EXPECT_EQ(recorder.Events, (std::vector<std::string>{"-B 1.0 last", "-A 0.0"}));
    EXPECT_TRUE(ui.NothingShown());
    SystemList->RemoveListener(&recorder);
}

TEST(BuiltInSystems, TheTableListsTheCatalogueInItsOrder) {
    const auto table = BuiltInSystemTable();
    ASSERT_EQ(table.size(), 53u);
    EXPECT_STREQ(table.front().Name, "Cathala");
    EXPECT_STREQ(table[31].Name, "Hamilton Torus");
    EXPECT_STREQ(table.back().Name, "Neuron Model 2");
    std::vector<std::pair<std::string, int>> runs; // categories in order with their sizes
    std::set<std::string> names;
    for (const TBuiltInSystem& row : table) {
        // Only a change from the previous row starts a new run, so a category whose rows were
        // split up would appear twice and fail the comparison below.
        if (runs.empty() || runs.back().first != row.Category)
            runs.push_back({row.Category, 0});
        ++runs.back().second;
        // The set refuses a name it already holds, so a duplicate row is reported by name.
        EXPECT_TRUE(names.insert(row.Name).second) << row.Name;
    }
    // The sizes add up to the 53 rows checked above, so a row moved between categories fails here
    // even though the total stays right.
    EXPECT_EQ(runs,
              (std::vector<std::pair<std::string, int>>{
                  {"Map", 13}, {"Fractal", 10}, {"ODE", 24}, {"PDE (Diffusion)", 4}, {"Semi-discrete", 2}}));
}

TEST_F(CatalogueTest, RegisterBuiltInSystemsRegistersEveryRowThatHasItsClassInTableOrder) {
    RegisterBuiltInSystems();
    std::vector<std::string> expected;
    // Rows without a Create are left out of the expected names. The list is taken from the table
    // itself, so the test stays valid as rows gain one.
    for (const TBuiltInSystem& row : BuiltInSystemTable())
        if (row.Create)
            expected.push_back(row.Name);
    std::vector<std::string> registered;
    for (std::int32_t i = 0; i < SystemList->Count(); ++i) {
        registered.push_back(SystemList->Names(i));
        EXPECT_FALSE(SystemList->Objects(i)->IsUser);
        EXPECT_EQ(SystemList->Objects(i)->Name, SystemList->Names(i));
    }
    EXPECT_EQ(registered, expected);
}

// ---- The dialog ----

TEST_F(CatalogueTest, TheDialogListsEveryCategoryAndOpensOnTheFirstUntilASystemIsPicked) {
    Add("Cathala", "Map");
    TSystem* henon = Add("Henon1", "Map");
    TSystem* julia = Add("Julia", "Fractal");
    TChooseSystemForm dialog;
    TSystem* lorenz = Add("Lorenz", "ODE"); // registered while the dialog exists
    // Categories stand in the order in which they first appeared, with the late "ODE" at the end.
    EXPECT_EQ(dialog.CategoryNames(), (std::vector<std::string>{"Map", "Fractal", "ODE"}));
    ASSERT_EQ(dialog.CategoryBoxes.size(), 3u);
    EXPECT_EQ(dialog.CategoryBoxes[0]->count(), 2);

    // Cancel before any pick: the next opening starts on category 0, first system, again.
    bool ok = RunModal(
        dialog,
        [&] {
            EXPECT_EQ(dialog.CategoryListBox->currentRow(), 0);
            EXPECT_EQ(dialog.Panel1->currentWidget(), dialog.CategoryBoxes[0]);
            EXPECT_EQ(dialog.CategoryBoxes[0]->currentRow(), 0);
            // Moves away from the first category before cancelling, so that the next opening can
            // show that the move was not remembered.
            dialog.CategoryListBox->setCurrentRow(2);
            dialog.reject();
        },
        [&] { return dialog.Execute(); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(dialog.ChosenSystem(), nullptr);

    ok = RunModal(
        dialog,
        [&] {
            EXPECT_EQ(dialog.CategoryListBox->currentRow(), 0);
            EXPECT_EQ(dialog.Panel1->currentWidget(), dialog.CategoryBoxes[0]);
            // Row 1 of "Map" is Henon1, which differs from the preselected row 0, so the result
            // must come from this choice.
            dialog.CategoryBoxes[0]->setCurrentRow(1);
            dialog.OkBtn()->click();
        },
        [&] { return dialog.Execute(); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(dialog.ChosenSystem(), henon);

    // After a pick the dialog reopens as it was left; a double click picks too.
    ok = RunModal(
        dialog,
        [&] {
            EXPECT_EQ(dialog.CategoryListBox->currentRow(), 0);
            EXPECT_EQ(dialog.CategoryBoxes[0]->currentRow(), 1);
            dialog.CategoryListBox->setCurrentRow(2);
            EXPECT_EQ(dialog.Panel1->currentWidget(), dialog.CategoryBoxes[2]);
            QListWidget* box = dialog.CategoryBoxes[2];
            // Emits the list's signal directly instead of simulating the mouse. Nothing here
            // clicks OK, so the signal alone has to accept the dialog and make Execute return
            // true.
            emit box->itemDoubleClicked(box->item(0));
        },
        [&] { return dialog.Execute(); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(dialog.ChosenSystem(), lorenz);

    ok = RunModal(
        dialog,
        [&] {
            // The double click counted as a pick, so its category is the one remembered.
            EXPECT_EQ(dialog.CategoryListBox->currentRow(), 2);
            dialog.CancelBtn()->click();
        },
        [&] { return dialog.Execute(); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(dialog.ChosenSystem(), lorenz); // Cancel keeps the last pick
    (void)julia;
}

TEST_F(CatalogueTest, AfterTheRememberedCategoryIsRemovedTheDialogOpensOnAValidOne) {
    TSystem* a = Add("A", "Map");
    TSystem* b = Add("B", "ODE");
    TSystem* c = Add("C", "User systems", true);
    TChooseSystemForm dialog;
    // Pick C, the last category's only system.
    RunModal(
        dialog,
        [&] {
            // No system is selected by hand: OK takes the one already current in the category
            // shown, which can only be C.
            dialog.CategoryListBox->setCurrentRow(2);
            dialog.OkBtn()->click();
        },
        [&] { return dialog.Execute(); });
    ASSERT_EQ(dialog.ChosenSystem(), c);

    std::unique_ptr<TSystem> gone = UnregisterSystem(c);
    // Destroys the system while the dialog still exists, so the dialog must have dropped its
    // pointer when the system was unregistered.
    gone.reset();
    EXPECT_EQ(dialog.ChosenSystem(), nullptr); // never a freed object
    EXPECT_EQ(dialog.CategoryNames(), (std::vector<std::string>{"Map", "ODE"}));

    const bool ok = RunModal(
        dialog,
        [&] {
            // The remembered index 2 no longer exists with two categories left. Either remaining
            // one will do, so the checks ask only that the list, the active category and the
            // visible page agree on it.
            const int k = dialog.CategoryListBox->currentRow();
            ASSERT_GE(k, 0);
            ASSERT_LT(k, 2);
            EXPECT_EQ(dialog.ActiveCategory(), k);
            EXPECT_EQ(dialog.Panel1->currentWidget(), dialog.CategoryBoxes[std::size_t(k)]);
            EXPECT_EQ(dialog.CategoryBoxes[std::size_t(k)]->currentRow(), 0);
            dialog.OkBtn()->click();
        },
        [&] { return dialog.Execute(); });
    EXPECT_TRUE(ok);
    // A or B depends on the category the dialog fell back to, and both are valid.
    EXPECT_TRUE(dialog.ChosenSystem() == a || dialog.ChosenSystem() == b);
}

TEST_F(CatalogueTest, UserSystemsAreBlueUnlessSelected) {
    // These two are never registered: the colour depends only on the system passed in, the
    // selection flag and the palette.
    THenonTestSystem builtIn;
    THenonTestSystem user;
    user.IsUser = true;
    // Text and highlighted text get distinct fixed colours, so the result does not depend on the
    // desktop theme and each expected colour has one possible source. Selection wins over blue,
    // since blue text could be hard to read on a highlight.
    QPalette palette;
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    EXPECT_EQ(TSystemItemDelegate::TextColor(&user, false, palette), QColor(0, 0, 255));
    EXPECT_EQ(TSystemItemDelegate::TextColor(&builtIn, false, palette), QColor(Qt::black));
    EXPECT_EQ(TSystemItemDelegate::TextColor(&user, true, palette), QColor(Qt::white));
    EXPECT_EQ(TSystemItemDelegate::TextColor(&builtIn, true, palette), QColor(Qt::white));
}

TEST_F(CatalogueTest, TheDialogForgetsACatalogueThatGoesFirst) {
    Add("A", "Map");
    auto dialog = std::make_unique<TChooseSystemForm>();
    // Reverses the usual order of destruction: the list goes while the dialog is still attached to
    // it, and the dialog must empty its boxes at that moment.
    SystemList.reset();
    EXPECT_TRUE(dialog->CategoryBoxes.empty());
    dialog.reset(); // must not reach the freed catalogue
    // Gives the fixture a list again, so that the rest of the test and TearDown start from the
    // same state as in the other tests.
    SystemList = std::make_unique<TSystemList>();
}

} // namespace
} // namespace tv::test
