// The selection panel: the range put in order, dates read in every date order, the value list
// (columns, padding, duplicates, sorting under the user's locale), the panel value text both
// ways, and the panel itself: defaults, styles and the size swap, layouts, words, hints, glyphs,
// mask, vertical mode, lookup, delete, clear and the events it passes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "module/controls/SelectPnl.h"
#include "platform/rtl/CodePages.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "tests/support/Fixtures.h"

using namespace rtl;
using namespace ui;
using kpatest::ScopedEnv;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Copies each row's cells out in index order, so a whole list can be compared with one EXPECT_EQ.
Rows RowsOf(const TSelectRows& rows) {
    Rows out;
    for (int i = 0; i < rows.Count(); ++i) out.push_back(rows.Cells(i));
    return out;
}

// Rebuilds the rows as the list view shows them. The caption becomes cell 0 and each sub-item
// follows in order, so the result can be compared with RowsOf to check that the view mirrors the
// rows.
Rows ItemsOf(const TCustomListView* list) {
    Rows out;
    for (int i = 0; i < list->Items()->Count(); ++i) {
        const TListItem* item = list->Items()->Item(i);
        std::vector<std::string> cells{item->Caption()};
        for (int k = 0; k < item->SubItems()->Count(); ++k) cells.push_back((*item->SubItems())[k]);
        out.push_back(cells);
    }
    return out;
}

// Gives only each item's caption, in view order, for tests that care which rows remain and in what
// order.
std::vector<std::string> Captions(const TCustomListView* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->Items()->Count(); ++i) out.push_back(list->Items()->Item(i)->Caption());
    return out;
}

// Gives the header captions in column order, such as {"Data1", "Data2", "Data3"} after a
// three-cell row is added.
std::vector<std::string> ColumnNames(const TCustomListView* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->Columns()->Count(); ++i) out.push_back(list->Column(i)->Caption());
    return out;
}

// Packs a point the way a mouse message carries it in LParam: y in the high 16 bits and x in the
// low 16 bits. For example, MousePos(3, 4) is 0x00040003. Only x is masked to 16 bits.
intptr_t MousePos(int x, int y) { return static_cast<intptr_t>((y << 16) | (x & 0xFFFF)); }

// The glyph library is left out of the panel's behaviour: no glyphs, numbers as captions.
class NoGlyphs {
public:
    // Installs the empty library and keeps the one it replaces, which the destructor puts back.
    // Each test therefore leaves the global setting as it found it. none_ is declared before
    // before_, so it is constructed before its address is handed over.
    NoGlyphs() : before_(SetGlyphLibrary(&none_)) {}
    ~NoGlyphs() { SetGlyphLibrary(before_); }

private:
    // Both parts are null, giving a library with nothing to draw.
    TGlyphLibrary none_{nullptr, nullptr};
    TGlyphLibrary* before_;
};

}  // namespace

// ---- Dates -------------------------------------------------------------------------------------

TEST(SelectPanelDates, EveryDateTypeReadsItsOrder) {
    // Each case names the text, the date order and separator passed to ReadDateText, and the date
    // it must yield. A missing day reads as the 1st, so "2005/03" gives 1 March. Blanks around the
    // parts are skipped. A fourth part, a non-digit part, or an impossible day such as 30 February
    // or 29 February 2005 reads as no date. dt_NoneCare reads nothing.
    struct Case {
        const char* text;
        TDateType type;
        const char* sign;
        int y, m, d;  // 0: no date
    } cases[] = {
        {"2005/03/15", dt_YYYYMMDD, "/", 2005, 3, 15},
        {"2005/03", dt_YYYYMMDD, "/", 2005, 3, 1},
        {" 2005 / 3 / 5 ", dt_YYYYMMDD, "/", 2005, 3, 5},
        {"2005-03-15", dt_YYYYMMDD, "-", 2005, 3, 15},
        {"2005.03.15", dt_YYYYMMDD, ". ", 0, 0, 0},  // the sign is two characters: none found
        {"03/15/2005", dt_MMDDYYYY, "/", 2005, 3, 15},
        {"03/2005", dt_MMDDYYYY, "/", 2005, 3, 1},
        {"3/2005", dt_MMDDYYYY, "/", 2005, 3, 1},
        {"15/03/2005", dt_DDMMYYYY, "/", 2005, 3, 15},
        {"03/2005", dt_DDMMYYYY, "/", 2005, 3, 1},
        {"94/01/01", dt_YYMMDD, "/", 2005, 1, 1},
        {"94/02", dt_YYMMDD, "/", 2005, 2, 1},
        {"094/12/31", dt_YYYMMDD, "/", 2005, 12, 31},
        {"100/01/31", dt_YYYMMDD, "/", 2011, 1, 31},
        {"", dt_YYYYMMDD, "/", 0, 0, 0},
        {"2005", dt_YYYYMMDD, "/", 0, 0, 0},
        {"2005/01/02/03", dt_YYYYMMDD, "/", 0, 0, 0},
        {"2005/02/30", dt_YYYYMMDD, "/", 0, 0, 0},
        {"2005/13/01", dt_YYYYMMDD, "/", 0, 0, 0},
        {"2005/ab/01", dt_YYYYMMDD, "/", 0, 0, 0},
        {"02/29/2005", dt_MMDDYYYY, "/", 0, 0, 0},
        {"2005/03/15", dt_NoneCare, "/", 0, 0, 0},
        {"2005/03", dt_NoneCare, "/", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // When a case expects no date, it expects 0, which ReadDateText returns when it cannot
        // read one. For the two- and three-digit year orders, the cases put 94 (or 094) at 2005
        // and 100 at 2011. The year read is therefore 1911 more than its digits.
        const rtl::TDateTime want = c.y ? rtl::EncodeDate(c.y, c.m, c.d) : 0;
        EXPECT_EQ(ReadDateText(c.text, c.type, c.sign), want);
    }
}

TEST(SelectPanelDates, TheBlankTextReadsAsNoDate) {
    // The fourth argument is the mask's blank text. An input equal to it reads as no date, instead
    // of failing on its empty parts.
    EXPECT_EQ(ReadDateText("    /  /  ", dt_YYYYMMDD, "/", "    /  /  "), 0);
    EXPECT_EQ(ReadDateText("/  /", dt_YYYYMMDD, "/", "    /  /  "), 0);  // compared trimmed
    // Any other text is read normally, so supplying the blank text does not block real dates.
    EXPECT_EQ(ReadDateText("2005/01/01", dt_YYYYMMDD, "/", "    /  /  "), rtl::EncodeDate(2005, 1, 1));
}

// ---- The range ---------------------------------------------------------------------------------

TEST(SelectPanelRange, TextsCompareInTheSystemCodePagesBytes) {
    // 甲 comes before 乙 in GBK (BCD7, D2D2) but after it in Big5 (A5D2, A441).
    struct Case {
        // Each case sets the system code page and orders a string range. exchanged is OrderRange's
        // return value, true when it swapped the two texts.
        const char* acp;
        const char* begin;
        const char* end;
        bool exchanged;
    } cases[] = {
        {"936", "甲", "乙", false}, {"936", "乙", "甲", true}, {"950", "甲", "乙", true},
        {"950", "乙", "甲", false}, {"936", "A1", "A2", false}, {"936", "B", "A", true},
    };
    for (const Case& c : cases) {
        // ScopedEnv sets KPA_ACP only for this iteration and restores it at the end of the loop
        // body, so each case compares under its own code page. The two ASCII cases show that
        // letters and digits order by their bytes: "B" before "A" is exchanged, "A1" before "A2"
        // is not.
        ScopedEnv acp("KPA_ACP", c.acp);
        TRangeRules rules;
        rules.ValueType = vt_String;
        std::string b = c.begin, e = c.end;
        EXPECT_EQ(OrderRange(rules, b, e), c.exchanged) << c.acp << " " << c.begin << ".." << c.end;
    }
}

TEST(SelectPanelRange, OrderedByValueTypeOnExit) {
    ScopedEnv acp("KPA_ACP", "1252");  // texts compare in our own encoding's bytes here
    // Each case fills some fields of TRangeRules. The defaulted members let most cases give only
    // the value type, the date order and the texts. wantBegin and wantEnd are the texts after
    // OrderRange, which can rewrite them as well as swap them.
    struct Case {
        const char* name;
        TValueType type;
        TDateType dateType;
        const char* begin;
        const char* end;
        const char* wantBegin;
        const char* wantEnd;
        const char* mask = "";
        const char* blank = "";
        bool useDiscard = false;
        const char* discard = "";
        bool autoDate = true;
    } cases[] = {
        {"numbers out of order", vt_Number, dt_NoneCare, "20", "3", "3", "20"},
        {"numbers in order", vt_Number, dt_NoneCare, "3", "20", "3", "20"},
        {"negative numbers", vt_Number, dt_NoneCare, "-1", "-5", "-5", "-1"},
        {"no number reads 0", vt_Number, dt_NoneCare, "abc", "5", "abc", "5"},
        {"no number reads 0 at the end", vt_Number, dt_NoneCare, "5", "abc", "abc", "5"},
        {"beyond 32 bits", vt_Number, dt_NoneCare, "9999999999", "3", "3", "9999999999"},
        {"strings byte by byte", vt_String, dt_NoneCare, "20", "3", "20", "3"},
        {"strings out of order", vt_String, dt_NoneCare, "b", "a", "a", "b"},
        {"strings trimmed", vt_String, dt_NoneCare, " b ", " a", "a", "b"},
        {"blanks kept with a ! mask", vt_String, dt_NoneCare, " b", "  a", "  a", " b", "!CCC;1;_"},
        {"UTF-8 bytes", vt_String, dt_NoneCare, "甲", "乙", "乙", "甲"},
        {"begin is the blank text", vt_String, dt_NoneCare, "___", "AAA", "___", "AAA", "", "___"},
        {"end is the blank text", vt_String, dt_NoneCare, "zzz", "___", "zzz", "___", "", "___"},
        {"discard never moves", vt_String, dt_NoneCare, "ZZZ", "*", "ZZZ", "*", "", "", true, "*"},
        {"discard only when used", vt_String, dt_NoneCare, "ZZZ", "*", "*", "ZZZ", "", "", false, "*"},
        {"times", vt_Time, dt_NoneCare, "12:30", "08:00", "08:00", "12:30"},
        {"times and discard", vt_Time, dt_NoneCare, "12:30", "*", "12:30", "*", "", "", true, "*"},
        {"empty begin", vt_Number, dt_NoneCare, "", "5", "", "5"},
        {"empty end after trimming", vt_String, dt_NoneCare, "b", "   ", "b", ""},
        {"date missing its day", vt_Date, dt_YYYYMMDD, "2005/03", "2004/12/31", "2004/12/31", "2005/03"},
        {"dates in order", vt_Date, dt_YYYYMMDD, "2004/12/31", "2005/03", "2004/12/31", "2005/03"},
        {"month-day-year", vt_Date, dt_MMDDYYYY, "12/31/2005", "01/01/2005", "01/01/2005", "12/31/2005"},
        {"day-month-year", vt_Date, dt_DDMMYYYY, "31/12/2005", "01/01/2006", "31/12/2005", "01/01/2006"},
        {"day-month-year reversed", vt_Date, dt_DDMMYYYY, "02/01/2006", "31/12/2005", "31/12/2005", "02/01/2006"},
        {"ROC two digits", vt_Date, dt_YYMMDD, "94/01/01", "93/12/31", "93/12/31", "94/01/01"},
        {"ROC three digits", vt_Date, dt_YYYMMDD, "100/01/01", "099/12/31", "099/12/31", "100/01/01"},
        {"ROC across the digit count", vt_Date, dt_YYYMMDD, "99/12/31", "100/01/01", "99/12/31", "100/01/01"},
        {"dates not interpreted", vt_Date, dt_NoneCare, "b", "a", "a", "b"},
        {"dates left alone", vt_Date, dt_YYYYMMDD, "2005/03/01", "2004/01/01", "2005/03/01", "2004/01/01", "", "", false, "",
         false},
        {"date and blank text", vt_Date, dt_YYYYMMDD, "2005/03/01", "____/__/__", "2005/03/01", "____/__/__", "", "____/__/__"},
        {"a date and no date", vt_Date, dt_YYYYMMDD, "2005/03/01", "2005/02/30", "2005/03/01", "2005/02/30"},
        {"decimals", vt_Float, dt_NoneCare, " 12.50", "  3.2 ", "3.2", "12.50"},
        {"decimals with inner blanks", vt_Float, dt_NoneCare, "1 . 5", "-2", "-2", "1.5"},
        {"decimals with the mask's blank", vt_Float, dt_NoneCare, "_3.2_", "_1.05", "1.05", "3.2", "!#9.99;1;_"},
        {"decimals in order", vt_Float, dt_NoneCare, ".5", "2.", "0.5", "2"},
        {"other masks never", vt_OtherMask, dt_NoneCare, "b", "a", "b", "a"},
    };
    // For numbers, text that is not a number reads as 0, so "abc" stays before "5" and moves ahead
    // of it from the end; values past 32 bits still compare. Strings compare by bytes after
    // trimming, and both come back trimmed, so "20" stays before "3" because '2' is below '3'.
    // With a mask starting "!", blanks are kept and compared: "  a" has a space where " b" has
    // 'b', so it goes first. Times compare as times: "08:00" moves before "12:30".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some sides never move. One is a side equal to the blank text: "___" would otherwise
        // follow "AAA", since '_' is above 'A'. Another is a side equal to Discard while
        // UseDiscard is on: "*" is below "ZZZ" and swaps only without UseDiscard. A third is an
        // end that trims to nothing, so "b" with "   " gives "b" and "".
        TRangeRules rules;
        rules.ValueType = c.type;
        rules.DateType = c.dateType;
        rules.EditMask = c.mask;
        rules.BlankText = c.blank;
        rules.UseDiscard = c.useDiscard;
        rules.Discard = c.discard;
        // Dates compare by the dates they read as, only with AutoChangeDateSite on and a date
        // order set. "2005/03" reads as 1 March 2005, so it follows 31 December 2004. In
        // three-digit years "99/12/31" stays before "100/01/01", though the text "99" sorts after
        // "100". With dt_NoneCare dates compare as strings. If either side reads as no date, such
        // as "2005/02/30", nothing moves.
        rules.AutoChangeDateSite = c.autoDate;
        std::string b = c.begin, e = c.end;
        // Decimals are read after dropping blanks and the mask's blank character. Both sides are
        // written back plain whether or not they swap: " 12.50" and "  3.2 " become "3.2" and
        // "12.50", and ".5" and "2." become "0.5" and "2" in place. vt_OtherMask never exchanges.
        OrderRange(rules, b, e);
        EXPECT_EQ(b, c.wantBegin);
        EXPECT_EQ(e, c.wantEnd);
    }
}

