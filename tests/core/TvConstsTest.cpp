// The two-language text table: completeness of both languages, placeholders, accelerators and line
// breaks that must survive translation, and the loaders' handling of the string table.
#include "core/TvConsts.h"
#include "core/StringTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tv {
namespace {

// Texts that may read the same in both languages. None do today; a name or a pure format added to
// the table would be listed here.
const std::set<int> kSameInBothLanguages = {};

// An English id is the Russian id plus this offset, so the text with Russian id 4110 has the
// English id 14110.
constexpr int kEnglishOffset = 10000;

// The placeholders of a text in order: %s, %d, %g, %.0n and the like, and %%.
std::vector<std::string> Placeholders(const std::string& text) {
    // The pair %% is matched as a whole, so "%%d" gives "%%" and not a stray "%d". In "%.0n" the
    // dot and the digit are the optional middle part. The expression is static so that it is
    // compiled once and not for each text.
    static const std::regex placeholder(R"(%(%|\.?[0-9]*[sdgn]))");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator();
         ++it)
        found.push_back(it->str());
    return found;
}

// The signed result of std::count becomes unsigned here, which is why the tests compare it with
// literals such as 1u.
std::size_t Count(const std::string& text, char c) {
    return std::count(text.begin(), text.end(), c);
}

// Both languages of every text, taken through the loaders as the main window does.
struct Languages {
    // The maps hold copies, because the table's entries point at the shared text variables and the
    // next load overwrites those.
    std::map<int, std::string> english; // by Russian id
    std::map<int, std::string> russian;
};

// Each language is copied before the other is loaded. The last load puts English back, so a caller
// starts from the same state whatever was loaded before.
Languages LoadBoth() {
    Languages both;
    LoadEnglishTexts();
    for (const UiText& entry : UiTextTable())
        both.english[entry.russianId] = *entry.text;
    LoadRussianTexts();
    for (const UiText& entry : UiTextTable())
        both.russian[entry.russianId] = *entry.text;
    LoadEnglishTexts();
    return both;
}

class TvConstsTest : public ::testing::Test {
protected:
    // Other tests of this program expect the English texts.
    void TearDown() override { LoadEnglishTexts(); }
};

TEST_F(TvConstsTest, TableHoldsTheTextsOfBothIdRanges) {
    const std::span<const UiText> table = UiTextTable();
    // The number of texts is fixed here, so adding or removing a table entry means changing it,
    // and an id outside 1000 to 4430 means changing the bounds below.
    EXPECT_EQ(table.size(), 173u);
    std::set<int> ids;
    std::set<const std::string*> variables;
    for (const UiText& entry : table) {
        EXPECT_GE(entry.russianId, 1000);
        EXPECT_LE(entry.russianId, 4430);
        EXPECT_TRUE(ids.insert(entry.russianId).second) << "id " << entry.russianId << " twice";
        // If two entries shared a variable, the text loaded for one would be overwritten by the
        // other.
        EXPECT_TRUE(variables.insert(entry.text).second) << "variable of " << entry.russianId << " twice";
    }
}

// The ids found in the string table and the ids derived from the text table are compared in both
// directions, so an extra entry fails as well as a missing one.
TEST_F(TvConstsTest, StringTableHasEveryTextInBothLanguagesAndNothingElse) {
    std::map<int, int> seen;
    // Counting, where a set would do for presence, lets the test notice an id that is listed
    // twice.
    for (const StringTableEntry& entry : StringTableEntries())
        ++seen[entry.id];
    std::set<int> expected;
    for (const UiText& entry : UiTextTable()) {
        expected.insert(entry.russianId);
        expected.insert(entry.russianId + kEnglishOffset);
    }
    // Captions are 20 apart and each has a second id 10 above its first. A caption added after the
    // last one is reported as unexpected until the end of this loop is moved.
    for (int id = ReverseTimeCaptionId; id <= UncertaintyExponentCaptionId; id += 20) {
        expected.insert(id);
        expected.insert(id + 10);
    }
    for (const auto& [id, count] : seen) {
        EXPECT_EQ(count, 1) << "string-table id " << id;
        EXPECT_TRUE(expected.count(id)) << "unexpected string-table id " << id;
    }
    for (int id : expected)
        EXPECT_TRUE(seen.count(id)) << "missing string-table id " << id;
}

