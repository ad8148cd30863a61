/*
 * Exercises the string, date, variant and logging helpers of LibStrs through tables of cases,
 * labelling each row with its input so a failure names the row. The CodePageConversion fixture
 * points the steward registry key at a temporary folder, so conversion failures are written to a
 * Log folder beneath it. TodayLog reads back the first file ListFiles finds there, and an empty
 * result means nothing was logged. Tests that check log text fix the clock with ScopedClock, so
 * file names and time stamps are exact strings. AlertLogs uses separate client and server folders
 * to check where WriteAlertLog writes and how it names its files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "module/lib/LibStrs.h"
#include "platform/os/Clock.h"
#include "platform/os/Files.h"
#include "platform/rtl/CodePages.h"
#include "tests/support/Fixtures.h"

using rtl::EncodeDate;
using rtl::Variant;
using rtl::VarType;
using rtl::VarArrayCreate;
using rtl::VarArrayOf;

namespace {

// Fields are numbered from 1, and a number of 0 or one past the last field gives an empty string.
// An empty field, whether at the start, between two separators or after a trailing separator, also
// reads as empty. A separator may be longer than one character, as the double-bar row shows.
TEST(Fields, GetFieldAndCount) {
    struct Case {
        const char* text;
        const char* sep;
        int n;
        const char* field;
    } cases[] = {
        {"a;b;c", ";", 1, "a"}, {"a;b;c", ";", 3, "c"},  {"a;b;c", ";", 4, ""},    {"abc", ";", 1, "abc"},
        {"abc", ";", 2, ""},    {"", ";", 1, ""},        {"a;", ";", 2, ""},       {"a||b||c", "||", 2, "b"},
        {"x\x03y", "\x03", 2, "y"}, {";b", ";", 1, ""},  {"a;b", ";", 0, ""},      {"a;;c", ";", 3, "c"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetField(c.text, c.sep, c.n), c.field) << c.text << " #" << c.n;

    // An empty text has no fields, but a lone separator counts as two empty fields, so each
    // trailing separator adds one and "a\x03\x03" counts 3.
    EXPECT_EQ(FieldCount("a;b;c", ";"), 3);
    EXPECT_EQ(FieldCount("abc", ";"), 1);
    EXPECT_EQ(FieldCount("", ";"), 0);
    EXPECT_EQ(FieldCount(";", ";"), 2);
    EXPECT_EQ(FieldCount("a\x03\x03", "\x03"), 3);
}

// CutField returns the text before the first separator and leaves the rest, without that
// separator, in its argument. With no separator left it returns the whole remainder and empties
// the argument.
TEST(Fields, CutFieldConsumesTheText) {
    std::string t = "a;b;c";
    EXPECT_EQ(CutField(t, ";"), "a");
    EXPECT_EQ(t, "b;c");
    EXPECT_EQ(CutField(t, ";"), "b");
    EXPECT_EQ(CutField(t, ";"), "c");
    EXPECT_EQ(t, "");
    std::string s = "abc";
    EXPECT_EQ(CutField(s, ";"), "abc");
    EXPECT_EQ(s, "");
    std::string u = "x||y";
    EXPECT_EQ(CutField(u, "||"), "x");
    EXPECT_EQ(u, "y");
}

// How the rescan works: removing "ab" from "aabb" gives "ab", and searching again from the start
// removes that too, leaving "". When the new text holds the old one, the "aaa" row shows each
// occurrence being replaced once, so the result is six a's rather than an endless loop. An empty
// old text leaves the input as it is, and trim strips the spaces around the result.
TEST(Fields, ReplaceTextRescansFromTheStart) {
    struct Case {
        const char* text;
        const char* oldText;
        const char* newText;
        bool trim;
        const char* result;
    } cases[] = {
        {"a\r\nb\r\n", "\r\n", "", false, "ab"},
        {"select * from $$ADMMB", "$$", "dbo.", false, "select * from dbo.ADMMB"},
        {"<Receiver>x</Receiver>", "Receiver>", "Root>", false, "<Root>x</Root>"},
        {"aabb", "ab", "", false, ""},       // the search starts again after each removal
        {"ABC", "abc", "ABC", false, "ABC"}, // equal without regard to case: nothing replaced
        {"abc", "B", "x", false, "abc"},     // the search itself is case-sensitive
        {"  x[**********]  ", "[**********]", "", true, "x"},
        {"a", "a", "ba", false, "ba"},       // a new text holding the old one ends
        {"aaa", "a", "aa", false, "aaaaaa"},
        {"x", "", "y", false, "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaceText(c.text, c.oldText, c.newText, c.trim), c.result) << c.text;
}

// Codes 1 to 3 give the orders year-month-day, month-day-year and day-month-year. Codes 4 and 5
// write the year less 1911, so 2024 gives 113; code 4 pads that year to two digits and code 5 to
// three, as 1915 giving "04" and 2005 giving "094" show. With "-/" only the dash appears, an empty
// separator joins the parts directly, and any other code gives an empty string.
TEST(Dates, DateToTextInEveryOrder) {
    const rtl::TDateTime d = EncodeDate(2024, 3, 5);
    struct Case {
        int code;
        const char* sep;
        const char* text;
        const char* month;
    } cases[] = {
        {1, "/", "2024/03/05", "2024/03"}, {2, "/", "03/05/2024", "03/2024"}, {3, "/", "05/03/2024", "03/2024"},
        {4, "/", "113/03/05", "113/03"},   {5, "/", "113/03/05", "113/03"},   {1, "", "20240305", "202403"},
        {1, "-/", "2024-03-05", "2024-03"}, {6, "/", "", ""},                 {0, "/", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateToText(c.code, c.sep, d), c.text) << c.code;
        EXPECT_EQ(MonthToText(c.code, c.sep, d), c.month) << c.code;
    }
    // A zero date prints as an empty string in both forms rather than as a formatted date.
    EXPECT_EQ(DateToText(1, "/", 0), "");
    EXPECT_EQ(MonthToText(1, "/", 0), "");
    EXPECT_EQ(MonthToText(4, "/", EncodeDate(2005, 3, 5)), "94/03");
    EXPECT_EQ(MonthToText(5, "/", EncodeDate(2005, 3, 5)), "094/03");
    EXPECT_EQ(DateToText(4, "/", EncodeDate(1915, 1, 2)), "04/01/02");
    EXPECT_EQ(DateToText(5, ".", EncodeDate(2024, 3, 5)), "113.03.05");
}

// Spaces around each part are ignored, and a day past the month's end rolls forward. Day 30 of
// February in a leap year becomes 1 March, and day 32 of December becomes 1 January of the next
// year. A month outside 1 to 12, a missing part, non-digits, a separator other than the one given,
// a five-digit year or an unknown code all give 0.
TEST(Dates, TextToDateReadsEveryOrderAndRollsOver) {
    struct Case {
        const char* text;
        int code;
        const char* sep;
        rtl::TDateTime expected;
    } cases[] = {
        {"113/03/05", 4, "/", EncodeDate(2024, 3, 5)},
        {"113/03/05", 5, "/", EncodeDate(2024, 3, 5)},
        {"2024/03/05", 1, "/", EncodeDate(2024, 3, 5)},
        {"03/05/2024", 2, "/", EncodeDate(2024, 3, 5)},
        {"05/03/2024", 3, "/", EncodeDate(2024, 3, 5)},
        {" 2024 / 3 / 5 ", 1, "/", EncodeDate(2024, 3, 5)},
        {"2024/02/30", 1, "/", EncodeDate(2024, 3, 1)},
        {"2023/12/32", 1, "/", EncodeDate(2024, 1, 1)},
        {"2024/13/01", 1, "/", 0},
        {"2024/03", 1, "/", 0},
        {"2024/00/05", 1, "/", 0},
        {"2024/03/05", 6, "/", 0},
        {"a/b/c", 1, "/", 0},
        {"", 1, "/", 0},
        {"   ", 1, "/", 0},
        {"2024-03-05", 1, "/", 0},
        {"10000/01/01", 1, "/", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToDate(c.text, c.code, c.sep), c.expected) << c.text << " code " << c.code;
}

// Unlike TextToDate, YmdToDate takes exactly eight digits and gives 0 for a day past the month's
// end instead of rolling over; year 0000 is also refused.
TEST(Dates, YmdReadingAndValidity) {
    EXPECT_EQ(YmdToDate("20240305"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(YmdToDate("20240230"), 0);
    EXPECT_EQ(YmdToDate("2024035"), 0);
    EXPECT_EQ(YmdToDate("202403051"), 0);
    EXPECT_EQ(YmdToDate("2024ab05"), 0);
    EXPECT_EQ(YmdToDate("00000101"), 0);
    // IsValidYmd accepts the empty string and dates from 17530101 through 99991231. Because 1900
    // is not a leap year, 19000229 fails while 20240229 passes.
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"", true},          {"17530101", true},  {"17521231", false}, {"99991231", true},
        {"20240229", true},  {"20230229", false}, {"2024030", false},  {"abcdefgh", false},
        {"20241301", false}, {"19000229", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidYmd(c.text), c.valid) << c.text;
}

// VarIsBlank is true for an unassigned and for a null variant but not for an empty string.
// IsLocalHost matches the literal address only, so a host name or a leading space fails.
// StrToFloatDefault returns the default for text it cannot read, including a comma decimal point
// and the empty string.
TEST(Misc, SmallRoutines) {
    EXPECT_EQ(VarIIf(true, 1, "b").AsInteger(), 1);
    EXPECT_EQ(VarIIf(false, 1, "b").AsString(), "b");
    EXPECT_TRUE(VarIsBlank(Variant()));
    EXPECT_TRUE(VarIsBlank(Variant::Null()));
    EXPECT_FALSE(VarIsBlank(Variant("")));
    EXPECT_TRUE(IsLocalHost("127.0.0.1"));
    EXPECT_FALSE(IsLocalHost("localhost"));
    EXPECT_FALSE(IsLocalHost(" 127.0.0.1"));
    EXPECT_DOUBLE_EQ(StrToFloatDefault("1.5e2", -1), 150);
    EXPECT_DOUBLE_EQ(StrToFloatDefault("1,5", -1), -1);
    EXPECT_DOUBLE_EQ(StrToFloatDefault("", 2), 2);
    EXPECT_EQ(GetTempFolder().back(), '/');
}

// Element 0 says how many of the following elements are packed, and the head, the count and each
// packed item are each followed by the \x03 separator. Elements past the count are dropped, as
// "ignored" is. A count larger than the elements present throws ERangeError, and an empty head
// still leaves the leading separator.
TEST(Misc, PackVarListUsesTheCountInElementZero) {
    const Variant list = VarArrayOf({2, "a", u"中", "ignored"});
    EXPECT_EQ(PackVarList("HEAD", list), u"HEAD\x03" u"2\x03" u"a\x03中\x03");
    EXPECT_EQ(PackVarList("", VarArrayOf({0})), u"\x03" u"0\x03");
    EXPECT_THROW(PackVarList("x", VarArrayOf({3, "a"})), rtl::ERangeError);
}

// Only the exact names map to captions; the lower-case "yes", unknown names and the empty string
// come back unchanged.
TEST(Dialogs, ButtonCaptions) {
    struct Case {
        const char* name;
        const char* caption;
    } cases[] = {
        {"Yes", "是(&Y)"},      {"No", "否(&N)"},           {"OK", "确定"},       {"Cancel", "取消"},
        {"Abort", "中断(&A)"},  {"Retry", "重试(&R)"},      {"Ignore", "忽略(&I)"}, {"All", "全部(&A)"},
        {"NoToAll", "全否(&o)"}, {"YesToAll", "全是(&A)"}, {"Help", "帮助(&H)"},  {"yes", "yes"},
        {"Close", "Close"},     {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ButtonCaption(c.name), c.caption) << c.name;
}

class CodePageConversion : public ::testing::Test {
protected:
    kpatest::TempDir root;
    kpatest::ScopedRegistry reg;
    // The root is registered as the client folder, so any log written during a test goes under
    // root/Log.
    void SetUp() override { kpatest::WriteStewardKey(reg, root.Path(), ""); }
    std::string TodayLog() const {
        const auto files = kpatest::ListFiles(root.File("Log"));
        return files.empty() ? std::string() : kpatest::ReadFile(root.File("Log/" + files[0]));
    }
};

TEST_F(CodePageConversion, WideAndAnsiWithRealCodePages) {
    EXPECT_EQ(WideToAnsiCP(u"中文", 936), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(WideToAnsiCP(u"中文", 950), "\xA4\xA4\xA4\xE5");
    EXPECT_EQ(AnsiToWideCP("\xD6\xD0\xCE\xC4", 936), u"中文");
    EXPECT_EQ(AnsiToWideCP("\xA4\xA4\xA4\xE5", 950), u"中文");
    // A code page the system does not know falls back to the default conversion.
    EXPECT_EQ(WideToAnsiCP(u"中文", 12345), "中文");
    EXPECT_EQ(AnsiToWideCP("中文", 12345), u"中文");
}

// Strings in a one-dimensional array are re-encoded element by element, nested arrays included.
// Integers and null pass through unchanged, and the result is a separate variant.
TEST_F(CodePageConversion, VarToAnsiCPEncodesWideStringsInsideArrays) {
    const Variant inner = VarArrayOf({u"甲", 5});
    Variant grid = VarArrayCreate(0, 0, 0, 1);
    grid(0, 0) = u"乙";
    grid(0, 1) = VarArrayOf({u"丙"});
    const Variant payload = VarArrayOf({u"中文", "bytes", 7, inner, grid, Variant::Null()});
    const Variant r = VarToAnsiCP(payload, 936);
    EXPECT_EQ(r[0].Type(), VarType::String);
    EXPECT_EQ(r[0].Bytes(), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(r[1].Bytes(), "bytes");  // byte strings inside arrays stay
    EXPECT_EQ(r[2].AsInteger(), 7);
    EXPECT_EQ(r[3][0].Bytes(), rtl::EncodeCodePage(u"甲", 936));
    EXPECT_EQ(r[4](0, 0).Bytes(), rtl::EncodeCodePage(u"乙", 936));
    // Only one-dimensional arrays recurse: an array inside a two-dimensional one stays.
    EXPECT_TRUE(r[4](0, 1).Identical(grid(0, 1)));
    EXPECT_TRUE(r[5].IsNull());
    // The input is untouched.
    EXPECT_EQ(payload[0].Wide(), u"中文");
    // Scalars: byte strings are taken as wide text too.
    EXPECT_EQ(VarToAnsiCP(Variant("中文"), 950).Bytes(), "\xA4\xA4\xA4\xE5");
    EXPECT_TRUE(VarToAnsiCP(Variant(), 936).IsEmpty());
    EXPECT_TRUE(VarToAnsiCP(Variant::Null(), 936).IsNull());
    // No conversion in this test failed, so no log file exists.
    EXPECT_EQ(TodayLog(), "");
}

TEST_F(CodePageConversion, VarToWideCPRedecodesAndRoundTrips) {
    // Encoding to 65001 and decoding back leaves byte strings as byte strings, so only the type of
    // the first element is checked here.
    const Variant encoded = VarToAnsiCP(VarArrayOf({u"中文", VarArrayOf({u"體"})}), 65001);
    const Variant back = VarToWideCP(encoded, 65001);
    // Byte strings inside arrays are left as they are; wide strings are re-decoded.
    EXPECT_EQ(back[0].Type(), VarType::String);
    const Variant wide = VarToWideCP(VarArrayOf({u"中文", VarArrayOf({u"體"}), 3}), 65001);
    EXPECT_EQ(wide[0].Wide(), u"中文");
    EXPECT_EQ(wide[1][0].Wide(), u"體");
    EXPECT_EQ(wide[2].AsInteger(), 3);
    // A scalar byte string holding GBK bytes is decoded from 936.
    EXPECT_EQ(VarToWideCP(Variant(std::string("\xD6\xD0\xCE\xC4")), 936).Wide(), u"中文");
}

TEST_F(CodePageConversion, FailuresReturnTheInputAndWriteTheLog) {
    // The fixed clock sets both the daily file name and each line's stamp, with 11 milliseconds
    // printed as 011.
    os::ScopedClock clock(EncodeDate(2024, 3, 5) + rtl::EncodeTime(8, 9, 10, 11));
    // GBK bytes are not text of our own encoding: the conversion fails and logs.
    const Variant bad(std::string("\xD6\xD0"));
    const Variant r = VarToAnsiCP(bad, 936);
    EXPECT_TRUE(r.Identical(bad));
    // A lone high surrogate inside an array cannot be converted. The element comes back as its
    // single code unit, and the failure goes to the log.
    const Variant w = VarToWideCP(VarArrayOf({Variant(std::u16string(1, char16_t(0xD800)))}), 936);
    EXPECT_EQ(w[0].Wide().size(), 1u);
    const std::string log = kpatest::ReadFile(root.File("Log/Alert_libstrs_20240305.log"));
    EXPECT_NE(log.find("[2024/03/05 08:09:10:011] LINE[2735] Invalid UTF-8"), std::string::npos) << log;
    // Both failures append to the same daily file, each line starting with its bracketed stamp.
    EXPECT_NE(log.find("] LINE[115] Unpaired surrogate"), std::string::npos) << log;
}

// Every array of a and b has the same dimensions and bounds, at every depth.
void ExpectSameShapes(const Variant& a, const Variant& b, const std::string& where) {
    // An ASSERT in this void helper ends only the current call, so a mismatch at one level stops
    // the walk below it.
    ASSERT_EQ(a.IsArray(), b.IsArray()) << where;
    if (!a.IsArray()) return;
    const rtl::VarArray& x = a.Arr();
    const rtl::VarArray& y = b.Arr();
    ASSERT_EQ(x.DimCount(), y.DimCount()) << where;
    for (int d = 1; d <= x.DimCount(); ++d) {
        EXPECT_EQ(x.LowBound(d), y.LowBound(d)) << where << " dimension " << d;
        EXPECT_EQ(x.HighBound(d), y.HighBound(d)) << where << " dimension " << d;
    }
    ASSERT_EQ(x.ElementCount(), y.ElementCount()) << where;
    // Items() is walked flat from 0 whatever the bounds, and the path string records each position
    // for failure messages.
    for (size_t k = 0; k < x.ElementCount(); ++k) {
        ExpectSameShapes(x.Items()[k], y.Items()[k], where + "/" + std::to_string(k));
    }
}

// The payload holds an array with bounds 5..6, a two-dimensional array with bounds 2..3 and 1..2,
// and an empty array with bounds 7..6. A conversion that rebased bounds or dropped the empty array
// would show up in ExpectSameShapes.
TEST_F(CodePageConversion, ArraysKeepTheirBoundsAtEveryDepth) {
    Variant inner = VarArrayCreate(5, 6);
    inner[5] = u"甲";
    inner[6] = 8;
    Variant grid = VarArrayCreate(2, 3, 1, 2);
    grid(2, 1) = u"乙";
    grid(3, 2) = Variant::FromDate(45356);
    Variant payload = VarArrayCreate(1, 4);
    payload[1] = u"中文";
    payload[2] = inner;
    payload[3] = grid;
    payload[4] = VarArrayCreate(7, 6);
    // The unknown code page 12345 is included, so its fallback conversion must keep shapes too.
    for (const int codePage : {936, 950, 65001, 12345}) {
        const std::string where = std::to_string(codePage);
        const Variant ansi = VarToAnsiCP(payload, codePage);
        ExpectSameShapes(ansi, payload, where);
        EXPECT_EQ(ansi[2][5].Bytes(), WideToAnsiCP(u"甲", codePage)) << where;
        EXPECT_EQ(ansi[2][6].AsInteger(), 8) << where;
        EXPECT_EQ(ansi[3](2, 1).Bytes(), WideToAnsiCP(u"乙", codePage)) << where;
        // A date element is not a string and must pass through unchanged.
        EXPECT_TRUE(ansi[3](3, 2).Identical(grid(3, 2))) << where;
        const Variant wide = VarToWideCP(payload, codePage);
        ExpectSameShapes(wide, payload, where);
        // Inside arrays a wide string is read through its UTF-8 bytes.
        EXPECT_EQ(wide[2][5].Wide(), AnsiToWideCP(rtl::WideToUtf8(u"甲"), codePage)) << where;
        EXPECT_EQ(wide[3](2, 1).Wide(), AnsiToWideCP(rtl::WideToUtf8(u"乙"), codePage)) << where;
    }
    // UTF-8 reads a wide string back as it was; so does a code page that keeps ASCII, for ASCII.
    EXPECT_TRUE(VarToWideCP(payload, 65001).Identical(payload));
    const Variant ascii = VarArrayOf({u"EMP001", VarArrayOf({u"spDept", 3}), u""});
    EXPECT_TRUE(VarToWideCP(ascii, 936).Identical(ascii));
    EXPECT_EQ(TodayLog(), "");
}

// VarToWideCP stops at the first string in an array that fails and returns that array as it came,
// dropping the elements it had already converted, while the arrays around it keep their converted
// strings. In the second row only the inner array stays. In the fourth row the failure comes first
// in the outer array, so the inner array is never reached and only one line is logged.
TEST_F(CodePageConversion, AFailingStringLeavesItsOwnArrayAsItCame) {
    os::ScopedClock clock(EncodeDate(2024, 3, 5) + rtl::EncodeTime(8, 9, 10, 11));
    // Unpaired surrogates cannot be written as UTF-8; the two fail with different messages.
    const Variant early(std::u16string{char16_t(0xD800)});
    const Variant late(std::u16string{u'x', char16_t(0xDC00)});
    // Positions count from 1 within the string: the surrogate is the first unit of early and the
    // second of late.
    const std::string earlyLine = "LINE[115] Unpaired surrogate $D800 at position 1";
    const std::string lateLine = "LINE[115] Unpaired surrogate $DC00 at position 2";
    // decoded gives what a successfully converted wide string becomes under code page 936, namely
    // its UTF-8 bytes read back through that code page.
    const auto decoded = [](std::u16string_view text) { return Variant(AnsiToWideCP(rtl::WideToUtf8(text), 936)); };
    const struct {
        const char* name;
        Variant payload;
        Variant expected;
        std::vector<std::string> lines;
    } cases[] = {
        {"in the outer array", VarArrayOf({u"甲", late, u"乙"}), VarArrayOf({u"甲", late, u"乙"}), {lateLine}},
        {"in an inner array", VarArrayOf({u"甲", VarArrayOf({u"丙", late}), u"乙"}),
         VarArrayOf({decoded(u"甲"), VarArrayOf({u"丙", late}), decoded(u"乙")}), {lateLine}},
        {"after an inner array that failed", VarArrayOf({VarArrayOf({u"丙", early}), u"甲", late}),
         VarArrayOf({VarArrayOf({u"丙", early}), u"甲", late}), {earlyLine, lateLine}},
        {"before an inner array", VarArrayOf({early, VarArrayOf({late})}), VarArrayOf({early, VarArrayOf({late})}),
         {earlyLine}},
        {"in two inner arrays", VarArrayOf({VarArrayOf({early}), u"甲", VarArrayOf({u"乙", VarArrayOf({late})})}),
         VarArrayOf({VarArrayOf({early}), decoded(u"甲"), VarArrayOf({decoded(u"乙"), VarArrayOf({late})})}),
         {earlyLine, lateLine}},
    };
    for (const auto& c : cases) {
        // Only the log text this row adds is examined, measured from the log's size before the
        // call.
        const size_t logged = TodayLog().size();
        const Variant r = VarToWideCP(c.payload, 936);
        EXPECT_TRUE(r.Identical(c.expected)) << c.name;
        ExpectSameShapes(r, c.payload, c.name);
        // One line for each array that fell back, in the order the walk met them.
        const std::string log = TodayLog().substr(logged);
        size_t at = 0;
        for (const std::string& line : c.lines) {
            // Each search starts after the previous match, so the lines must appear in the listed
            // order.
            const size_t found = log.find("] " + line + "\n", at);
            ASSERT_NE(found, std::string::npos) << c.name << ": " << line << "\n" << log;
            at = found + line.size();
        }
        // Counting newlines checks that no extra line was logged.
        EXPECT_EQ(static_cast<size_t>(std::count(log.begin(), log.end(), '\n')), c.lines.size()) << c.name << "\n" << log;
    }
}

// A byte-string scalar is read as UTF-8 and written in the target code page. A character that code
// page cannot hold becomes "?", as the middle character of "a한b" does under 936.
TEST_F(CodePageConversion, ByteStringScalarsAreReadAsUtf8) {
    const struct {
        const char* text;
        int codePage;
        std::string bytes;
    } cases[] = {
        {"中文a", 936, "\xD6\xD0\xCE\xC4" "a"},
        {"體", 950, "\xC5\xE9"},
        {"a한b", 936, "a?b"},
        {"abc", 936, "abc"},
        {"中文", 65001, "中文"},
        // A code page the system does not know converts as UTF-8.
        {"中文", 12345, "中文"},
    };
    for (const auto& c : cases) {
        const Variant r = VarToAnsiCP(Variant(c.text), c.codePage);
        EXPECT_EQ(r.Type(), VarType::String) << c.text << " " << c.codePage;
        EXPECT_EQ(r.Bytes(), c.bytes) << c.text << " " << c.codePage;
    }
    const Variant payload = VarArrayOf({u"中文", VarArrayOf({u"體"}), 3});
    // With the unknown code page, strings in arrays come out as their UTF-8 bytes, and decoding
    // leaves the wide strings identical.
    const Variant unknown = VarToAnsiCP(payload, 12345);
    EXPECT_EQ(unknown[0].Bytes(), "中文");
    EXPECT_EQ(unknown[1][0].Bytes(), "體");
    EXPECT_TRUE(VarToWideCP(payload, 12345).Identical(payload));
    EXPECT_EQ(VarToWideCP(Variant(std::string("中文")), 12345).Wide(), u"中文");
    EXPECT_EQ(TodayLog(), "");
}

class AlertLogs : public ::testing::Test {
protected:
    kpatest::TempDir client, server;
    kpatest::ScopedRegistry reg;
    // The fixed clock turns file names and line stamps below into exact strings, with 6
    // milliseconds printed as 006.
    os::ScopedClock clock{EncodeDate(2024, 3, 5) + rtl::EncodeTime(13, 4, 5, 6)};
};

TEST_F(AlertLogs, FolderFileNameAndLineFormat) {
    kpatest::WriteStewardKey(reg, client.Path(), server.Path());
    // Each call appends one line to the daily file rather than replacing it. The message is
    // written literally, so the percent sign in the second line is not treated as a format.
    ASSERT_TRUE(WriteAlertLog("libstrs", "first", "D"));
    ASSERT_TRUE(WriteAlertLog("libstrs", "100% done", "D"));
    EXPECT_EQ(kpatest::ReadFile(client.File("Log/Alert_libstrs_20240305.log")),
              "[2024/03/05 13:04:05:006] first\n[2024/03/05 13:04:05:006] 100% done\n");
    // The period letter picks the date part of the name: M gives year and month, Y the year, and W
    // and D the full date. A source holding a dot gets no .log suffix.
    struct Case {
        const char* source;
        const char* period;
        const char* file;
    } cases[] = {
        {"src", "M", "Alert_src_202403.log"},
        {"src", "Y", "Alert_src_2024.log"},
        {"src", "W", "Alert_src_20240305.log"},
        {"x.txt", "D", "Alert_x.txt_20240305"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteAlertLog(c.source, "t", c.period));
        EXPECT_TRUE(os::FileExists(client.File(std::string("Log/") + c.file))) << c.file;
    }
}

// With an empty client path the log goes under the server path, which GetLauncherFolder also
// returns.
TEST_F(AlertLogs, BaseFolderFallsBackToServerThenProgram) {
    kpatest::WriteStewardKey(reg, "", server.Path());
    ASSERT_TRUE(WriteAlertLog("libstrs", "to server", "D"));
    EXPECT_NE(kpatest::ReadFile(server.File("Log/Alert_libstrs_20240305.log")).find("to server"), std::string::npos);
    EXPECT_EQ(GetLauncherFolder(), server.Path());
}

// A plain file named Log stands where the folder must be created, so the write fails and
// WriteAlertLog returns false.
TEST_F(AlertLogs, UnwritableFolderAnswersFalse) {
    const std::string blocker = client.Write("Log", "a file where the folder should be");
    kpatest::WriteStewardKey(reg, client.Path(), "");
    EXPECT_FALSE(WriteAlertLog("libstrs", "x", "D"));
}

}  // namespace