TEST(SelectPanelRange, PlainDecimalsReadBackAsTheSameValue) {
    struct Case {
        const char* text;
        char blank;
        const char* want;
    } cases[] = {
        {"  12.50 ", ' ', "12.50"}, {"- 3 . 25", ' ', "-3.25"}, {"+7", ' ', "7"},     {"__1.5_", '_', "1.5"},
        {".5", ' ', "0.5"},         {"5.", ' ', "5"},           {"abc", ' ', "abc"}, {"1.2.3", ' ', "1.2.3"},
        {"   .  ", ' ', "   .  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // PlainDecimalText drops spaces, the given blank character and a leading '+'. It also
        // drops a trailing '.' and puts 0 before a leading '.'. So "- 3 . 25" gives "-3.25", and
        // "__1.5_" with '_' gives "1.5". Text that is not one decimal comes back exactly as given,
        // blanks included, as "1.2.3" and "   .  " show.
        const std::string plain = PlainDecimalText(c.text, c.blank);
        EXPECT_EQ(plain, c.want);
        double before = 0, after = 0;
        std::string stripped;
        // Removes the same blanks by hand. When that text parses, the plain text must parse to the
        // same double, so the rewriting never changes a value. Texts that do not parse, such as
        // "abc", are checked only against the expected string.
        for (char ch : std::string(c.text)) {
            if (ch != ' ' && ch != c.blank) stripped += ch;
        }
        if (rtl::TryStrToFloat(stripped, before)) {
            ASSERT_TRUE(rtl::TryStrToFloat(plain, after));
            EXPECT_EQ(before, after);
        }
    }
}

// ---- The value list ----------------------------------------------------------------------------

TEST(SelectPanelRows, ShortRowsArePaddedAndLongRowsPadTheOthers) {
    TSelectRows rows;
    // A row with no cells is refused and adds nothing.
    EXPECT_FALSE(rows.Add({}));
    EXPECT_TRUE(rows.Add({"A"}));
    // The widest row so far sets CellCount. Every row, earlier or later, is padded with empty
    // cells to that width, so "A" becomes {"A", "", ""} once a three-cell row arrives.
    EXPECT_TRUE(rows.Add({"B", "b", "c"}));
    EXPECT_TRUE(rows.Add({"C", "d"}));
    EXPECT_EQ(rows.CellCount(), 3);
    EXPECT_EQ(RowsOf(rows), (Rows{{"A", "", ""}, {"B", "b", "c"}, {"C", "d", ""}}));
    rows.Delete(1);
    rows.Delete(0);
    rows.Delete(0);
    EXPECT_EQ(rows.CellCount(), 0);  // an empty list starts over
    rows.Add({"X"});
    // Once all rows are gone, the width comes from the next row alone, so "X" is not padded to the
    // old three cells.
    EXPECT_EQ(RowsOf(rows), (Rows{{"X"}}));
}

TEST(SelectPanelRows, LongestCellsFollowAddsAndDeletes) {
    TSelectRows rows;
    rows.Add({"ab", "张三"});
    rows.Add({"abcd", "x"});
    // MaxCellLength per column follows the rows present; here "abcd" makes column 0 measure 4.
    EXPECT_EQ(rows.MaxCellLength(0), 4);
    EXPECT_EQ(rows.MaxCellLength(1), 4);  // two characters outside ASCII
    rows.Delete(1);
    // Deleting the row that held the longest cell brings the measure down to the longest one left
    // ("ab", 2). An empty list measures 0.
    EXPECT_EQ(rows.MaxCellLength(0), 2);
    rows.Delete(0);
    EXPECT_EQ(rows.MaxCellLength(1), 0);
    // TextLength counts 1 for each ASCII character and 2 for each other one: 1 + 2 + 1 = 4.
    EXPECT_EQ(TSelectRows::TextLength("a张b"), 4);
}

TEST(SelectPanelRows, CaseDecidesWhatIsADuplicate) {
    ScopedEnv acp("KPA_ACP", "936");
    struct Case {
        // Each case gives the duplicate rule, the captions added in order to a sorted list, and
        // the captions that must remain.
        TCheckDuplicate check;
        std::vector<std::string> added;
        std::vector<std::string> want;
    } cases[] = {
        {cd_CaseInsensitive, {"ABC", "abc"}, {"ABC"}},
        {cd_CheckCase, {"ABC", "abc"}, {"ABC", "abc"}},
        {cd_CheckCase, {"ABC", "abc", "ABC"}, {"ABC", "abc"}},  // not neighbours, still the same caption
        {cd_None, {"ABC", "ABC"}, {"ABC", "ABC"}},
        {cd_CaseInsensitive, {"b", "A", "B", "a", "c"}, {"A", "b", "c"}},
        {cd_CaseInsensitive, {"张三", "李四", "张三"}, {"李四", "张三"}},
    };
    for (const Case& c : cases) {
        TSelectRows rows;
        // The rows are sorted, so with cd_CaseInsensitive the captions "b", "A", "B", "a", "c"
        // leave one row per caption whatever its case: "A", "b", "c". cd_CheckCase keeps "ABC" and
        // "abc" apart. cd_None drops nothing.
        rows.SetCheckDuplicate(c.check);
        rows.SetSorted(true);
        for (const auto& caption : c.added) rows.Add({caption});
        std::vector<std::string> got;
        for (int i = 0; i < rows.Count(); ++i) got.push_back(rows.Cell(i, 0));
        EXPECT_EQ(got, c.want) << CheckDuplicateEnum().NameOf(c.check);
    }
}

TEST(SelectPanelRows, OfTwoRowsWithOneCaptionTheFirstInTheListStays) {
    ScopedEnv acp("KPA_ACP", "936");
    TSelectRows rows;
    rows.SetCheckDuplicate(cd_CaseInsensitive);
    rows.SetSorted(true);
    rows.Add({"B", "2"});
    rows.Add({"b", "1"});  // sorts before the row it repeats
    // The new "b" takes the place of the existing "B" because it sorts first, and its second cell
    // "1" comes with it. A later "B" that sorts after it is then dropped.
    EXPECT_EQ(RowsOf(rows), (Rows{{"b", "1"}}));
    rows.Add({"B", "3"});
    EXPECT_EQ(RowsOf(rows), (Rows{{"b", "1"}}));
    // Unsorted, the later row goes.
    TSelectRows plain;
    plain.SetCheckDuplicate(cd_CheckCase);
    plain.Add({"B", "2"});
    plain.Add({"B", "1"});
    EXPECT_EQ(RowsOf(plain), (Rows{{"B", "2"}}));
}

TEST(SelectPanelRows, SortsByPinyinUnder936AndStrokesUnder950) {
    const std::vector<std::string> names = {"王", "一", "林", "大", "安", "人"};
    struct Case {
        const char* acp;
        std::vector<std::string> want;
    } cases[] = {
        {"936", {"安", "大", "林", "人", "王", "一"}},  // an, da, lin, ren, wang, yi
        {"950", {"一", "人", "大", "王", "安", "林"}},  // 1, 2, 3, 4, 6, 8 strokes
    };
    for (const Case& c : cases) {
        ScopedEnv acp("KPA_ACP", c.acp);
        TSelectRows rows;
        rows.SetSorted(true);
        for (const auto& n : names) rows.Add({n});
        std::vector<std::string> got;
        for (int i = 0; i < rows.Count(); ++i) got.push_back(rows.Cell(i, 0));
        EXPECT_EQ(got, c.want) << c.acp;
        // The same order as the platform's locale comparison.
        std::vector<std::string> byPlatform = names;
        // stable_sort keeps names that compare equal in the order they were added. The list's
        // insertion order must match that for every name.
        std::stable_sort(byPlatform.begin(), byPlatform.end(),
                         [](const std::string& a, const std::string& b) { return CompareLocaleText(a, b) < 0; });
        EXPECT_EQ(got, byPlatform) << c.acp;
    }
}

TEST(SelectPanelRows, ALocaleChangeSortsAgainByTheNewLocale) {
    TSelectRows rows;
    {
        ScopedEnv acp("KPA_ACP", "936");
        // The inner block ends before 950 is set, so the rows are sorted under 936 while they are
        // added.
        rows.SetSorted(true);
        for (const char* n : {"一", "安", "人"}) rows.Add({n});
        EXPECT_EQ(rows.Cell(0, 0), "安");
    }
    ScopedEnv acp("KPA_ACP", "950");
    // The rows keep their 936 order until Sort is called. Sort compares again under the code page
    // now in force, putting 一 first and 安 last.
    rows.Sort();
    EXPECT_EQ(rows.Cell(0, 0), "一");
    EXPECT_EQ(rows.Cell(2, 0), "安");
}

TEST(SelectPanelRows, TiesGoToTheSortColumnThenColumnsZeroAndOne) {
    ScopedEnv acp("KPA_ACP", "936");
    TSelectRows rows;
    // There is no SetSorted here. The rows stay in add order until each case calls Sort with its
    // own column and direction.
    for (const Rows::value_type& r : Rows{{"b", "x", "1"}, {"a", "x", "2"}, {"A", "y", "0"}, {"c", "x", "0"}}) rows.Add(r);
    struct Case {
        int column;
        bool ascending;
        Rows want;
    } cases[] = {
        {0, true, {{"a", "x", "2"}, {"A", "y", "0"}, {"b", "x", "1"}, {"c", "x", "0"}}},
        {2, true, {{"A", "y", "0"}, {"c", "x", "0"}, {"b", "x", "1"}, {"a", "x", "2"}}},
        {1, true, {{"a", "x", "2"}, {"b", "x", "1"}, {"c", "x", "0"}, {"A", "y", "0"}}},
        {1, false, {{"A", "y", "0"}, {"c", "x", "0"}, {"b", "x", "1"}, {"a", "x", "2"}}},
        {5, true, {{"a", "x", "2"}, {"A", "y", "0"}, {"b", "x", "1"}, {"c", "x", "0"}}},  // no such cell: empty
    };
    for (const Case& c : cases) {
        // Ties on the sort column fall to column 0 and then column 1: sorted by column 2, the two
        // "0" rows order "A" before "c". The direction applies to the tie-breakers too, so column
        // 1 descending gives the "y" row and then the "x" rows as c, b, a. A column past every
        // row's cells reads as empty for all rows, which leaves the same order as column 0.
        rows.SetSortOrder(c.column, c.ascending);
        rows.Sort();
        EXPECT_EQ(RowsOf(rows), c.want) << c.column << (c.ascending ? " up" : " down");
    }
}

// The list built the plain way, row by row: sorted insertion after the equal rows by the
// platform's locale comparison, padding, then neighbouring captions removed from the last row.
Rows ReferenceList(const Rows& added, bool ascending) {
    Rows list;
    // Holds the widest row seen so far. Every row in the list is padded to it after each
    // insertion, as TSelectRows does.
    size_t width = 0;
    // A missing cell reads as empty, as the list does for the columns a row lacks.
    const auto cell = [](const std::vector<std::string>& r, size_t k) { return k < r.size() ? r[k] : std::string(); };
    // Compares columns 0 and 1 with the locale comparison. Descending flips the sign, so the
    // tie-breaking column flips too.
    const auto compare = [&](const std::vector<std::string>& a, const std::vector<std::string>& b) {
        for (size_t k : {size_t{0}, size_t{1}}) {
            const int r = CompareLocaleText(cell(a, k), cell(b, k));
            if (r != 0) return ascending ? r : -r;
        }
        return 0;
    };
    for (auto row : added) {
        width = std::max(width, row.size());
        // The new row goes after every row that compares equal or smaller, so equal rows keep
        // their add order.
        size_t pos = 0;
        while (pos < list.size() && compare(row, list[pos]) >= 0) ++pos;
        list.insert(list.begin() + static_cast<long>(pos), row);
        for (auto& r : list) r.resize(width);
        // Works from the end back. A row whose upper-cased caption equals the one before it is
        // removed, so of two equal neighbours the earlier in the list stays. This runs after every
        // insertion, so a dropped row never comes back.
        for (size_t i = list.size(); i-- > 1;) {
            if (rtl::AnsiUpperCase(list[i][0]) == rtl::AnsiUpperCase(list[i - 1][0])) list.erase(list.begin() + static_cast<long>(i));
        }
    }
    return list;
}

TEST(SelectPanelRows, AddingOneByOneOrAllAtOnceGivesTheListOfTheRules) {
    ScopedEnv acp("KPA_ACP", "936");
    // The fixed seed makes all 40 rounds the same on every run. The words include case variants,
    // Chinese characters and the empty string, so duplicates, case ties and empty captions all
    // occur.
    std::mt19937 random(7);
    const std::vector<std::string> words = {"a", "A", "b", "B", "ab", "Ab", "张", "李", "王", "c", ""};
    for (int round = 0; round < 40; ++round) {
        Rows added;
        // Each round has 1 to 30 rows of 1 to 3 cells, so padding happens both to new rows and to
        // earlier ones.
        const int count = 1 + static_cast<int>(random() % 30);
        for (int i = 0; i < count; ++i) {
            std::vector<std::string> r;
            const int cells = 1 + static_cast<int>(random() % 3);
            for (int k = 0; k < cells; ++k) r.push_back(words[random() % words.size()]);
            added.push_back(r);
        }
        // Even rounds sort ascending and odd rounds descending, and both lists get the same rules.
        const bool ascending = round % 2 == 0;
        TSelectRows one, all;
        for (TSelectRows* rows : {&one, &all}) {
            rows->SetCheckDuplicate(cd_CaseInsensitive);
            rows->SetSortOrder(0, ascending);
            rows->SetSorted(true);
        }
        // Adding one row at a time and AddRows with the whole set must both give the reference
        // list.
        for (const auto& r : added) one.Add(r);
        all.AddRows(added);
        const Rows want = ReferenceList(added, ascending);
        EXPECT_EQ(RowsOf(one), want) << "round " << round;
        EXPECT_EQ(RowsOf(all), want) << "round " << round;
    }
}

TEST(SelectPanelRows, ListTextRoundTrips) {
    struct Case {
        const char* name;
        std::string text;
        Rows rows;
        std::string written;
    } cases[] = {
        {"two rows of two cells", "A\x01x\x04" "B\x01y\x04", {{"A", "x"}, {"B", "y"}}, "A\x01x\x04" "B\x01y\x04"},
        {"rows of one, three and two cells", "A\x04" "B\x01" "b\x01" "c\x04" "C\x01" "d\x04",
         {{"A", "", ""}, {"B", "b", "c"}, {"C", "d", ""}}, "A\x01\x01\x04" "B\x01" "b\x01" "c\x04" "C\x01" "d\x01\x04"},
        {"empty pieces skipped", "\x04\x04" "A\x04\x04", {{"A"}}, "A\x04"},
        {"no end after the last row", "A\x01x", {{"A", "x"}}, "A\x01x\x04"},
        {"empty cells kept", "\x01x\x04", {{"", "x"}}, "\x01x\x04"},
        {"empty", "", {}, ""},
        {"Chinese texts", "张三\x01经理\x04", {{"张三", "经理"}}, "张三\x01经理\x04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSelectRows rows;
        // Loading replaces what was there, so the "old" row never appears in the result.
        rows.Add({"old"});
        // In the list text, \x01 separates cells and \x04 ends a row, as the cases show. Rows read
        // from it are padded like added rows. Empty pieces between row ends are skipped, and a
        // last row without its \x04 still counts.
        EXPECT_TRUE(rows.LoadListText(c.text));
        EXPECT_EQ(RowsOf(rows), c.rows);
        // When written back, every row carries all CellCount cells and ends with \x04. So "A"
        // among three-cell rows becomes "A\x01\x01\x04", and an empty list writes an empty text.
        EXPECT_EQ(rows.ListText(), c.written);
    }
}

TEST(SelectPanelRows, ObserverSeesEveryChangeInPlace) {
    ScopedEnv acp("KPA_ACP", "936");
    TSelectRows rows;
    std::vector<std::string> seen;
    // Logs each change as its name and the row index it carries. The table assumes TChange runs
    // ins, del, pad, order, reset from 0. An index of -1 marks a change that concerns no single
    // row.
    rows.Observer = [&](TSelectRows::TChange change, int index) {
        static const char* names[] = {"ins", "del", "pad", "order", "reset"};
        seen.push_back(std::string(names[static_cast<int>(change)]) + std::to_string(index));
    };
    rows.SetCheckDuplicate(cd_CaseInsensitive);
    rows.SetSorted(true);
    rows.Add({"b", "2"});
    rows.Add({"c"});
    rows.Add({"B", "1"});  // goes in before "b" and takes its place
    rows.Add({"x", "y", "z"});
    // SetSorted reports a whole reorder with -1, and SetCheckDuplicate on the empty list reports
    // nothing. "B" inserts at 0, and the old "b", pushed to 1, is deleted there. The three-cell
    // row first pads the existing rows (-1) and then inserts at 2, after "B" and "c".
    EXPECT_EQ(seen, (std::vector<std::string>{"order-1", "ins0", "ins1", "ins0", "del1", "pad-1", "ins2"}));
}

// ---- The panel value text ----------------------------------------------------------------------

TEST(SelectPanelValueText, WrittenAndReadForEveryStyle) {
    // Each case pairs a value with its text: the style name, then \x03 and the fields that style
    // uses. Range writes begin and end, and Discrete writes the list text. UserChoice writes True
    // or False, then begin and end for True or the list text for False. Fields a style does not
    // use are not written.
    struct Case {
        TPanelValue value;
        std::string text;
    } cases[] = {
        {{sp_Range, true, "A01", "B99", ""}, "sp_Range\x03" "A01\x03" "B99"},
        {{sp_Range, true, "", "", ""}, "sp_Range\x03\x03"},
        {{sp_Discrete, true, "", "", "A\x01x\x04"}, "sp_Discrete\x03" "A\x01x\x04"},
        {{sp_Discrete, true, "", "", ""}, "sp_Discrete\x03"},
        {{sp_UserChoice, true, "1", "9", ""}, "sp_UserChoice\x03True\x03" "1\x03" "9"},
        {{sp_UserChoice, false, "", "", "A\x04"}, "sp_UserChoice\x03" "False\x03" "A\x04"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PanelValueText(c.value), c.text);
        TPanelValue read;
        // Reading the text back must restore every field, so the two directions agree for each
        // style.
        ASSERT_TRUE(ReadPanelValueText(c.text, read)) << c.text;
        EXPECT_EQ(read.Style, c.value.Style);
        EXPECT_EQ(read.UserChoice, c.value.UserChoice);
        EXPECT_EQ(read.BeginText, c.value.BeginText);
        EXPECT_EQ(read.EndText, c.value.EndText);
        EXPECT_EQ(read.ListText, c.value.ListText);
    }
}

TEST(SelectPanelValueText, MissingFieldsReadEmptyAndUnknownWordsFail) {
    TPanelValue v;
    // A style with nothing after it reads as an empty begin and end.
    ASSERT_TRUE(ReadPanelValueText("sp_Range", v));
    EXPECT_EQ(v.BeginText, "");
    EXPECT_EQ(v.EndText, "");
    ASSERT_TRUE(ReadPanelValueText("sp_Range\x03" "5", v));
    EXPECT_EQ(v.BeginText, "5");
    EXPECT_EQ(v.EndText, "");
    v.BeginText = "kept";
    // An unknown style name fails, and so does an empty text.
    EXPECT_FALSE(ReadPanelValueText("sp_Other\x03" "1\x03" "2", v));
    EXPECT_FALSE(ReadPanelValueText("", v));
    // For UserChoice the second field must be True or False, and it cannot be missing.
    EXPECT_FALSE(ReadPanelValueText("sp_UserChoice\x03Maybe\x03" "1", v));
    EXPECT_FALSE(ReadPanelValueText("sp_UserChoice", v));
    // None of the failed reads changed v; BeginText still holds what was put there before them.
    EXPECT_EQ(v.BeginText, "kept");
}

// ---- The panel ---------------------------------------------------------------------------------

namespace {

// Members are built in order, so the panel is created after the empty glyph library and code page
// 936 are in place. It is freed in TearDown before either is restored. It has no owner and no
// parent, so these tests check the panel on its own.
class Panel : public ::testing::Test {
protected:
    NoGlyphs glyphs;
    ScopedEnv acp{"KPA_ACP", "936"};
    TSelectPanel* panel = new TSelectPanel(nullptr);
    std::vector<std::string> log;
    void TearDown() override { panel->Free(); }

    // Gives the line height of the panel's font. The layouts are checked in terms of it, so they
    // hold whatever font the platform supplies.
    int T() const { return TextHeight(*panel->Font()); }
    int W(const std::string& text) const { return TextWidth(*panel->Font(), text); }
    static TRect Bounds(const TControl* c) { return c->BoundsRect(); }
    static TRect Rect(int left, int top, int width, int height) { return TRect{left, top, left + width, top + height}; }
    // Gives a control's position in the panel's control list; a control not in the list gets the
    // list's size. The tests compare these positions to see which of two overlapping panels comes
    // later.
    int ZOrder(const TControl* c) const {
        const auto& list = panel->ControlList();
        return static_cast<int>(std::find(list.begin(), list.end(), c) - list.begin());
    }
};

// The form that answers lookups, recording what reached its window.
class LookupForm : public TForm {
public:
    explicit LookupForm(TComponent* owner) : TForm(owner) {}
    std::vector<std::pair<intptr_t, intptr_t>> lookups;
    // Records WParam and LParam of each WM_OPENLOOKUP. Every message still goes on to TForm, so
    // the form's own handling is unchanged.
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_OPENLOOKUP) lookups.emplace_back(m.WParam, m.LParam);
        TForm::WndProc(m);
    }
};

class PanelOnForm : public ::testing::Test {
protected:
    NoGlyphs glyphs;
    ScopedEnv acp{"KPA_ACP", "936"};
    LookupForm* form = nullptr;
    TSelectPanel* panel = nullptr;
    TEdit* other = nullptr;
    std::vector<std::string> log;

    // The form owns and parents both the panel and the edit outside it. That edit gives the focus
    // somewhere to go when a test leaves the panel. The bounds 353 by 45 are the panel's default
    // size.
    void SetUp() override {
        form = CreateForm<LookupForm>(nullptr);
        form->SetBounds(0, 0, 600, 400);
        panel = new TSelectPanel(form);
        panel->SetName("spDept");
        panel->SetParent(form);
        panel->SetBounds(10, 20, 353, 45);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 300, 100, 21);
        form->Show();
    }
    // Freeing the form frees the panel and the edit it owns. Pending messages are then processed
    // before the next test starts.
    void TearDown() override {
        form->Free();
        Application().ProcessMessages();
    }
    // The panel's own name is "spDept", so it is checked first and logged as "panel". Other
    // components log their Name, and anything else logs "?".
    std::string Name(const TObject* o) const {
        if (o == panel) return "panel";
        const auto* c = dynamic_cast<const TComponent*>(o);
        return c ? c->Name() : "?";
    }
};

}  // namespace