// A variable that a loader skipped would keep the text of the language before it, so equality with
// the saved text of the other language shows a missed entry.
TEST_F(TvConstsTest, NoTextOfTheOtherLanguageRemainsAfterASwitch) {
    const Languages both = LoadBoth();

    // Every text as loaded in English, compared with the same variable after the switch to Russian.
    LoadEnglishTexts();
    // Russian is loaded directly over English, so whatever this call does not replace is still
    // English when the loop compares it.
    LoadRussianTexts();
    EXPECT_TRUE(CurrentLanguageIsRussian());
    for (const UiText& entry : UiTextTable()) {
        EXPECT_FALSE(entry.text->empty()) << entry.russianId;
        if (!kSameInBothLanguages.count(entry.russianId)) {
            EXPECT_NE(*entry.text, both.english.at(entry.russianId)) << "English left at " << entry.russianId;
        }
    }

    LoadEnglishTexts();
    EXPECT_FALSE(CurrentLanguageIsRussian());
    for (const UiText& entry : UiTextTable()) {
        EXPECT_FALSE(entry.text->empty()) << entry.russianId;
        if (!kSameInBothLanguages.count(entry.russianId)) {
            EXPECT_NE(*entry.text, both.russian.at(entry.russianId)) << "Russian left at " << entry.russianId;
        }
    }

    // The start-up wordings are English too: Russian replaces every one of them.
    LoadEnglishDefaults();
    // The start-up wordings differ from the English string table in places, for instance "Draw
    // type:" against "Plot type:", so both.english cannot serve for this comparison and they are
    // saved separately.
    std::map<int, std::string> defaults;
    for (const UiText& entry : UiTextTable())
        defaults[entry.russianId] = *entry.text;
    LoadRussianTexts();
    for (const UiText& entry : UiTextTable())
        if (!kSameInBothLanguages.count(entry.russianId)) {
            EXPECT_NE(*entry.text, defaults.at(entry.russianId)) << entry.russianId;
        }
}

TEST_F(TvConstsTest, TranslationKeepsPlaceholdersAcceleratorsLineBreaksAndFilterFields) {
    const Languages both = LoadBoth();
    for (const auto& [id, english] : both.english) {
        const std::string& russian = both.russian.at(id);
        SCOPED_TRACE("text " + std::to_string(id + kEnglishOffset));
        // The lists are compared position by position, so a translation that swaps %s and %d fails
        // even though it holds the same placeholders.
        EXPECT_EQ(Placeholders(english), Placeholders(russian));
        // Russian must have exactly one accelerator mark where English has at least one, and none
        // where English has none. The English count itself is not limited to one.
        EXPECT_EQ(Count(russian, '&'), Count(english, '&') > 0 ? 1u : 0u);
        EXPECT_EQ(Count(english, '\n'), Count(russian, '\n'));
        // Loaded texts break lines with '\n' alone. The start-up wordings are not held to this:
        // the one for the energy deviation contains "\r\n".
        EXPECT_EQ(Count(english, '\r'), 0u);
        EXPECT_EQ(Count(russian, '\r'), 0u);
        // File filters are description|pattern pairs, and the picture filter's index picks the format.
        EXPECT_EQ(Count(english, '|'), Count(russian, '|'));
        if (Count(english, '|') > 0) {
            // A filter of n description and pattern pairs has 2n - 1 separators, which is odd. The
            // picture filter has two pairs and so three bars; an even count would leave a
            // description without its pattern.
            EXPECT_EQ(Count(english, '|') % 2, 1u);
        }
        EXPECT_EQ(Count(english, '('), Count(english, ')'));
        EXPECT_EQ(Count(russian, '('), Count(russian, ')'));
    }
}

