// The user-systems file: reading one system's keys, loading the file at start, and the writers that add,
// replace and remove entries without losing the entries this copy did not load.
#include "DialogTestSupport.h"

#include "core/ForcedSystem.h"
#include "core/SysList.h"
#include "core/System.h"
#include "ui/UserSysFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

namespace tv::test {
namespace {

// The keys of one system, written as the lines of a section.
std::unique_ptr<TSystem> ReadKeys(const std::string& lines) {
    // Puts the keys under a section named S and hands the reader a lookup into it. The lookup
    // gives nullopt for a key that is not there, which is how the reader tells a missing key from
    // an empty one.
    const TIniDocument text("[S]\r\n" + lines);
    return ReadUserSystem([&](std::string_view key) { return text.Value("S", key); });
}

// Returns the text of the error, or an empty string when the definition is accepted. A bad
// definition that slips through therefore shows up as a mismatch with the expected message.
std::string ReadError(const std::string& lines) {
    try {
        ReadKeys(lines);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TDiffEq3_2System& Forced(TSystem& s) {
    // The cast to a reference throws std::bad_cast for any other class, so each use also checks
    // that the Type key produced the right kind of system.
    return dynamic_cast<TDiffEq3_2System&>(s);
}

TEST(UserSystemKeys, ASystemIsReadFromItsKeys) {
    LoadEnglishTexts();
    // The check receives the system that was read from keys and tests only what matters for that
    // case. What holds for all cases is tested in the loop.
    struct Case {
        const char* keys;
        std::function<void(TSystem&)> check;
    };
    // Twenty parameters are the most a system may have; 21 is refused in the next test. The values
    // 1.5 to 20.5 all differ, so a shifted index would be noticed.
    std::string twenty = "Type=Diff. eq.\nCategory=C\nDimension=1\nText1= -x1\nNParam=20\n";
    for (int j = 1; j <= 20; ++j)
        twenty += "P" + std::to_string(j) + "=" + std::to_string(j) + ".5\n";
    // One case keeps a pointer to the characters of twenty, so that string must neither change nor
    // go away while the cases are in use.
    const std::vector<Case> cases{
        {"Type=Map\nCategory= Mine \nText1= x2\nText2= -x1 + p1*x2 \nText3=ignored\n",
         [](TSystem& s) {
             EXPECT_EQ(s.Dimension, 2); // a map without Dimension
             EXPECT_EQ(s.Category, " Mine ");
             // FormulaText keeps the blanks as they stand in the file, while Text holds one
             // trimmed equation per entry. Text3 lies beyond the dimension of 2 and is ignored.
             EXPECT_EQ(s.FormulaText, "y1= x2;y2= -x1 + p1*x2 ;");
             EXPECT_EQ(s.Text, (std::vector<std::string>{"y1 = x2", "y2 = -x1 + p1*x2"}));
             EXPECT_EQ(s.NParam, 0);
             EXPECT_FALSE(s.Compiled);
             EXPECT_TRUE(s.DefaultSlide.empty());
         }},
        {"Type=Map\nCategory=C\nDimension=1\nText1=p1*x1*(1-x1)\nNParam=1\nP1=3.5\nDefaultSlide=a b.ini\n",
         [](TSystem& s) {
             EXPECT_EQ(s.Dimension, 1); // a one-dimensional map from a hand-made file
             EXPECT_EQ(s.Text, (std::vector<std::string>{"y1 = p1*x1*(1-x1)"}));
             // Parameters are counted from 1, so P1 is Params[1].
             EXPECT_EQ(s.Params[1], 3.5L);
             EXPECT_EQ(s.DefaultSlide, "a b.ini");
         }},
        {"Type=Diff. eq. with 3/2 deg. of freedom\nCategory=C\nDimension=3\nText1= x2\nText2= -x1\n",
         [](TSystem& s) {
             // A system of this type has two equations whatever the file says: the 3 given here is
             // not used, and the cases further down leave the key out.
             EXPECT_EQ(s.Dimension, 2);
             EXPECT_EQ(s.Text, (std::vector<std::string>{"x1' = x2", "x2' = -x1"}));
             // Without a Frequency key the frequency is the number 1 and is tied to no parameter.
             EXPECT_FALSE(Forced(s).FrequencyByParam);
             EXPECT_EQ(Forced(s).GetFrequency(), 1.0L);
         }},
        {twenty.c_str(),
         [](TSystem& s) {
             EXPECT_EQ(s.NParam, 20);
             for (int j = 1; j <= 20; ++j)
                 EXPECT_EQ(s.Params[std::size_t(j)], j + 0.5L);
         }},
        {"Type=Diff. eq.\nCategory=C\nDimension=1\nText1=x1\nNParam=0\nP1=5\n",
         [](TSystem& s) {
             // NParam decides how many values are read, so the P1 in the file is ignored when the
             // count is 0.
             EXPECT_EQ(s.NParam, 0);
             EXPECT_EQ(s.Params[1], 0);
         }},
        {"Type=Diff. eq.\nCategory=C\nDimension=1\nText1=x1\nNParam=2\nP2=0.25\n",
         [](TSystem& s) {
             EXPECT_EQ(s.Params[1], 0); // a missing value is 0
             EXPECT_EQ(s.Params[2], 0.25L);
         }},
        {"Type=Diff. eq. with 3/2 deg. of freedom\nCategory=C\nText1=x2\nText2=-x1\nNParam=2\nFrequency=P2\n",
         [](TSystem& s) {
             // "P" followed by a number ties the frequency to that parameter, here the second of
             // two.
             EXPECT_TRUE(Forced(s).FrequencyByParam);
             EXPECT_EQ(Forced(s).FrequencyParam, 2);
         }},
        {"Type=Diff. eq. with 3/2 deg. of freedom\nCategory=C\nText1=x2\nText2=-x1\nFrequency=abc\n",
         [](TSystem& s) { EXPECT_EQ(Forced(s).GetFrequency(), 1.0L); }},
        {"Type=Diff. eq. with 3/2 deg. of freedom\nCategory=C\nText1=x2\nText2=-x1\nFrequency=Pq\n",
         [](TSystem& s) { EXPECT_EQ(Forced(s).GetFrequency(), 1.0L); }},
        {"Type=Diff. eq. with 3/2 deg. of freedom\nCategory=C\nText1=x2\nText2=-x1\nFrequency=P0\n",
         [](TSystem& s) {
             // P0 names no parameter and falls back to 1, just as "abc" and "Pq" do. P25 is a
             // proper parameter number but beyond NParam, and the next test shows it being
             // refused.
             EXPECT_FALSE(Forced(s).FrequencyByParam);
             EXPECT_EQ(Forced(s).GetFrequency(), 1.0L);
         }},
        {"Type=Diff. eq. with 3/2 deg. of freedom\nCategory=C\nText1=x2\nText2=-x1\nFrequency=2.5E-7\n",
         [](TSystem& s) { EXPECT_EQ(Forced(s).GetFrequency(), 2.5E-7L); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::unique_ptr<TSystem> system;
        // The assertion ends the test if reading throws, so the null pointer is not dereferenced
        // below.
        ASSERT_NO_THROW(system = ReadKeys(c.keys));
        EXPECT_TRUE(system->IsUser);
        // The name is not among a system's keys. It is given when the system is registered.
        EXPECT_TRUE(system->Name.empty());
        c.check(*system);
    }
}

TEST(UserSystemKeys, ABadDefinitionIsRefusedWithWhatIsWrong) {
    LoadEnglishTexts();
    // Every expected message starts with this line. Where there is more to say, the key or value
    // at fault follows after a "\r\n".
    const std::string failed = "Error: Failed to read configuration file";
    // With Text2 present the number of equations is right, so it is the formula itself that gets
    // refused.
    const std::string longText(2000, 'x');
    // The type is matched with its letter case, so "map" is unknown. A map without Dimension has
    // two equations, so Text1 alone is an invalid entry, while a differential equation must state
    // its dimension. NParam may run from 0 to 20, and numbers take a decimal point, not a comma.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Category=C\nText1=x1\n", failed},
        {"Type=map\nCategory=C\nText1=x1\n", failed + "\r\nError: System of unknown type map"},
        {"Type=Diffusion 3D\nCategory=C\nDimension=1\nText1=x1\n",
         failed + "\r\nError: System of unknown type Diffusion 3D"},
        {"Type=Diffusion 1D\nCategory=C\nDimension=11\nText1=x1\n", failed + "\r\nDimension=11"},
        {"Type=Map\nText1=x1\n", failed},
        {"Type=Map\nCategory= \t \nText1=x1\n", failed},
        {"Type=Diff. eq.\nCategory=C\nText1=x1\n", failed},
        {"Type=Diff. eq.\nCategory=C\nDimension=two\nText1=x1\n",
         failed + "\r\n'two' is not a valid integer value"},
        {"Type=Diff. eq.\nCategory=C\nDimension=11\nText1=x1\n", failed + "\r\nDimension=11"},
        {"Type=Map\nCategory=C\nDimension=0\n", failed + "\r\nDimension=0"},
        {"Type=Map\nCategory=C\nDimension=-2\n", failed + "\r\nDimension=-2"},
        {"Type=Map\nCategory=C\nText1=x2\n", failed + "\r\nError: Invalid entry of system's notation"},
        {"Type=Map\nCategory=C\nText1=" + longText + "\nText2=x1\n",
         failed + "\r\nError: Invalid entry of system's notation"},
        {"Type=Map\nCategory=C\nText1=x2\nText2=x1\nNParam=21\n", failed + "\r\nNParam=21"},
        {"Type=Map\nCategory=C\nText1=x2\nText2=x1\nNParam=-1\n", failed + "\r\nNParam=-1"},
        {"Type=Map\nCategory=C\nText1=x2\nText2=x1\nNParam=1\nP1=1,5\n",
         failed + "\r\n'1,5' is not a valid floating point value"},
        {"Type=Diff. eq. with 3/2 deg. of freedom\nCategory=C\nText1=x2\nText2=-x1\nFrequency=P25\n",
         failed + "\r\nFrequency=P25"},
        {"Type=Map\nCategory=a\rb\nText1=x2\nText2=x1\n", failed + "\r\nCategory"},
    };
    for (const auto& [keys, error] : cases) {
        // The trace is cut to 80 characters, which keeps the case with 2000 characters readable.
        SCOPED_TRACE(keys.substr(0, 80));
        EXPECT_EQ(ReadError(keys), error);
    }
}

// A catalogue and a user-systems file of their own for each test.
class UserSysFileTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        // The program's catalogue is moved aside and replaced by an empty one, so the tests see
        // just the systems they register themselves.
        savedList_ = std::move(SystemList);
        SystemList = std::make_unique<TSystemList>();
        savedFile_ = UserSystemsFileName;
        UserSystemsFileName = dir_.filePath("TvSys.TVS").toStdString();
        // Without a guard, writing is allowed. A test that needs a refusal sets its own.
        SetUserSystemsWriteGuard(nullptr);
    }
    void TearDown() override {
        // The globals are put back before the base class cleans up. Assigning SystemList destroys
        // the test's catalogue, and with it every system that Register returned a reference to.
        SetUserSystemsWriteGuard(nullptr);
        UserSystemsFileName = savedFile_;
        SystemList = std::move(savedList_);
        DialogTest::TearDown();
    }
    static void WriteFile(const std::string& content) {
        // The file is opened without the Text flag, so the "\r\n" in the content is stored byte
        // for byte. Opening for writing alone also empties an existing file first.
        QFile f(QString::fromStdString(UserSystemsFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.data(), qint64(content.size()));
    }
    static std::string FileText() {
        QFile f(QString::fromStdString(UserSystemsFileName));
        // The marker keeps a file that cannot be opened apart from an empty one.
        if (!f.open(QIODevice::ReadOnly))
            return "<none>";
        return f.readAll().toStdString();
    }
    static bool FileExists() { return QFile::exists(QString::fromStdString(UserSystemsFileName)); }
    // Registers a user system read from `keys` under `name`.
    static TSystem& Register(const std::string& name, const std::string& keys) {
        std::unique_ptr<TSystem> system = ReadKeys(keys);
        // The reference is taken before ownership passes to the catalogue. It refers to the object
        // and not to the pointer, so s.Category stays valid in the call below whatever order the
        // arguments are evaluated in. The result may be used for as long as the catalogue keeps
        // the system.
        TSystem& s = *system;
        RegisterSystem(name, s.Category, s.DefaultSlide, std::move(system));
        return s;
    }
    static std::vector<std::string> Registered() {
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < SystemList->Count(); ++i)
            names.push_back(SystemList->Names(i));
        return names;
    }

private:
    // The directory and all files in it are removed when the fixture is destroyed.
    QTemporaryDir dir_;
    std::unique_ptr<TSystemList> savedList_;
    std::string savedFile_;
};

const char* const OscillatorKeys = "Type=Diff. eq.\nCategory=Mine\nDimension=2\nText1= x2\nText2= -p1*x1\n"
                                   "NParam=1\nP1=0.5\n";

TEST_F(UserSysFileTest, TheFirstSystemCreatesTheFileAndLaterOnesAreAdded) {
    // The file must not exist yet, so the first append is what creates it.
    EXPECT_FALSE(FileExists());
    TSystem& oscillator = Register("Oscillator", OscillatorKeys);
    EXPECT_TRUE(AppendUserSystem(oscillator));
    TSystem& forced = Register("Forced", "Type=Diff. eq. with 3/2 deg. of freedom\nCategory=ODE\nText1=x2\n"
                                         "Text2=-x1+p2*cos(t)\nNParam=2\nP1=2.5E-7\nP2=-3\nFrequency=P1\n");
    // The slide is set on the registered system after it was read, so the writer has to take it
    // from the object.
    forced.DefaultSlide = "forced.ini";
    EXPECT_TRUE(AppendUserSystem(forced));
    TSystem& logistic = Register("Logistic", "Type=Map\nCategory=Maps\nDimension=1\nText1=p1*x1*(1-x1)\n"
                                             "NParam=1\nP1=3.75\n");
    EXPECT_TRUE(AppendUserSystem(logistic));
    // Setting a number replaces the link to P1, so the file must later hold "Frequency=0.5" and no
    // longer "Frequency=P1".
    Forced(forced).SetFrequencyValue(0.5L);
    forced.Params[1] = 1.0L / 3;
    EXPECT_TRUE(ReplaceUserSystem(forced)); // moves to the end
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front();
    // The text is compared as a whole, which fixes the order of the keys, the line ends and the
    // blank line before each section. Formulas get one blank after "=" even if they were read
    // without it. The dimension is written for the forced system although its keys had none, and
    // 1/3 is written with 15 digits.
    EXPECT_EQ(FileText(), "# Tavrel user-defined systems configuration file\r\n"
                          "\r\n"
                          "[User-defined systems]\r\n"
                          "Count=3\r\n"
                          "S1=Oscillator\r\n"
                          "S2=Logistic\r\n"
                          "S3=Forced\r\n"
                          "\r\n"
                          "[Oscillator]\r\n"
                          "Type=Diff. eq.\r\n"
                          "Category=Mine\r\n"
                          "Dimension=2\r\n"
                          "Text1= x2\r\n"
                          "Text2= -p1*x1\r\n"
                          "NParam=1\r\n"
                          "P1=0.5\r\n"
                          "\r\n"
                          "[Logistic]\r\n"
                          "Type=Map\r\n"
                          "Category=Maps\r\n"
                          "Dimension=1\r\n"
                          "Text1= p1*x1*(1-x1)\r\n"
                          "NParam=1\r\n"
                          "P1=3.75\r\n"
                          "\r\n"
                          "[Forced]\r\n"
                          "Type=Diff. eq. with 3/2 deg. of freedom\r\n"
                          "Category=ODE\r\n"
                          "Dimension=2\r\n"
                          "Text1= x2\r\n"
                          "Text2= -x1+p2*cos(t)\r\n"
                          "NParam=2\r\n"
                          "P1=0.333333333333333\r\n"
                          "P2=-3\r\n"
                          "Frequency=0.5\r\n"
                          "DefaultSlide=forced.ini\r\n");

    // What is written reads back as the same systems.
    const auto keys = UserSystemFileKeys(forced);
    // Replacing the catalogue destroys the system behind forced, so its keys had to be taken
    // before this line. From here on forced must not be used.
    SystemList = std::make_unique<TSystemList>();
    EXPECT_TRUE(LoadUserSystemsFile(UserSystemsFileName).empty());
    ASSERT_EQ(Registered(), (std::vector<std::string>{"Oscillator", "Logistic", "Forced"}));
    TSystem& again = *SystemList->Objects(2);
    EXPECT_EQ(again.Category, "ODE");
    EXPECT_EQ(again.DefaultSlide, "forced.ini");
    EXPECT_EQ(Forced(again).GetFrequency(), 0.5L);
    EXPECT_EQ(again.Text, (std::vector<std::string>{"x1' = x2", "x2' = -x1+p2*cos(t)"}));
    // The keys are compared instead of the parameter values, because 0.333333333333333 does not
    // read back as exactly 1/3.
    EXPECT_EQ(UserSystemFileKeys(again), keys);
}

TEST_F(UserSysFileTest, BrokenFilesLoadWhatIsGoodAndLoseNothingLater) {
    // Each content starts with this head and continues with its own Count and S lines, so the
    // cases differ just in what is broken.
    const std::string head =
        "# Tavrel user-defined systems configuration file\r\n\r\n[User-defined systems]\r\n";
    auto section = [](const std::string& name, const std::string& keys) {
        return "\r\n[" + name + "]\r\n" + keys;
    };
    const std::string good =
        "Type=Map\r\nCategory=Maps\r\nDimension=2\r\nText1= x2\r\nText2= -x1\r\nNParam=0\r\n";
    const std::string ode = "Type=Diff. eq.\r\nCategory=ODE\r\nDimension=1\r\nText1= -x1\r\nNParam=0\r\n";
    // The field loaded lists the names that must end up in the catalogue. The number of entries in
    // reported is also the number of reports expected, so an empty list means that nothing may be
    // reported.
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> loaded;
        std::vector<std::string> reported; // a text each report holds, in order
    };
    // A bad entry is reported and the entries after it are still loaded. A count that is too high
    // gives a single report naming all the missing numbers, here "S3, S4". If the count itself is
    // no number or is negative, nothing is loaded, not even S1. Of two names that differ just in
    // letter case, the first one wins.
    const std::vector<Case> cases{
        {"bad dimension",
         head + "Count=3\r\nS1=Good\r\nS2=Bad\r\nS3=After\r\n" + section("Good", good) +
             section("Bad", "Type=Diff. eq.\r\nCategory=ODE\r\nDimension=12\r\nText1= x1\r\n") +
             section("After", ode),
         {"Good", "After"},
         {"[Bad]: Error: Failed to read configuration file\r\nDimension=12"}},
        {"bad count",
         head + "Count=4\r\nS1=Good\r\nS2=After\r\n" + section("Good", good) + section("After", ode),
         {"Good", "After"},
         {"S3, S4"}},
        {"count not a number", head + "Count=many\r\nS1=Good\r\n" + section("Good", good), {}, {"'many'"}},
        {"negative count", head + "Count=-5\r\nS1=Good\r\n" + section("Good", good), {}, {"\r\nCount=-5"}},
        {"missing section",
         head + "Count=3\r\nS1=Good\r\nS2=Lost\r\nS3=After\r\n" + section("Good", good) +
             section("After", ode),
         {"Good", "After"},
         {"[Lost]: Error: Failed to read configuration file"}},
        {"names differing in case",
         head + "Count=2\r\nS1=Good\r\nS2=GOOD\r\n" + section("Good", good) + section("GOOD", ode),
         {"Good"},
         {"[GOOD]: System name is not unique!: GOOD"}},
        {"a formula of 2000 characters",
         head + "Count=2\r\nS1=Long\r\nS2=Good\r\n" +
             section("Long", "Type=Diff. eq.\r\nCategory=ODE\r\nDimension=1\r\nText1= " +
                                 std::string(2000, '1') + "\r\n") +
             section("Good", good),
         {"Good"},
         {"[Long]: Error: Failed to read configuration file\r\nError: Invalid entry of system's notation"}},
        {"a diffusion system",
         head + "Count=2\r\nS1=Heat\r\nS2=Good\r\n" +
             section("Heat", "Type=Diffusion 1D\r\nCategory=PDE\r\nDimension=1\r\nText1= d2x(u1)\r\n") +
             section("Good", good),
         {"Heat", "Good"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty catalogue. Otherwise "Good" from the case before would
        // make the next "Good" a duplicate.
        SystemList = std::make_unique<TSystemList>();
        ui.Messages.clear();
        WriteFile(c.content);
        const std::vector<std::string> reports = LoadUserSystemsFile(UserSystemsFileName);
        EXPECT_EQ(Registered(), c.loaded);
        ASSERT_EQ(reports.size(), c.reported.size());
        // The check looks for the expected text anywhere in the report, since the rest of the
        // wording is not fixed here.
        for (std::size_t k = 0; k < reports.size(); ++k)
            EXPECT_NE(reports[k].find(c.reported[k]), std::string::npos) << reports[k];
        EXPECT_EQ(FileText(), c.content); // reading never changes the file

        // A later addition keeps every entry as it stands.
        TSystem& fresh = Register("Fresh", OscillatorKeys);
        // The addition may be refused for a damaged list, and the test does not say for which. It
        // checks both outcomes: after a refusal the file is untouched and one message is shown,
        // and after a success no earlier entry is lost.
        const bool written = AppendUserSystem(fresh);
        const TIniDocument before(c.content);
        const TIniDocument after(FileText());
        if (!written) {
            EXPECT_EQ(FileText(), c.content);
            EXPECT_EQ(ui.Messages.size(), 1u);
            continue;
        }
        // The names are taken from the file's own list and not from the catalogue, so entries that
        // failed to load are covered as well. The new name must come last.
        const TUserSystemsList listed = ReadUserSystemsList(before);
        std::vector<std::string> names = listed.Names;
        names.push_back("Fresh");
        EXPECT_EQ(ReadUserSystemsList(after).Names, names);
        for (const std::string& name : listed.Names) {
            // A name may be listed without having a section, as "Lost" is. For such an entry only
            // the name in the list can be compared.
            if (before.HasSection(name)) {
                ASSERT_TRUE(after.HasSection(name)) << name;
                // The lines are compared as they stand in the file, so an entry must be carried
                // over unchanged and not written anew from a loaded system.
                EXPECT_EQ(*after.SectionLines(name), *before.SectionLines(name)) << name;
            }
        }
        EXPECT_TRUE(ui.Messages.empty());
    }
}

TEST_F(UserSysFileTest, RemovingASystemKeepsEveryOtherEntryAsItStands) {
    // Two entries cannot be loaded: "Bad" has a dimension of 99, and "first" equals "First" apart
    // from its letter case. Both must survive the removal of "First".
    const std::string content =
        "# Tavrel user-defined systems configuration file\r\n\r\n[User-defined systems]\r\nCount=5\r\n"
        "S1=First\r\nS2=Bad\r\nS3=Heat\r\nS4=Third\r\nS5=first\r\n\r\n"
        "[First]\r\nType=Diff. eq.\r\nCategory=ODE\r\nDimension=1\r\nText1= -x1\r\nNParam=0\r\n\r\n"
        "[Bad]\r\nType=Map\r\nCategory=Maps\r\nDimension=99\r\n\r\n"
        "[Heat]\r\nType=Diffusion 2D\r\nCategory=PDE\r\nDimension=1\r\nText1= d2x(u1)+d2y(u1)\r\n\r\n"
        "[Third]\r\nType=Map\r\nCategory=Maps\r\nText1= x2\r\nText2= x1\r\n\r\n"
        "[first]\r\nType=Map\r\nCategory=Maps\r\nText1= x1\r\nText2= x2\r\n";
    WriteFile(content);
    EXPECT_EQ(LoadUserSystemsFile(UserSystemsFileName).size(), 2u); // Bad, and "first" after "First"
    ASSERT_EQ(Registered(), (std::vector<std::string>{"First", "Heat", "Third"}));

    // The system passed is the one to leave out of the file. Index 0 is "First", the first one
    // loaded.
    EXPECT_TRUE(RewriteUserSystems(SystemList->Objects(0)));
    EXPECT_TRUE(ui.Messages.empty());
    // The remaining four entries are renumbered without a gap. The section "[first]" stays, so
    // sections are matched by their exact name here. "[Third]" still has no Dimension or NParam,
    // which shows that it was copied and not rewritten.
    EXPECT_EQ(FileText(),
              "# Tavrel user-defined systems configuration file\r\n\r\n[User-defined systems]\r\nCount=4\r\n"
              "S1=Bad\r\nS2=Heat\r\nS3=Third\r\nS4=first\r\n\r\n"
              "[Bad]\r\nType=Map\r\nCategory=Maps\r\nDimension=99\r\n\r\n"
              "[Heat]\r\nType=Diffusion 2D\r\nCategory=PDE\r\nDimension=1\r\nText1= d2x(u1)+d2y(u1)\r\n\r\n"
              "[Third]\r\nType=Map\r\nCategory=Maps\r\nText1= x2\r\nText2= x1\r\n\r\n"
              "[first]\r\nType=Map\r\nCategory=Maps\r\nText1= x1\r\nText2= x2\r\n");
}

TEST_F(UserSysFileTest, ASystemTheFileLacksIsAddedWithTheNextChange) {
    // The system is registered but not appended, so the catalogue knows it and the file does not.
    TSystem& lost = Register("Lost", OscillatorKeys); // its own write failed earlier
    TSystem& next = Register("Next", OscillatorKeys);
    EXPECT_TRUE(AppendUserSystem(next));
    // The appended system comes first, and the one the file lacked follows it.
    EXPECT_EQ(ListedUserSystems(), (std::vector<std::string>{"Next", "Lost"}));
    // A registered system that is missing from the file would be added by a write. Naming it as
    // the one to remove has to keep it out.
    EXPECT_TRUE(RewriteUserSystems(&lost));
    EXPECT_EQ(ListedUserSystems(), (std::vector<std::string>{"Next"}));
}

TEST_F(UserSysFileTest, AFailedWriteIsShownAndLeavesTheFileAsItWas) {
    TSystem& first = Register("First", OscillatorKeys);
    ASSERT_TRUE(AppendUserSystem(first));
    const std::string before = FileText();
    TSystem& second = Register("Second", OscillatorKeys);

    // This copy may not write now.
    SetUserSystemsWriteGuard([] { return std::string("another copy holds the lock"); });
    // The guard returns the reason why writing is not allowed, and an empty text would mean that
    // it is. Both ways of changing the file must ask it first.
    EXPECT_FALSE(AppendUserSystem(second));
    EXPECT_FALSE(RewriteUserSystems(&first));
    // Two refused calls give two equal messages, each ending with the guard's reason.
    EXPECT_EQ(ui.Messages, std::vector<std::string>(2, "Error: Failed to write configuration file:\r\n"
                                                       "another copy holds the lock"));
    EXPECT_EQ(FileText(), before);
    SetUserSystemsWriteGuard(nullptr);
    ui.Messages.clear();

    // The disk takes no more than the old file's size.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write call fails with an error that the writer can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The file with a second system is longer than the present one, so it cannot be written in
    // full. Only the soft limit is lowered, because a process may raise that one again up to the
    // hard limit.
    small.rlim_cur = before.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = AppendUserSystem(second);
    // The limit and the signal handler are put back before anything is checked. A failed ASSERT
    // returns at once and would leave both changed for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    ASSERT_EQ(ui.Messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The rest of the message depends on the system.
    EXPECT_EQ(ui.Messages[0].rfind("Error: Failed to write configuration file:\r\n", 0), 0u)
        << ui.Messages[0];
    // The old content must still be complete, so a write that fails halfway may not have touched
    // it.
    EXPECT_EQ(FileText(), before);

    // A definition that would not read back is not written.
    ui.Messages.clear();
    // A line break in the category is refused on reading, so a system holding one must not get
    // into the file.
    second.Category = "two\r\nlines";
    EXPECT_FALSE(AppendUserSystem(second));
    EXPECT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(FileText(), before);
}

TEST_F(UserSysFileTest, AFileNameThatIsNoRegularFileIsReportedAndNeverWritten) {
    // Opening a pipe for reading normally waits until someone writes to it. Nobody does here, so a
    // loader that simply opened the name would hang.
    const std::string fifo = UserSystemsFileName + ".fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = UserSystemsFileName + ".d";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    // The file is one byte larger than the limit, the smallest size that has to be refused.
    const std::string huge = UserSystemsFileName + ".huge";
    {
        QFile f(QString::fromStdString(huge));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(MaxUserSystemsFileBytes) + 1)); // sparse: no disk space is taken
    }
    const std::string file = UserSystemsFileName;
    // /dev/zero never reaches an end, so reading it whole would not finish. The other three are a
    // pipe, a directory and a file that is too large.
    for (const std::string& name : {std::string("/dev/zero"), fifo, folder, huge}) {
        SCOPED_TRACE(name);
        // The same name is registered in each pass, and a catalogue kept from the pass before
        // would hold it already.
        SystemList = std::make_unique<TSystemList>();
        UserSystemsFileName = name;
        const std::vector<std::string> reports = LoadUserSystemsFile(name);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].rfind("Error: Failed to read configuration file\r\n", 0), 0u) << reports[0];
        EXPECT_EQ(SystemList->Count(), 0);
        // Listing the names must also cope with such a file and simply gives none.
        EXPECT_TRUE(ListedUserSystems().empty());
        ui.Messages.clear();
        EXPECT_FALSE(AppendUserSystem(Register("Oscillator", OscillatorKeys)));
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].rfind("Error: Failed to write configuration file:\r\n", 0), 0u)
            << ui.Messages[0];
    }
    UserSystemsFileName = file;
    // The refused writes may neither replace the large file nor leave anything inside the
    // directory.
    EXPECT_EQ(QFileInfo(QString::fromStdString(huge)).size(), qint64(MaxUserSystemsFileBytes) + 1);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(UserSysFileTest, ANewNameMustBeFreeInAnyLetterCase) {
    Register("Oscillator", OscillatorKeys);
    // The file lists a name that the catalogue does not hold, as happens with an entry that failed
    // to load. That name is taken as well.
    WriteFile("# c\r\n\r\n[User-defined systems]\r\nCount=1\r\nS1=Unloaded\r\n");
    const std::string taken = "System name is not unique!: ";
    // An empty problem means that the name is free. "User-defined systems" is taken because the
    // list itself is stored in a section of that name. A name with a line break, or one made of
    // blanks, is refused with the text used for bad definitions.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Pendulum", ""},
        {"oscillator", taken + "oscillator"},
        {"OSCILLATOR", taken + "OSCILLATOR"},
        {"unloaded", taken + "unloaded"},
        {"user-defined systems", taken + "user-defined systems"},
        {"two\rlines", "Error: Failed to read configuration file"},
        {"  ", "Error: Failed to read configuration file"},
    };
    for (const auto& [name, problem] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(UserSystemNameProblem(name), problem);
    }
}