TEST_F(Panel, PublishesItsPropertiesInOrderWithTheirDefaults) {
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"AutoChangeDateSite", "True"}, {"ColumnsAutoSize", "True"}, {"CanOpenWin", "True"},
        {"CheckDuplicate", "cd_None"},  {"DateType", "dt_NoneCare"}, {"DateSign", "/"},
        {"Discard", ""},                {"EditMask", ""},            {"GlyphIndex", "8"},
        {"HintWord", "区间选择"},       {"HideSelection", "False"},  {"OtherHeight", "105"},
        {"OtherWidth", "200"},          {"ShowColumnHeader", "False"}, {"SortListBox", "False"},
        {"Style", "sp_Range"},          {"UseDiscard", "False"},     {"UserChoice", "True"},
        {"UseVertical", "False"},       {"ValueType", "vt_String"},  {"Width", "353"},
        {"Height", "45"},
    };
    for (const Case& c : cases) {
        // Each property's text must match its default. Where a property declares a default, its
        // ordinal value must equal that default too.
        EXPECT_EQ(GetPropText(panel, c.name), c.value) << c.name;
        const PropInfo* p = GetPropInfo(panel, c.name);
        if (p->Default) {
            EXPECT_EQ(*p->Default, GetOrdProp(panel, c.name)) << c.name;
        }
    }
    std::vector<std::string> own;
    // Props lists only the properties TSelectPanel declares itself, in the order the expected list
    // fixes. Inherited ones such as OnExit and OnKeyPress are checked separately.
    for (const PropInfo& p : TSelectPanel::StaticClassInfo().Props) own.push_back(p.Name);
    EXPECT_EQ(own, (std::vector<std::string>{
                       "AutoChangeDateSite", "BeginWords", "ColumnsAutoSize", "CanOpenWin", "CheckDuplicate", "ChildHints",
                       "ColumnCaptions", "Columns", "DateType", "DateSign", "Discard", "EditMask", "FinalWords", "GlyphIndex",
                       "HintWord", "HideSelection", "Items", "OtherHeight", "OtherWidth", "ShowColumnHeader", "SortListBox",
                       "Style", "UseDiscard", "UserChoice", "UseVertical", "ValueType", "OnOpenWinClick", "OnClearClick",
                       "OnDeleteClick", "OnTypeClick", "OnStyleChanging", "OnStyleChange", "OnItemSelect", "OnItemChange",
                       "OnItemChanging"}));
    // Both word lists start with two entries: entry 0 is used by the horizontal layout and entry 1
    // by the vertical one.
    EXPECT_EQ(panel->BeginWords()->ToVector(), (std::vector<std::string>{"起", "起"}));
    EXPECT_EQ(panel->FinalWords()->ToVector(), (std::vector<std::string>{"止", "止"}));
    EXPECT_TRUE(IsPublishedProp(panel, "OnExit"));
    EXPECT_TRUE(IsPublishedProp(panel, "OnKeyPress"));
    // Stored data sets it by name, as condition sets do.
    SetEnumProp(panel, "Style", "sp_Discrete");
    EXPECT_EQ(panel->Style(), sp_Discrete);
}