TEST_F(TvConstsTest, KnownTextsInBothLanguages) {
    struct Case {
        int englishId;
        const std::string* variable;
        const char* english;
        const char* russian; // nullptr: only the English text is checked
    };
    const Case cases[] = {
        {14110, &SDrawingCanceled, "Drawing canceled", nullptr},
        {14230, &SSavingCanceled, "Saving canceled", nullptr},
        {14240, &SCannotReadPalette, "Can not read palette file. Built-in palette is used", nullptr},
        {12030, &SMenuSavePicture, "&Save Picture...", nullptr},
        {13044, &SPictureFilter, "Bitmap files (*.bmp)|*.bmp|EPS files (*.eps)|*.eps", nullptr},
        {13024, &SPaletteFilter, "Palette files (*.plt)|*.plt|All files|*.*",
         "Файлы с палитрами (*.plt,*.map)|*.plt;*.map|Все файлы|*.*"},
        {14250, &SAddSystemQuestion, "Do you want to add system '%s'\nof the category '%s'?",
         "Добавить новую систему '%s'\nкатегории '%s'?"},
        {14270, &SBoundaryNotPeriodic, "Boundary values of %s are not periodic.\nCorrect them?",
         "Значения %s на границе не периодические\nИсправить?"},
        {14320, &SAxisThird, "Specify the axis for %s as the third axis",
         "Ось для %s должна быть третьей осью"},
        {14340, &STooManyNodes, "Too many nodes specified for interval %d\nSpecify %d nodes or less",
         "Слишком много узлов задано для интервала %d.\nЗадайте не более %d узлов"},
        {14400, &SUncertaintyStart, "Uncertainity Exponent: Start...", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.englishId);
        // The load belongs inside the loop, because the case before this one left the Russian
        // texts in the variables.
        LoadEnglishTexts();
        EXPECT_EQ(*c.variable, c.english);
        // Addresses are compared, not contents: TextById returns the shared variable itself. Both
        // ids of a text lead to it, so 14110 and 4110 give the same SDrawingCanceled.
        EXPECT_EQ(&TextById(c.englishId), c.variable);
        EXPECT_EQ(&TextById(c.englishId - kEnglishOffset), c.variable);
        LoadRussianTexts();
        if (c.russian) {
            EXPECT_EQ(*c.variable, c.russian);
        }
    }
    // The loop ended with Russian loaded, so these two checks see the Russian text although the id
    // is the English one. The id selects the variable, and the last load decides its language.
    EXPECT_EQ(Count(TextById(14330), '\n'), 6u);
    EXPECT_EQ(Placeholders(TextById(14330)), (std::vector<std::string>{"%.0n", "%.0n"}));
    // An unknown id gives an empty text and no error. Here that is 0, the first id above the
    // range, and 10005, whose Russian counterpart 5 lies below the range.
    EXPECT_TRUE(TextById(0).empty());
    EXPECT_TRUE(TextById(4431).empty());
    EXPECT_TRUE(TextById(10005).empty());
}

TEST_F(TvConstsTest, TextsThatNameTheProgram) {
    const Languages both = LoadBoth();
    // The ids are written as English ones, while the maps are keyed by Russian id, so 13020 is
    // looked up as 3020.
    for (int id : {13020, 13180, 13410, 14330}) {
        EXPECT_NE(both.english.at(id - kEnglishOffset).find("Tavrel"), std::string::npos) << id;
        EXPECT_NE(both.russian.at(id - kEnglishOffset).find("Tavrel"), std::string::npos) << id;
    }
}