TEST(IniText, KeepsTheWritersLayout) {
    // The input mixes "\n" with "\r\n", has two blank lines between the sections and a line of
    // blanks inside [B].
    TIniDocument text("# comment\n\n[A]\nx=1\n\n\n[B]\r\ny=2\r\n  \r\nz=3\r\n");
    EXPECT_EQ(text.Value("A", "x"), "1");
    EXPECT_EQ(text.Value("B", "z"), "3");
    // A missing key and a missing section both give nullopt, so a caller cannot tell the two
    // apart.
    EXPECT_EQ(text.Value("B", "x"), std::nullopt);
    EXPECT_EQ(text.Value("C", "x"), std::nullopt);
    // A new key goes after the last key of its section, an existing one is replaced where it
    // stands, and a section that is not there yet is added at the end.
    text.SetValue("A", "w", "new");
    text.SetValue("B", "y", "two");
    text.SetValue("C", "k", "v");
    // All line ends become "\r\n", one blank line remains between sections, and the line of blanks
    // inside [B] is gone. The leading comment stays.
    EXPECT_EQ(text.Text(),
              "# comment\r\n\r\n[A]\r\nx=1\r\nw=new\r\n\r\n[B]\r\ny=two\r\nz=3\r\n\r\n[C]\r\nk=v\r\n");
    // The old lines of the section are dropped, so x and w are gone, and the section moves to the
    // end, behind [C]. ReplaceUserSystem shows the same order in the file test above.
    text.PutSection("A", {{"q", "1"}});
    text.RemoveSection("B");
    EXPECT_EQ(text.Text(), "# comment\r\n\r\n[C]\r\nk=v\r\n\r\n[A]\r\nq=1\r\n");
    // A key is its exact name followed by '='; the first section of a name counts.
    const TIniDocument twice("[S]\nText10=b\nText1=a\n[S]\nText1=c\n");
    EXPECT_EQ(twice.Value("S", "Text1"), "a");
}

} // namespace
} // namespace tv::test