TEST_F(Panel, BuildsItsInnerControls) {
    EXPECT_EQ(panel->TypeCheck->Caption(), "区间选择");
    EXPECT_TRUE(panel->TypeCheck->Checked());
    EXPECT_EQ(panel->edBegin->Height(), 24);
    EXPECT_EQ(panel->edFinal->Height(), 24);
    EXPECT_EQ(panel->RangePanel->BevelOuter(), TBevelCut::bvNone);
    EXPECT_EQ(panel->RangePanel->Caption(), " ");
    struct Button {
        TGSpeedButton* b;
        int glyph, images;
    } buttons[] = {{panel->BeginButton, 8, 1}, {panel->FinalButton, 8, 1}, {panel->ListButton, 8, 1},
                   {panel->DeleteButton, 47, 1}, {panel->ClearButton, 4, 2}};
    // Every button is flat and 23 by 23. The lookup buttons share glyph 8, DeleteButton has 47,
    // and ClearButton holds two images.
    for (const Button& b : buttons) {
        EXPECT_TRUE(b.b->Flat()) << b.b->Name();
        EXPECT_EQ(Bounds(b.b).Width(), 23);
        EXPECT_EQ(Bounds(b.b).Height(), 23);
        EXPECT_EQ(b.b->GlyphIndex(), b.glyph) << b.b->Name();
        EXPECT_EQ(b.b->NumGlyphs(), b.images) << b.b->Name();
    }
    EXPECT_TRUE(panel->BeginButton->AutoAlign());
    EXPECT_FALSE(panel->ListButton->AutoAlign());
    EXPECT_EQ(panel->BeginButton->F2Control(), nullptr);
    TVelListView* list = panel->ListBox;
    // The list is a read-only report view with several rows selectable and whole rows highlighted.
    // Its SortType is stNone, and ordering comes from the panel's rows.
    EXPECT_EQ(list->ViewStyle(), TViewStyle::vsReport);
    EXPECT_TRUE(list->MultiSelect());
    EXPECT_TRUE(list->RowSelect());
    EXPECT_TRUE(list->ReadOnly());
    EXPECT_FALSE(list->ShowColumnHeaders());
    EXPECT_FALSE(list->HideSelection());
    EXPECT_EQ(list->SortType(), TSortType::stNone);
    EXPECT_EQ(list->Cursor(), crHandPoint);
    EXPECT_TRUE(list->ColumnsAutoSize());
    // The default hints, one per inner control.
    const std::pair<TControl*, const char*> hints[] = {
        {panel->TypeCheck, "用户自定输入方式"},     {panel->edBegin, "区间选择-起始信息"},
        {panel->BeginButton, "区间选择-起始信息开窗"}, {panel->edFinal, "区间选择-截止信息"},
        {panel->FinalButton, "区间选择-截止信息开窗"}, {panel->ListBox, "多选-己选择的信息"},
        {panel->ListButton, "多选-信息开窗"},         {panel->DeleteButton, "多选-删除一笔信息"},
        {panel->ClearButton, "多选-删除己选信息"}};
    for (const auto& [control, hint] : hints) EXPECT_EQ(control->Hint(), hint) << control->Name();
}