TEST_F(TvConstsTest, MissingEntryLoadsAsEmptyText) {
    const StringLookup withoutDrawingCanceled = [](int id) -> std::optional<std::string_view> {
        // The lookup receives the id of the language being loaded. With the Russian flag false
        // that is the English id, hence 14110 and not 4110.
        if (id == 14110)
            return std::nullopt;
        return LoadStringResource(id);
    };
    LoadTexts(withoutDrawingCanceled, false);
    // The variable is emptied, not left with its former text, and the neighbouring entries still
    // load.
    EXPECT_TRUE(SDrawingCanceled.empty());
    EXPECT_EQ(SSavingCanceled, "Saving canceled");

    // Even a lookup that finds nothing completes the switch: the language becomes Russian and the
    // texts become empty.
    LoadTexts([](int) { return std::optional<std::string_view>(); }, true);
    EXPECT_TRUE(CurrentLanguageIsRussian());
    for (const UiText& entry : UiTextTable())
        EXPECT_TRUE(entry.text->empty()) << entry.russianId;
}

TEST_F(TvConstsTest, StartupTextsUntilALanguageIsLoaded) {
    LoadEnglishDefaults();
    EXPECT_FALSE(CurrentLanguageIsRussian());
    EXPECT_EQ(SMenuBoxedAxes, "&Boxed axes");
    EXPECT_EQ(SPlotType, "Draw type:");
    // This start-up wording has a carriage return, which the loaded texts must not have.
    EXPECT_EQ(SEnergyDeviation, "Too strong energy deviation encountered after calculation\r\nDecrease step");
    EXPECT_EQ(SDrawingCanceled, "Drawing canceled");
    EXPECT_EQ(SPaletteFilter, "Palette files (*.plt)|*.plt|All files|*.*");
    LoadEnglishTexts();
    // The same variable now has the string table's spelling, which shows that the load replaces
    // the start-up wording.
    EXPECT_EQ(SMenuBoxedAxes, "&Boxed Axes");
    EXPECT_EQ(SPlotType, "Plot type:");
}

TEST_F(TvConstsTest, MenuCaptionsOfSystems) {
    struct Case {
        int id;
        const char* english;
        const char* russian;
    };
    const Case cases[] = {
        {ReverseTimeCaptionId, "&Reverse Time", "В обратную сторону по времени"},
        {SeparatricesCaptionId, "Draw &Separatrices", "Построение сепаратрис"},
        {InitByMouseCaptionId, "Set Initial Conditions by Mouse Only", "Начальные условия только мышью"},
        {BasinsCaptionId, "Draw &Basins of Attraction", "Построение областей притяжения"},
        {FractalDimensionCaptionId, "Estimate Fractal Dimension", "Оценка фрактальной размерности"},
        {UncertaintyExponentCaptionId, "Compute Uncertainity Exponent",
         "Вычисление показателя неопределенности"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(MenuCaption(c.id, false), c.english);
        EXPECT_EQ(MenuCaption(c.id, true), c.russian);
        // The flag alone picks the language. Either id of a caption's pair gives the same result,
        // so a caller need not know which of the two it holds.
        EXPECT_EQ(MenuCaption(c.id + 10, false), c.english);
        EXPECT_EQ(MenuCaption(c.id + 10, true), c.russian);
        EXPECT_EQ(Placeholders(c.english), Placeholders(c.russian));
    }
    // Ids that belong to no caption give an empty text, including one that falls between two valid
    // ids.
    EXPECT_TRUE(MenuCaption(29990, false).empty());
    EXPECT_TRUE(MenuCaption(30120, true).empty());
    EXPECT_TRUE(MenuCaption(30005, false).empty());
}

TEST_F(TvConstsTest, FileNamesAndDrawingConstant) {
    EXPECT_EQ(UserSystemsFileName, "TvSys.TVS");
    EXPECT_EQ(EnglishHelpFileName, "Tavrel_E.chm");
    EXPECT_EQ(RussianHelpFileName, "Tavrel_R.chm");
    // 0.4 has no exact binary form, so the comparison allows for rounding.
    EXPECT_FLOAT_EQ(EPSLineWidth, 0.4f);
}

} // namespace
} // namespace tv