TEST_F(Panel, HintsApplyEntryByEntry) {
    TStrings hints;
    hints.Add("类型");
    hints.Add("起始");
    // Entry i of ChildHints goes to the i-th inner control: TypeCheck, then edBegin, then
    // BeginButton.
    panel->SetChildHints(&hints);
    EXPECT_EQ(panel->TypeCheck->Hint(), "类型");
    EXPECT_EQ(panel->edBegin->Hint(), "起始");
    EXPECT_EQ(panel->BeginButton->Hint(), "区间选择-起始信息开窗");  // beyond the list: kept
    // Changing the stored list applies at once, with no second SetChildHints call.
    panel->ChildHints()->Add("起始开窗");
    EXPECT_EQ(panel->BeginButton->Hint(), "起始开窗");
}

TEST_F(Panel, StyleChangeSwapsTheSizeBetweenRangeAndList) {
    std::vector<std::string> seen;
    panel->OnStyleChanging = TStyleChangingEvent::Lambda([&](TObject*, TSelectStyle now, TSelectStyle next, bool&) {
        seen.push_back("changing " + SelectStyleEnum().NameOf(now) + ">" + SelectStyleEnum().NameOf(next));
    });
    panel->OnStyleChange = TStyleChangeEvent::Lambda([&](TObject*, TSelectStyle old, TSelectStyle next) {
        seen.push_back("change " + SelectStyleEnum().NameOf(old) + ">" + SelectStyleEnum().NameOf(next) + " reads " +
                       SelectStyleEnum().NameOf(panel->Style()));
    });
    // Going from Range to Discrete exchanges the size with OtherWidth and OtherHeight. 353 by 45
    // becomes 200 by 105, and the old size is kept as the other one.
    panel->SetStyle(sp_Discrete);
    EXPECT_EQ(panel->Width(), 200);
    EXPECT_EQ(panel->Height(), 105);
    EXPECT_EQ(panel->OtherWidth(), 353);
    EXPECT_EQ(panel->OtherHeight(), 45);
    EXPECT_FALSE(panel->RangePanel->Visible());
    EXPECT_TRUE(panel->ListPanel->Visible());
    EXPECT_FALSE(panel->TypeCheck->Visible());
    // Discrete and UserChoice both use the list size, so this change swaps nothing.
    panel->SetStyle(sp_UserChoice);
    EXPECT_EQ(panel->Width(), 200);
    EXPECT_EQ(panel->Height(), 105);
    EXPECT_TRUE(panel->TypeCheck->Visible());
    EXPECT_TRUE(panel->RangePanel->Visible());  // TypeCheck is checked: the range is chosen
    panel->SetStyle(sp_UserChoice);           // the same style again: everything runs
    panel->SetStyle(sp_Range);
    EXPECT_EQ(panel->Width(), 353);
    EXPECT_EQ(panel->Height(), 45);
    // OnStyleChanging gets the current and the next style. Inside OnStyleChange, Style() still
    // reads the old style each time.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "changing sp_Range>sp_Discrete", "change sp_Range>sp_Discrete reads sp_Range",
                        "changing sp_Discrete>sp_UserChoice", "change sp_Discrete>sp_UserChoice reads sp_Discrete",
                        "changing sp_UserChoice>sp_UserChoice", "change sp_UserChoice>sp_UserChoice reads sp_UserChoice",
                        "changing sp_UserChoice>sp_Range", "change sp_UserChoice>sp_Range reads sp_UserChoice"}));
}

TEST_F(Panel, ARefusedStyleChangeLeavesEverything) {
    // Records inner bounds before the refused change, to show that no layout ran either.
    const TRect range = Bounds(panel->RangePanel), edit = Bounds(panel->edBegin);
    bool told = false;
    panel->OnStyleChanging = TStyleChangingEvent::Lambda([](TObject*, TSelectStyle, TSelectStyle, bool& accept) { accept = false; });
    panel->OnStyleChange = TStyleChangeEvent::Lambda([&](TObject*, TSelectStyle, TSelectStyle) { told = true; });
    panel->SetStyle(sp_Discrete);
    EXPECT_EQ(panel->Style(), sp_Range);
    EXPECT_EQ(panel->Width(), 353);
    EXPECT_EQ(panel->Height(), 45);
    EXPECT_TRUE(panel->RangePanel->Visible());
    EXPECT_FALSE(panel->ListPanel->Visible());
    EXPECT_EQ(Bounds(panel->RangePanel), range);
    EXPECT_EQ(Bounds(panel->edBegin), edit);
    EXPECT_FALSE(told);
    // A value text that needs another style goes through the same refusal and reports failure.
    EXPECT_FALSE(panel->SetValueText("sp_Discrete\x03" "A\x04"));
}

TEST_F(Panel, NoSizeSwapWhileLoadingOrVertical) {
    // While loading, a style change keeps the size, so the panel stays 353 by 45 as Discrete.
    panel->BeginLoading();
    panel->SetStyle(sp_Discrete);
    panel->EndLoading();
    EXPECT_EQ(panel->Width(), 353);
    EXPECT_EQ(panel->Height(), 45);
    // The first change after loading swaps as usual, exchanging the 353 by 45 it has for the
    // stored 200 by 105.
    panel->SetStyle(sp_Range);
    EXPECT_EQ(panel->Width(), 200);
    EXPECT_EQ(panel->Height(), 105);
    panel->SetUseVertical(true);  // swapped back by the vertical mode...
    EXPECT_EQ(panel->Width(), 353);
    EXPECT_EQ(panel->Height(), 45);
    EXPECT_EQ(panel->OtherWidth(), 200);
    panel->SetOtherWidth(300);
    panel->SetOtherHeight(80);
    panel->SetStyle(sp_Discrete);  // ...and a vertical panel keeps its size
    EXPECT_EQ(panel->Width(), 353);
    EXPECT_EQ(panel->Height(), 45);
}

TEST_F(Panel, HorizontalLayoutFollowsTheMeasuredTexts) {
    // Each pass runs with and without lookup buttons. The same formulas apply, with the button
    // widths taken out.
    for (bool buttons : {true, false}) {
        SCOPED_TRACE(buttons ? "with lookup buttons" : "without");
        panel->SetCanOpenWin(buttons);
        const int t = T();
        // RangePanel sits 2 from the left and t + 3 from the top, leaving 3 at the right and
        // bottom. If t were 12, it would be 348 by 27 at (2, 15).
        EXPECT_EQ(Bounds(panel->RangePanel), Rect(2, t + 3, 353 - 2 - 1 - 2, 45 - (t + 3) - 1 - 2));
        EXPECT_EQ(Bounds(panel->ListPanel), Bounds(panel->RangePanel));
        EXPECT_GT(ZOrder(panel->RangePanel), ZOrder(panel->ListPanel));
        EXPECT_GT(ZOrder(panel->RangePanel), ZOrder(panel->TypeCheck));
        const int pw = panel->RangePanel->Width(), ph = panel->RangePanel->Height();
        // The 24-high edits are centred in the panel's height; a height of 27 would give a top of
        // 1.
        const int top = (ph - 24) / 2;
        const int lw = W("起"), fw = W("止");
        // The two edits share what the labels, buttons and gaps leave. With buttons, 2 + label +
        // 23 + label + 23 + 8 is taken off. Without them, 2 + both labels + 4 is taken off. For pw
        // 348 and 12-wide labels, that gives (348 - 80) / 2 = 134 or (348 - 30) / 2 = 159.
        const int ew = buttons ? (pw - 2 - lw - 23 - fw - 23 - 8) / 2 : (pw - 2 - lw - fw - 4) / 2;
        EXPECT_EQ(panel->BeginLabel->Caption(), "起");
        EXPECT_EQ(Bounds(panel->BeginLabel), Rect(2, top, lw, t));
        EXPECT_EQ(Bounds(panel->edBegin), Rect(2 + lw + 1, top, ew, 24));
        // The end label follows the begin edit after 2, a button and 2 more, or after 4 when there
        // are no buttons. The end edit starts 2 past its label.
        const int finalLeft = buttons ? 2 + lw + 1 + ew + 2 + 23 + 2 : 2 + lw + 1 + ew + 4;
        if (buttons) {
            EXPECT_EQ(Bounds(panel->BeginButton), Rect(2 + lw + 1 + ew + 2, top, 23, 23));
        }
        EXPECT_EQ(Bounds(panel->FinalLabel), Rect(finalLeft, top, fw, t));
        EXPECT_EQ(Bounds(panel->edFinal), Rect(finalLeft + fw + 2, top, ew, 24));
        // FinalButton's place is checked in both passes, so it is positioned even while hidden.
        EXPECT_EQ(Bounds(panel->FinalButton), Rect(finalLeft + fw + 2 + ew + 2, top, 23, 23));
        EXPECT_EQ(panel->BeginButton->Visible(), buttons);
        EXPECT_EQ(panel->ListButton->Visible(), buttons);
    }
}

TEST_F(Panel, LayoutFollowsAFontChangeAndAResize) {
    TStrings words;
    words.Add("起始日期");
    words.Add("从");
    panel->SetBeginWords(&words);
    // Label height follows the panel font. The begin label is as wide as horizontal entry 0,
    // "起始日期"; the vertical entry "从" plays no part here.
    const auto expectLayout = [&](int width, int height) {
        const int t = T();
        EXPECT_EQ(t, TextHeight(*panel->BeginLabel->Font()));
        EXPECT_EQ(Bounds(panel->RangePanel), Rect(2, t + 3, width - 5, height - (t + 3) - 3));
        const int lw = W("起始日期");
        EXPECT_EQ(Bounds(panel->BeginLabel).Width(), lw);
        const int pw = panel->RangePanel->Width(), ph = panel->RangePanel->Height();
        const int ew = (pw - 2 - lw - 23 - W("止") - 23 - 8) / 2;
        EXPECT_EQ(Bounds(panel->edBegin), Rect(2 + lw + 1, (ph - 24) / 2, ew, 24));
        EXPECT_EQ(panel->FinalLabel->Left(), 2 + lw + 1 + ew + 2 + 23 + 2);
    };
    // Changing only the font lays the panel out again.
    panel->Font()->SetHeight(-16);
    expectLayout(353, 45);
    // A resize lays out again from the new 420 by 60.
    panel->SetBounds(0, 0, 420, 60);
    expectLayout(420, 60);
}

TEST_F(Panel, VerticalLayoutStacksTheEdits) {
    TStrings begin, end;
    begin.Add("起");
    begin.Add("起始值");
    end.Add("止");
    end.Add("截止");
    panel->SetBeginWords(&begin);
    panel->SetFinalWords(&end);
    // Vertical mode gives the range the list size, 200 by 105, and uses entry 1 of each word list.
    panel->SetUseVertical(true);
    EXPECT_EQ(panel->Width(), 200);
    EXPECT_EQ(panel->Height(), 105);
    const int t = T();
    EXPECT_EQ(Bounds(panel->RangePanel), Rect(2, t + 3, 200 - 5, 105 - (t + 3) - 3));
    const int pw = panel->RangePanel->Width(), ph = panel->RangePanel->Height();
    // The height left after the two 24-high edits is split into three equal gaps: above, between
    // and below. If t were 12, ph is 105 - 15 - 3 = 87 and g is (87 - 48) / 3 = 13. That puts the
    // second row at 13 + 13 + 24 = 50.
    const int g = (ph - 24 - 24) / 3;
    const int lw = W("起始值");
    EXPECT_EQ(panel->BeginLabel->Caption(), "起始值");
    EXPECT_EQ(Bounds(panel->BeginLabel), Rect(2, g, lw, t));
    // Both edits start 2 past the begin label's width, so they line up even though "截止" is
    // narrower. Each edit gets what its button and the gaps leave.
    const int ew = pw - 2 - lw - 23 - 4;
    EXPECT_EQ(Bounds(panel->edBegin), Rect(2 + lw + 2, g, ew, 24));
    EXPECT_EQ(Bounds(panel->BeginButton), Rect(2 + lw + 2 + ew + 1, g, 23, 23));
    EXPECT_EQ(panel->FinalLabel->Caption(), "截止");
    EXPECT_EQ(Bounds(panel->FinalLabel), Rect(2, g + g + 24, W("截止"), t));
    EXPECT_EQ(Bounds(panel->edFinal), Rect(2 + lw + 2, g + g + 24, ew, 24));
    EXPECT_EQ(Bounds(panel->FinalButton), Rect(2 + lw + 2 + ew + 1, g + g + 24, 23, 23));
    panel->SetCanOpenWin(false);
    // Without lookup buttons the edit reaches the panel's right edge: its left, 2 + lw + 2, plus
    // its width, pw - 2 - lw - 2, is pw.
    EXPECT_EQ(Bounds(panel->edBegin), Rect(2 + lw + 2, g, pw - 2 - lw - 2, 24));
    // Leaving vertical mode restores the range size and entry 0 of each word list.
    panel->SetUseVertical(false);
    EXPECT_EQ(panel->Width(), 353);
    EXPECT_EQ(panel->BeginLabel->Caption(), "起");
}

TEST_F(Panel, VerticalModeOnlyForTheRange) {
    panel->SetStyle(sp_Discrete);
    panel->SetUseVertical(true);
    // In a list style the request is ignored: UseVertical stays off and the list size stays.
    EXPECT_FALSE(panel->UseVertical());
    EXPECT_EQ(panel->Width(), 200);
}

TEST_F(Panel, ListAndUserChoiceLayouts) {
    panel->SetStyle(sp_Discrete);
    const int t = T();
    // The list style keeps the range layout's outer margins, at the 200 by 105 size.
    EXPECT_EQ(Bounds(panel->ListPanel), Rect(2, t + 3, 200 - 5, 105 - (t + 3) - 3));
    EXPECT_GT(ZOrder(panel->ListPanel), ZOrder(panel->RangePanel));
    const int lw = panel->ListPanel->Width(), lh = panel->ListPanel->Height();
    // The list box fills the panel except for 26 on the right. There the three buttons stand in a
    // column, 23 apart from the top.
    EXPECT_EQ(Bounds(panel->ListBox), Rect(0, 0, lw - 23 - 3, lh));
    EXPECT_EQ(Bounds(panel->ListButton), Rect(lw - 26 + 2, 0, 23, 23));
    EXPECT_EQ(Bounds(panel->DeleteButton), Rect(lw - 24, 23, 23, 23));
    EXPECT_EQ(Bounds(panel->ClearButton), Rect(lw - 24, 46, 23, 23));

    panel->SetStyle(sp_UserChoice);
    const TFont& f = *panel->TypeCheck->Font();
    const int th = TextHeight(f);
    // In UserChoice the checkbox sits 16 from the left and t + 1 from the top. It is as wide as
    // its caption plus 24 and as high as its font's line plus 2. Both panels start right below it,
    // keeping 2 at the right and bottom.
    EXPECT_EQ(Bounds(panel->TypeCheck), Rect(16, t + 1, TextWidth(f, "区间选择") + 24, th + 2));
    const int top = t + 1 + th + 2;
    EXPECT_EQ(Bounds(panel->RangePanel), Rect(2, top, 200 - 4, 105 - top - 2));
    EXPECT_EQ(Bounds(panel->ListPanel), Bounds(panel->RangePanel));
    EXPECT_GT(ZOrder(panel->RangePanel), ZOrder(panel->TypeCheck));
    EXPECT_GT(ZOrder(panel->TypeCheck), ZOrder(panel->ListPanel));
    EXPECT_EQ(panel->BeginLabel->Caption(), "起");  // vertical: entry 1
    // UserChoice uses the vertical range layout, so the same three-gap rule places the edits.
    const int g = (panel->RangePanel->Height() - 48) / 3;
    EXPECT_EQ(panel->edBegin->Top(), g);
}

TEST_F(Panel, UserChoiceSwitchesBetweenRangeAndList) {
    int clicks = 0;
    // OnTypeClick fires, with the panel as sender, each time the choice between range and list
    // actually changes.
    panel->OnTypeClick = TNotifyEvent::Lambda([&](TObject* s) {
        EXPECT_EQ(s, panel);
        ++clicks;
    });
    panel->SetUserChoice(false);  // sp_Range: nothing
    EXPECT_TRUE(panel->UserChoice());
    EXPECT_TRUE(panel->TypeCheck->Checked());
    EXPECT_EQ(clicks, 0);
    panel->SetStyle(sp_UserChoice);
    // Turning the choice off in UserChoice shows the list and moves its panel after the range
    // panel in the control list.
    panel->SetUserChoice(false);
    EXPECT_FALSE(panel->UserChoice());
    EXPECT_FALSE(panel->TypeCheck->Checked());
    EXPECT_FALSE(panel->IsRangeActive());
    EXPECT_TRUE(panel->ListPanel->Visible());
    EXPECT_FALSE(panel->RangePanel->Visible());
    EXPECT_GT(ZOrder(panel->ListPanel), ZOrder(panel->RangePanel));
    EXPECT_EQ(clicks, 1);
    panel->TypeCheck->Click();  // the user ticks the box
    EXPECT_TRUE(panel->UserChoice());
    EXPECT_TRUE(panel->IsRangeActive());
    EXPECT_TRUE(panel->RangePanel->Visible());
    EXPECT_GT(ZOrder(panel->RangePanel), ZOrder(panel->ListPanel));
    EXPECT_EQ(clicks, 2);
    // This sets the property by name, as stored data does. The value text then carries False and
    // the list text, which is empty here.
    SetEnumProp(panel, "UserChoice", "False");
    EXPECT_EQ(panel->ValueText(), "sp_UserChoice\x03" "False\x03");
}

TEST_F(Panel, WordsKeepTwoEntriesAndLayOutOnChange) {
    TStrings words;
    for (const char* w : {"自", "从", "由"}) words.Add(w);
    panel->SetBeginWords(&words);
    // Only the first two entries are kept; "由" is dropped.
    EXPECT_EQ(panel->BeginWords()->ToVector(), (std::vector<std::string>{"自", "从"}));
    EXPECT_EQ(panel->BeginLabel->Caption(), "自");
    // Editing an entry in place lays out again, and the label and the edit after it move to fit
    // "开始于".
    panel->BeginWords()->Put(0, "开始于");
    EXPECT_EQ(panel->BeginLabel->Caption(), "开始于");
    EXPECT_EQ(panel->BeginLabel->Width(), W("开始于"));
    EXPECT_EQ(panel->edBegin->Left(), 2 + W("开始于") + 1);
    panel->FinalWords()->Delete(1);  // one entry left: no layout
    panel->FinalWords()->Put(0, "到");
    EXPECT_EQ(panel->FinalLabel->Caption(), "止");
    TStrings one;
    one.Add("至");
    // Setting a whole list, even one of a single entry, lays out at once.
    panel->SetFinalWords(&one);
    EXPECT_EQ(panel->FinalLabel->Caption(), "至");
    panel->SetUseVertical(true);
    EXPECT_EQ(panel->FinalLabel->Caption(), "至");  // the vertical layout falls back to entry 0
}

TEST_F(Panel, GlyphIndexGoesToTheThreeLookupButtons) {
    // The index reaches BeginButton, FinalButton and ListButton; DeleteButton keeps 47.
    panel->SetGlyphIndex(9);
    EXPECT_EQ(panel->GlyphIndex(), 9);
    for (TGSpeedButton* b : {static_cast<TGSpeedButton*>(panel->BeginButton), static_cast<TGSpeedButton*>(panel->FinalButton),
                             static_cast<TGSpeedButton*>(panel->ListButton)}) {
        EXPECT_EQ(b->GlyphIndex(), 9) << b->Name();
        EXPECT_EQ(b->Caption(), "9");  // no glyph in this library: the number shows
    }
    EXPECT_EQ(panel->DeleteButton->GlyphIndex(), 47);
}

TEST_F(Panel, MaskKeepsTheTextAndRecordsTheBlankText) {
    int changes = 0;
    panel->edBegin->OnChange = TNotifyEvent::Lambda([&](TObject*) { ++changes; });
    panel->edBegin->SetText("2005");
    changes = 0;
    // Applying the mask reformats the existing "2005" without firing OnChange. The edit's
    // SuppressChange is off again afterwards.
    panel->SetEditMask("!9999/99/99;1;_");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(panel->EditMask(), "!9999/99/99;1;_");
    EXPECT_EQ(panel->edBegin->EditMask(), "!9999/99/99;1;_");
    EXPECT_EQ(panel->edFinal->EditMask(), "!9999/99/99;1;_");
    EXPECT_FALSE(panel->edBegin->SuppressChange());
    // A separate mask edit with the same mask supplies the expected blank text (its text when
    // emptied) and the expected form of "2005".
    TMaskEdit* same = new TMaskEdit(nullptr);
    same->SetEditMask("!9999/99/99;1;_");
    same->SetText("");
    EXPECT_EQ(panel->BlankText(), same->Text());
    EXPECT_EQ(panel->RangeRules().BlankText, same->Text());
    EXPECT_EQ(panel->RangeRules().EditMask, "!9999/99/99;1;_");
    same->SetText("2005");
    EXPECT_EQ(panel->edBegin->Text(), same->Text());
    same->Free();
    // Edits made after the mask is set fire OnChange again.
    panel->edBegin->SetText("2006");
    EXPECT_EQ(changes, 1);
}

TEST_F(Panel, ADiscardedBeginIsNeverMoved) {
    panel->SetUseDiscard(true);
    panel->SetDiscard("*");
    panel->edBegin->SetText("*");
    panel->edFinal->SetText("!");  // "!" sorts before "*": it would be exchanged
    panel->OrderRangeTexts();
    EXPECT_EQ(panel->edBegin->Text(), "*");
    // Without UseDiscard, "*" is an ordinary text, so the two ends are exchanged.
    panel->SetUseDiscard(false);
    panel->OrderRangeTexts();
    EXPECT_EQ(panel->edBegin->Text(), "!");
    EXPECT_EQ(panel->edFinal->Text(), "*");
}

TEST_F(Panel, AddRowMakesColumnsAndSizesThem) {
    TVelListView* list = panel->ListBox;
    // A row with no cells is refused, as in TSelectRows.
    EXPECT_FALSE(list->AddRow({}));
    ASSERT_TRUE(list->AddRow({"001", "张三", "经理"}));
    // A row wider than the columns adds columns named Data1, Data2 and so on, up to its cell
    // count.
    EXPECT_EQ(ColumnNames(list), (std::vector<std::string>{"Data1", "Data2", "Data3"}));
    ASSERT_TRUE(list->AddRow({"0002"}));
    // Shorter rows are padded to the column count in the view as well.
    EXPECT_EQ(ItemsOf(list), (Rows{{"001", "张三", "经理"}, {"0002", "", ""}}));
    // Column widths are counted in widths of "W", taking the longer of the caption and the longest
    // cell in TextLength units.
    const int w = TextWidth(*list->Font(), "W");
    EXPECT_EQ(list->Column(0)->Width(), w * 5);  // "Data1" is longer than the cells
    EXPECT_EQ(list->Column(1)->Width(), w * 5);
    ASSERT_TRUE(list->AddRow({"x", "上海市浦东新区"}));
    // "上海市浦东新区" is 7 characters outside ASCII, so 14 units, and column 1 grows to 14 widths.
    EXPECT_EQ(list->Column(1)->Width(), w * 14);
    panel->SetColumnsAutoSize(false);
    ASSERT_TRUE(list->AddRow({"y", "一二三四五六七八九十"}));
    // With auto size off, a 20-unit cell leaves the width at 14.
    EXPECT_EQ(list->Column(1)->Width(), w * 14);
}

TEST_F(Panel, ColumnCaptionsReplaceTheColumns) {
    TStrings captions;
    captions.Add("代码");
    captions.Add("名称");
    // The captions replace the columns one for one.
    panel->SetColumnCaptions(&captions);
    EXPECT_EQ(ColumnNames(panel->ListBox), (std::vector<std::string>{"代码", "名称"}));
    EXPECT_EQ(panel->ColumnCaptions()->ToVector(), (std::vector<std::string>{"代码", "名称"}));
    panel->ListBox->AddRow({"1", "a", "b"});
    // A third cell adds a Data3 column, and the caption list grows to match.
    EXPECT_EQ(panel->ColumnCaptions()->ToVector(), (std::vector<std::string>{"代码", "名称", "Data3"}));
    panel->ColumnCaptions()->Delete(2);  // changing the list read makes the columns again
    EXPECT_EQ(ColumnNames(panel->ListBox), (std::vector<std::string>{"代码", "名称"}));
    EXPECT_EQ(panel->Columns(), panel->ListBox->Columns());
    // The panel hands out the list box's own Columns and Items.
    EXPECT_EQ(panel->Items(), panel->ListBox->Items());
}

TEST_F(Panel, CheckDuplicateSortsAndCleansTheActiveList) {
    TVelListView* list = panel->ListBox;
    // Discrete makes the list the chosen part, so the duplicate check can run at once.
    panel->SetStyle(sp_Discrete);
    for (const char* c : {"b", "ABC", "a", "abc", "B"}) list->AddRow({c});
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"b", "ABC", "a", "abc", "B"}));
    // Setting a duplicate rule turns on SortListBox, sorts the rows and drops the repeats, leaving
    // "a", "ABC" and "b".
    panel->SetCheckDuplicate(cd_CaseInsensitive);
    EXPECT_TRUE(panel->SortListBox());
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"a", "ABC", "b"}));
    // Later rows go through the same rule: "Abc" repeats "ABC" and is dropped, and "c" goes in
    // sorted.
    list->AddRow({"Abc"});
    list->AddRow({"c"});
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"a", "ABC", "b", "c"}));
    // The view's items and the rows hold the same cells.
    EXPECT_EQ(ItemsOf(list), RowsOf(list->Rows()));
}

TEST_F(Panel, CheckDuplicateWaitsWhileTheRangeIsChosen) {
    TVelListView* list = panel->ListBox;
    for (const char* c : {"b", "B"}) list->AddRow({c});
    // In sp_Range the list is not the chosen part, so setting the rule does not yet drop "B".
    panel->SetCheckDuplicate(cd_CaseInsensitive);
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"b", "B"}));  // sorted, not cleaned
    list->AddRow({"a"});  // the next row runs the check
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Panel, HeaderClicksSortByTheirColumn) {
    TVelListView* list = panel->ListBox;
    for (const Rows::value_type& r : Rows{{"b", "2"}, {"a", "3"}, {"c", "1"}}) list->AddRow(r);
    list->ClickColumn(1);  // headers hidden: no click
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"b", "a", "c"}));
    panel->SetShowColumnHeader(true);
    // The first click on a column sorts by it ascending: "1", "2", "3" give "c", "b", "a".
    list->ClickColumn(1);
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(panel->SortColumn(), 1);
    EXPECT_TRUE(panel->SortAscending());
    // A second click on the same column reverses the order.
    list->ClickColumn(1);
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(panel->SortAscending());
    // A click on another column starts that column ascending.
    list->ClickColumn(0);
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(panel->SortAscending());
    EXPECT_FALSE(panel->SortListBox());  // sorted once, not kept sorted
    // SortListBox stays off, so a new row goes at the end instead of in order.
    list->AddRow({"0"});
    EXPECT_EQ(list->Items()->Item(3)->Caption(), "0");
}

TEST_F(Panel, SortingKeepsTheSelectionWithItsRows) {
    TVelListView* list = panel->ListBox;
    for (const char* c : {"c", "a", "b"}) list->AddRow({c});
    list->Items()->Item(0)->SetSelected(true);  // "c"
    // Turning on SortListBox sorts at once, and the selection moves with "c" to index 2.
    panel->SetSortListBox(true);
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(list->Items()->Item(2)->Selected());
    EXPECT_FALSE(list->Items()->Item(0)->Selected());
}

TEST_F(Panel, ValueTextRoundTripsThroughThePanel) {
    const std::string cases[] = {
        "sp_Range\x03" "A01\x03" "B99",
        "sp_Discrete\x03" "A\x01x\x04" "B\x01y\x04",
        "sp_Discrete\x03",
        "sp_UserChoice\x03True\x03" "1\x03" "9",
        "sp_UserChoice\x03" "False\x03" "K\x01" "k\x04",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // Setting the text also sets the style, and writing it back gives the same text for each
        // style.
        ASSERT_TRUE(panel->SetValueText(text));
        EXPECT_EQ(panel->ValueText(), text);
    }
    // An unknown style fails and leaves the style set by the last good text.
    EXPECT_FALSE(panel->SetValueText("sp_Nothing\x03" "1"));
    EXPECT_EQ(panel->Style(), sp_UserChoice);
    // Rows of one, three and two cells make three Data columns. The written text pads each row to
    // three cells.
    ASSERT_TRUE(panel->SetValueText("sp_Discrete\x03" "A\x04" "B\x01" "b\x01" "c\x04" "C\x01" "d\x04"));
    EXPECT_EQ(ColumnNames(panel->ListBox), (std::vector<std::string>{"Data1", "Data2", "Data3"}));
    EXPECT_EQ(ItemsOf(panel->ListBox), (Rows{{"A", "", ""}, {"B", "b", "c"}, {"C", "d", ""}}));
    EXPECT_EQ(panel->ValueText(), "sp_Discrete\x03" "A\x01\x01\x04" "B\x01" "b\x01" "c\x04" "C\x01" "d\x01\x04");
}

TEST_F(Panel, LoadingAListTextSortsAndChecksAsAddingDoes) {
    panel->SetStyle(sp_Discrete);
    panel->SetCheckDuplicate(cd_CaseInsensitive);
    // Loaded rows are sorted and checked as added rows are, so "a" and "B" go as repeats. The
    // two-cell row is dropped, yet both rows that remain have two cells.
    ASSERT_TRUE(panel->SetValueText("sp_Discrete\x03" "b\x04" "A\x04" "a\x04" "B\x01" "x\x04"));
    EXPECT_EQ(ItemsOf(panel->ListBox), (Rows{{"A", ""}, {"b", ""}}));
    EXPECT_EQ(panel->ValueText(), "sp_Discrete\x03" "A\x01\x04" "b\x01\x04");
}

TEST_F(Panel, TheListResynchronisesAfterDirectChanges) {
    TVelListView* list = panel->ListBox;
    list->AddRow({"a", "1"});
    list->AddRow({"b", "2"});
    list->Items()->Delete(0);  // behind the rows' back
    // ListText already reflects the item deleted from the view.
    EXPECT_EQ(list->ListText(), "b\x01" "2\x04");
    // The next AddRow works from what the view holds, so "a" does not come back.
    list->AddRow({"c", "3"});
    EXPECT_EQ(ItemsOf(list), (Rows{{"b", "2"}, {"c", "3"}}));
}

TEST_F(Panel, EnabledReachesEveryInnerControl) {
    // Disabling the panel disables each of its inner controls, and EnabledSet reads false too.
    panel->SetEnabled(false);
    EXPECT_FALSE(panel->Enabled());
    EXPECT_FALSE(panel->EnabledSet());
    for (TControl* c : std::initializer_list<TControl*>{panel->TypeCheck, panel->RangePanel, panel->BeginLabel, panel->edBegin,
                                                       panel->BeginButton, panel->FinalLabel, panel->edFinal, panel->FinalButton,
                                                       panel->ListPanel, panel->ListBox, panel->ListButton, panel->DeleteButton,
                                                       panel->ClearButton}) {
        EXPECT_FALSE(c->Enabled()) << c->Name();
    }
    // Setting the property by its ordinal value turns the inner controls back on.
    SetOrdProp(panel, "Enabled", 1);
    EXPECT_TRUE(panel->edFinal->Enabled());
}

TEST_F(Panel, SuppressChangeSilencesTheEdit) {
    int changes = 0;
    panel->edFinal->OnChange = TNotifyEvent::Lambda([&](TObject*) { ++changes; });
    // With SuppressChange on, setting the text fires no OnChange. Once it is off, the next change
    // fires once.
    panel->edFinal->SetSuppressChange(true);
    panel->edFinal->SetText("a");
    EXPECT_EQ(changes, 0);
    panel->edFinal->SetSuppressChange(false);
    panel->edFinal->SetText("b");
    EXPECT_EQ(changes, 1);
}

TEST_F(Panel, AListOffAFormTakesNoLeftPress) {
    int downs = 0, ups = 0;
    // With no form around the panel, the left press on the list is not passed to OnMouseDown,
    // while the release is.
    panel->OnMouseDown = TMouseEvent::Lambda([&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; });
    panel->OnMouseUp = TMouseEvent::Lambda([&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; });
    panel->ListBox->Perform(WM_LBUTTONDOWN, 0, MousePos(5, 5));
    EXPECT_EQ(downs, 0);  // it cannot take the focus
    panel->ListBox->Perform(WM_LBUTTONUP, 0, MousePos(5, 5));
    EXPECT_EQ(ups, 1);
}

// ---- On a form -----------------------------------------------------------------------------------

TEST_F(PanelOnForm, LookupButtonsAskTheOwnerForm) {
    std::vector<std::string> opened;
    // The handler gets the panel and the edit or list the button serves, and that control already
    // has the focus.
    panel->OnOpenWinClick = TOpenWinClickEvent::Lambda([&](TObject* parent, TObject* sender) {
        opened.push_back(Name(parent) + ":" + Name(sender) + (form->ActiveControl() == sender ? " focused" : ""));
    });
    // Each lookup button sends WM_OPENLOOKUP to the owner form with WParam 0 and LParam the
    // address of its target as a TWinControl*.
    panel->BeginButton->Click();
    panel->FinalButton->Click();
    ASSERT_EQ(form->lookups.size(), 2u);
    EXPECT_EQ(form->lookups[0], (std::pair<intptr_t, intptr_t>{0, reinterpret_cast<intptr_t>(static_cast<TWinControl*>(panel->edBegin))}));
    EXPECT_EQ(form->lookups[1].second, reinterpret_cast<intptr_t>(static_cast<TWinControl*>(panel->edFinal)));
    panel->SetStyle(sp_Discrete);
    // In Discrete the list button asks for the list box the same way.
    panel->ListButton->Click();
    ASSERT_EQ(form->lookups.size(), 3u);
    EXPECT_EQ(form->lookups[2].second, reinterpret_cast<intptr_t>(static_cast<TWinControl*>(panel->ListBox)));
    EXPECT_EQ(opened, (std::vector<std::string>{"panel:edBegin focused", "panel:edFinal focused", "panel:ListBox focused"}));
}

TEST_F(PanelOnForm, LeavingThePanelOrdersTheRangeBeforeOnExit) {
    // As numbers, "20" then "3" are out of order. Moving between the two edits does not leave the
    // panel.
    panel->SetValueType(vt_Number);
    std::string atExit;
    panel->OnExit = TNotifyEvent::Lambda([&](TObject* s) { atExit = Name(s) + " " + panel->edBegin->Text() + "-" + panel->edFinal->Text(); });
    panel->edBegin->SetFocus();
    panel->edBegin->SetText("20");
    panel->edFinal->SetText("3");
    panel->edFinal->SetFocus();  // within the panel: nothing yet
    EXPECT_EQ(atExit, "");
    // Leaving the panel orders the range first, so OnExit, with the panel as sender, already sees
    // 3 and 20.
    other->SetFocus();
    EXPECT_EQ(atExit, "panel 3-20");
    panel->SetValueType(vt_String);
    panel->edBegin->SetFocus();
    panel->edBegin->SetText("20");
    panel->edFinal->SetText("3");
    other->SetFocus();
    EXPECT_EQ(atExit, "panel 20-3");  // "20" comes before "3" byte by byte
}

TEST_F(PanelOnForm, DeleteAsksFirstAndClearEmptiesTheList) {
    panel->SetStyle(sp_Discrete);
    TVelListView* list = panel->ListBox;
    for (const char* c : {"a", "b", "c", "d"}) list->AddRow({c});
    // Rows "b" and "c" are selected.
    list->Items()->Item(1)->SetSelected(true);
    list->Items()->Item(2)->SetSelected(true);
    bool accept = false;
    std::vector<std::string> seen;
    panel->OnDeleteClick = TDeleteClickEvent::Lambda([&](TObject* s, bool& a) {
        seen.push_back("delete " + Name(s));
        a = accept;
    });
    panel->OnClearClick = TNotifyEvent::Lambda([&](TObject* s) { seen.push_back("clear " + Name(s) + " " + std::to_string(list->Items()->Count())); });
    // OnDeleteClick runs before anything is removed and can refuse; with accept false, all four
    // rows stay.
    panel->DeleteButton->Click();
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"a", "b", "c", "d"}));
    accept = true;
    // Once accepted, every selected row goes and the rows follow, as the list text shows.
    panel->DeleteButton->Click();
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(list->ListText(), "a\x04" "d\x04");
    // Clear empties the list, then fires OnClearClick, which already sees 0 items. The focus is
    // left on the list, and each event's sender is its own button.
    panel->ClearButton->Click();
    EXPECT_EQ(list->Items()->Count(), 0);
    EXPECT_EQ(form->ActiveControl(), list);
    EXPECT_EQ(seen, (std::vector<std::string>{"delete DeleteButton", "delete DeleteButton", "clear ClearButton 0"}));
}

TEST_F(PanelOnForm, FocusGoesToTheListWhenTheListIsChosen) {
    panel->SetStyle(sp_Discrete);
    other->SetFocus();
    // In a list style, focusing the panel hands the focus on to the list box.
    panel->SetFocus();
    EXPECT_EQ(form->ActiveControl(), panel->ListBox);
}

TEST_F(PanelOnForm, ClicksComeFromTheEditsAndTheListOrFromThePanel) {
    panel->OnClick = TNotifyEvent::Lambda([&](TObject* s) { log.push_back("click " + Name(s)); });
    panel->OnDblClick = TNotifyEvent::Lambda([&](TObject* s) { log.push_back("dbl " + Name(s)); });
    // Labels, the range panel and the checkbox pass their clicks on as the panel's own. The edits
    // and the list pass them on with themselves as sender.
    panel->BeginLabel->Click();
    panel->edBegin->Click();
    panel->RangePanel->Click();
    panel->ListBox->Click();
    panel->FinalLabel->DblClick();
    panel->edFinal->DblClick();
    panel->TypeCheck->DblClick();
    panel->BeginButton->DblClick();  // buttons keep their double clicks
    EXPECT_EQ(log, (std::vector<std::string>{"click panel", "click edBegin", "click panel", "click ListBox", "dbl panel",
                                             "dbl edFinal", "dbl panel"}));
}

TEST_F(PanelOnForm, MouseEventsKeepOrTranslateTheirCoordinates) {
    panel->OnMouseDown = TMouseEvent::Lambda([&](TObject* s, TMouseButton, TShiftState, int x, int y) {
        log.push_back("down " + Name(s) + " " + std::to_string(x) + "," + std::to_string(y));
    });
    panel->OnMouseUp = TMouseEvent::Lambda([&](TObject* s, TMouseButton, TShiftState, int x, int y) {
        log.push_back("up " + Name(s) + " " + std::to_string(x) + "," + std::to_string(y));
    });
    // The label and the button report in panel coordinates: the point, plus the control's offset
    // in RangePanel, plus RangePanel's offset in the panel, with the panel as sender. The edit
    // keeps its own coordinates and names itself.
    panel->BeginLabel->Perform(WM_LBUTTONDOWN, 0, MousePos(3, 4));
    panel->edBegin->Perform(WM_LBUTTONDOWN, 0, MousePos(3, 4));
    panel->FinalButton->Perform(WM_LBUTTONUP, 0, MousePos(1, 2));
    const TControl* rp = panel->RangePanel;
    const TControl* bl = panel->BeginLabel;
    const TControl* fb = panel->FinalButton;
    EXPECT_EQ(log, (std::vector<std::string>{
                       "down panel " + std::to_string(3 + bl->Left() + rp->Left()) + "," + std::to_string(4 + bl->Top() + rp->Top()),
                       "down edBegin 3,4",
                       "up panel " + std::to_string(1 + fb->Left() + rp->Left()) + "," + std::to_string(2 + fb->Top() + rp->Top())}));
    log.clear();
    panel->SetStyle(sp_Discrete);
    panel->ListBox->Perform(WM_LBUTTONDOWN, 0, MousePos(7, 8));  // the list takes the focus first
    EXPECT_EQ(form->ActiveControl(), panel->ListBox);
    // Pressed at (0, 0), DeleteButton reports its offset in ListPanel plus ListPanel's offset.
    panel->DeleteButton->Perform(WM_LBUTTONDOWN, 0, MousePos(0, 0));
    const TControl* lp = panel->ListPanel;
    const TControl* db = panel->DeleteButton;
    EXPECT_EQ(log, (std::vector<std::string>{
                       "down ListBox 7,8", "down panel " + std::to_string(db->Left() + lp->Left()) + "," + std::to_string(db->Top() + lp->Top())}));
}

TEST_F(PanelOnForm, KeysComeFromTheInnerControl) {
    // A change the handler makes to the key is seen by the caller, so VK_F3 is set to 0 here.
    panel->OnKeyDown = TKeyEvent::Lambda([&](TObject* s, uint16_t& key, TShiftState) {
        log.push_back("down " + Name(s) + " " + std::to_string(key));
        if (key == VK_F3) key = 0;
    });
    panel->OnKeyPress = TKeyPressEvent::Lambda([&](TObject* s, char& c) { log.push_back(std::string("press ") + Name(s) + " " + c); });
    panel->OnKeyUp = TKeyEvent::Lambda([&](TObject* s, uint16_t& key, TShiftState) { log.push_back("up " + Name(s) + " " + std::to_string(key)); });
    panel->edBegin->SetFocus();
    // SendKey gives down, press and up, each with edBegin as sender; 'A' logs as 65.
    panel->edBegin->SendKey('A', 0, 'a');
    uint16_t f3 = VK_F3;
    // Calling KeyDown directly gives only the down event.
    panel->edFinal->KeyDown(f3, 0);
    EXPECT_EQ(f3, 0);  // the panel's handler consumed it
    panel->SetStyle(sp_UserChoice);
    // The checkbox reports down and up from TypeCheck, and no press is logged.
    panel->TypeCheck->SendKey(VK_SPACE);
    EXPECT_EQ(log, (std::vector<std::string>{"down edBegin 65", "press edBegin a", "up edBegin 65", "down edFinal 114",
                                             "down TypeCheck 32", "up TypeCheck 32"}));
}

TEST_F(PanelOnForm, ListEventsCarryTheRow) {
    panel->SetStyle(sp_Discrete);
    TVelListView* list = panel->ListBox;
    for (const char* c : {"a", "b"}) list->AddRow({c});
    panel->OnItemSelect = TItemSelectEvent::Lambda([&](TObject* s, TListItem* item, int index, bool selected) {
        log.push_back("select " + Name(s) + " " + item->Caption() + " " + std::to_string(index) + (selected ? " on" : " off"));
    });
    panel->OnItemChanging = TLVChangingEvent::Lambda([&](TObject*, TListItem* item, TItemChange, bool&) { log.push_back("changing " + item->Caption()); });
    panel->OnItemChange = TLVChangeEvent::Lambda([&](TObject*, TListItem* item, TItemChange) { log.push_back("change " + item->Caption()); });
    // Selecting row 1 fires OnItemChanging and OnItemChange for "b" first. Then OnItemSelect fires
    // with the list box as sender, the row index and the new state.
    list->SelectItem(1);
    EXPECT_EQ(log, (std::vector<std::string>{"changing b", "change b", "select ListBox b 1 on"}));
}
