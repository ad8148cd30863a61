// Date rules: shifting "yyyymmdd" texts, relative dates, first runs of periodic schedules and
// the re-evaluation of a job's relative condition dates. Where a rule can be restated as "the
// first day on or after the start that qualifies", the expected values come from walking the
// calendar of std::chrono day by day rather than from the formulas under test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "module/lib/DateRules.h"

using rtl::Variant;
using rtl::VarType;
namespace chr = std::chrono;

namespace {

// Builds a calendar day from year, month and day numbers; the tests compute their expected values
// from this std::chrono calendar, independent of the rules being tested.
chr::sys_days Day(int y, unsigned m, unsigned d) { return chr::sys_days{chr::year{y} / chr::month{m} / chr::day{d}}; }

// Formats a day as the zero-padded eight-digit "yyyymmdd" text that the rules take and return; for
// example, 5 March 2024 gives "20240305".
std::string Ymd(chr::sys_days d) {
    const chr::year_month_day ymd{d};
    char buf[16];
    // The %04d width keeps years below 1000 at four digits, so "00010101" stays eight characters
    // long.
    std::snprintf(buf, sizeof buf, "%04d%02u%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    return buf;
}

// Numbers week days 0 for Sunday through 6 for Saturday. The tests use the same numbering for
// weekly schedule days: Weekly("1", 5) lands on Friday 15 March 2024.
unsigned WeekDayIndex(chr::sys_days d) { return chr::weekday{d}.c_encoding(); }  // 0 Sunday

// Gives the number of days in the month, e.g. 29 for February 2024 and 30 for April.
unsigned LastDayOf(chr::year_month ym) { return unsigned(chr::year_month_day_last{ym / chr::last}.day()); }

// A day shifted by months or years the way a calendar user expects: a missing day becomes the
// month's last day.
std::string ShiftClamped(chr::sys_days d, chr::months by) {
    const chr::year_month_day ymd{d};
    // The year and month are shifted first and the day is clamped afterwards. For 31 January 2024
    // moved by one month, ym becomes 2024-02 and the day becomes min(31, 29) = 29, giving
    // "20240229".
    const chr::year_month ym = chr::year_month{ymd.year(), ymd.month()} + by;
    const unsigned day = std::min(unsigned(ymd.day()), LastDayOf(ym));
    return Ymd(chr::sys_days{ym / chr::day{day}});
}

// Joins the fields with '\x03', the separator used inside the condition rules below, and puts no
// separator before the first field.
std::string Join3(std::initializer_list<const char*> fields) {
    std::string s;
    for (const char* f : fields) {
        // The pointer test adds the separator before the second field even when the first field is
        // empty, because s is still empty at that point.
        if (!s.empty() || f != *fields.begin()) s += '\x03';
        s += f;
    }
    return s;
}

// A period definition of kind 1: parameters [every N weeks, week day], with the week day numbered
// as in WeekDayIndex.
Variant Weekly(Variant n, Variant day) { return rtl::VarArrayOf({1, rtl::VarArrayOf({n, day})}); }
// A period definition of kind 2 with style 0: [0, every N months, day of month].
Variant MonthlyDay(Variant n, Variant day) { return rtl::VarArrayOf({2, rtl::VarArrayOf({0, n, day})}); }
// Kind 2 with style 1: [1, every N months, occurrence, week day]. The tests use occurrences 0 to 3
// for the first to fourth such day and 4 for the last.
Variant MonthlyWeekDay(Variant n, Variant occurrence, Variant day) {
    return rtl::VarArrayOf({2, rtl::VarArrayOf({1, n, occurrence, day})});
}

}  // namespace

// ---- DaysInMonth ---------------------------------------------------------------------------

TEST(DaysInMonth, FollowsTheGregorianLeapRule) {
    // A month number outside 1 to 12 is expected to give 0 days rather than an error.
    struct Case {
        int year, month, days;
    } const cases[] = {
        {2024, 1, 31}, {2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2100, 2, 28},
        {2024, 4, 30}, {2024, 6, 30}, {2024, 9, 30}, {2024, 11, 30}, {2024, 12, 31}, {2024, 7, 31},
        {2024, 8, 31}, {2024, 0, 0}, {2024, 13, 0}, {2024, -1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    // For each year from 1899 to 2401, the twelve months must add up to 366 days in leap years and
    // 365 otherwise. This range covers the century rule at 1900, 2000, 2100 and 2400.
    for (int year = 1899; year <= 2401; ++year) {
        int total = 0;
        for (int m = 1; m <= 12; ++m) total += DaysInMonth(year, m);
        EXPECT_EQ(total, chr::year{year}.is_leap() ? 366 : 365) << year;
    }
}

// ---- AddToYmd ------------------------------------------------------------------------------

TEST(AddToYmd, ShiftsByUnitAndKeepsDaysInsideTheMonth) {
    // The date can be narrow text, wide text, a date value with a time part, or a non-date. The
    // unit letters Y, M and D are accepted in either case. Any error is expected as "".
    struct Case {
        Variant date;
        const char* unit;
        int count;
        const char* expected;
    } const cases[] = {
        {"20240229", "Y", 1, "20250228"},
        {"20240229", "Y", 4, "20280229"},
        {"20240229", "y", -1, "20230228"},
        {"20240131", "M", 1, "20240229"},
        {"20230131", "M", 1, "20230228"},
        {"20240331", "m", -1, "20240229"},
        {"20240315", "M", -3, "20231215"},
        {"20241215", "M", 1, "20250115"},
        {"20240115", "M", -1, "20231215"},  // a remainder of 0 is December of the year before
        {"20240115", "M", -13, "20221215"},
        {"20240115", "M", 23, "20251215"},
        {"20240430", "M", 1, "20240530"},
        {"20241231", "D", 1, "20250101"},
        {"20240301", "d", -1, "20240229"},
        {"20240315", "D", 0, "20240315"},
        {"20240315", "D", -366, "20230315"},
        {std::u16string(u"20240131"), "M", 1, "20240229"},
        {Variant::FromDate(rtl::EncodeDate(2024, 1, 31) + 0.75), "M", 1, "20240229"},
        {Variant::FromDate(rtl::EncodeDate(2024, 12, 31)), "D", 1, "20250101"},
        // Nothing to shift, or nothing to shift by.
        {"", "D", 1, ""},
        {Variant(), "D", 1, ""},
        {Variant::Null(), "D", 1, ""},
        {20240315, "D", 1, ""},
        {Variant::FromDate(0), "D", 1, ""},
        {"20240230", "D", 1, ""},
        {"2024031", "D", 1, ""},
        {"20240315", "W", 1, ""},
        {"20240315", "", 1, ""},
        {"20240315", "DD", 1, ""},
        // Leaving the calendar is an error, not a wrapped date.
        {"99991231", "D", 1, ""},
        {"99991215", "M", 1, ""},
        {"99990101", "Y", 1, ""},
        {"00010115", "M", -1, ""},
        {"20240315", "Y", 2147483647, ""},
        {"20240315", "M", -2147483647 - 1, ""},
        {Variant::FromDate(1e12), "D", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddToYmd(c.date, c.unit, c.count), c.expected)
            << c.date.AsString() << " " << c.unit << " " << c.count;
    }
}

// Every day of 2023 and 2024, including 29 February, is shifted by each count. The counts around 0
// and ±12 make the month arithmetic cross year boundaries in both directions.
TEST(AddToYmd, AgreesWithTheCalendarOverTwoYears) {
    const int counts[] = {-400, -25, -13, -12, -11, -1, 0, 1, 2, 11, 12, 13, 25, 400};
    for (chr::sys_days d = Day(2023, 1, 1); d <= Day(2024, 12, 31); d += chr::days{1}) {
        const Variant text = Ymd(d);
        for (int n : counts) {
            // Day shifts must equal plain day arithmetic. ASSERT stops at the first mismatch so
            // that one error does not flood the output across about 700 days times 14 counts.
            ASSERT_EQ(AddToYmd(text, "D", n), Ymd(d + chr::days{n})) << Ymd(d) << " D " << n;
            // Month shifts must agree with ShiftClamped, so a day missing from the target month
            // becomes that month's last day.
            ASSERT_EQ(AddToYmd(text, "M", n), ShiftClamped(d, chr::months{n})) << Ymd(d) << " M " << n;
            // A year shift is compared with a shift of 12·n months, so 29 February 2024 moved by
            // one year is expected as 28 February 2025.
            ASSERT_EQ(AddToYmd(text, "Y", n), ShiftClamped(d, chr::months{12 * n})) << Ymd(d) << " Y " << n;
        }
    }
}

// ---- RelativeDate and WeekBoundary -----------------------------------------------------------

TEST(RelativeDate, EvaluatesMonthAndWeekRules) {
    // Every argument is text. n is the count; unit "0" means weeks and any other unit means
    // months; anchor and offset pick the day within the shifted month or week.
    struct Case {
        const char *base, *n, *unit, *anchor, *offset, *expected;
    } const cases[] = {
        // Months: shift, then the anchor.
        {"20240315", "1", "1", "2", "0", "20240430"},
        {"20240315", "1", "1", "1", "0", "20240401"},
        {"20240315", "1", "1", "0", "-1", "20240414"},
        {"20240315", "1", "1", "0", "20", "20240505"},
        {"20240315", "-2", "1", "2", "0", "20240131"},
        {"20240131", "1", "1", "0", "0", "20240229"},
        {"20240131", "1", "1", "3", "0", "20240229"},   // another anchor leaves the shifted day
        {"20240131", "1", "1", "1", "x", "20240201"},   // the offset belongs to anchor 0 only
        {"20231130", "3", "月", "2", "0", "20240229"},  // any unit but "0" counts months
        // Weeks: whole weeks plus days, or the week's boundary (15 March 2024 is a Friday).
        {"20240315", "0", "0", "1", "0", "20240310"},
        {"20240315", "0", "0", "2", "0", "20240316"},
        {"20240315", "1", "0", "0", "2", "20240324"},
        {"20240315", "-2", "0", "0", "-1", "20240229"},
        {"20240310", "0", "0", "1", "0", "20240310"},   // a Sunday is its own week's start
        {"20240316", "0", "0", "2", "0", "20240316"},   // a Saturday its own week's end
        {"20240315", "-1", "0", "1", "0", "20240303"},
        {"20240315", "1", "0", "x", "0", "20240323"},
        // Month texts: months only, and a month text back.
        {"202403", "-1", "0", "1", "0", "202402"},
        {"202403", "10", "1", "2", "x", "202501"},
        {"202401", "-1", "1", "0", "0", "202312"},
        // Errors give an empty text.
        {"20240315", "x", "1", "2", "0", ""},
        {"20240315", "", "1", "2", "0", ""},
        {"20240315", "1.5", "1", "2", "0", ""},
        {"20240315", "1", "1", "x", "0", ""},
        {"20240315", "1", "1", "0", "x", ""},
        {"20240315", "1", "0", "0", "x", ""},
        {"20240315", "x", "0", "1", "0", ""},
        {"202403", "x", "1", "1", "0", ""},
        {"20240230", "1", "1", "1", "0", ""},
        {"2024031", "1", "1", "1", "0", ""},
        {"202413", "1", "1", "1", "0", ""},
        {"", "1", "1", "1", "0", ""},
        {"99991215", "1", "1", "1", "0", ""},
        {"99991231", "0", "0", "2", "0", ""},  // a Friday: its Saturday is past the calendar
    };
    // Each case runs RelativeDate once. A failure prints all five inputs, because several cases
    // differ in a single field.
    for (const Case& c : cases) {
        EXPECT_EQ(RelativeDate(c.base, c.n, c.unit, c.anchor, c.offset), c.expected)
            << c.base << " n=" << c.n << " unit=" << c.unit << " anchor=" << c.anchor << " offset=" << c.offset;
    }
}

// For each day from December 2023 to January 2025 and each of four week shifts, the expected
// Sunday is found by stepping back from the shifted day and the Saturday by stepping forward.
TEST(WeekBoundary, GivesTheSundayOrSaturdayOfTheShiftedWeek) {
    const int weeks[] = {-3, 0, 1, 5};
    for (chr::sys_days d = Day(2023, 12, 1); d <= Day(2025, 1, 31); d += chr::days{1}) {
        for (int n : weeks) {
            const chr::sys_days shifted = d + chr::weeks{n};
            chr::sys_days sunday = shifted;
            while (WeekDayIndex(sunday) != 0) sunday -= chr::days{1};
            chr::sys_days saturday = shifted;
            while (WeekDayIndex(saturday) != 6) saturday += chr::days{1};
            const std::string nText = std::to_string(n);
            ASSERT_EQ(WeekBoundary(Ymd(d), nText, "1"), Ymd(sunday)) << Ymd(d) << " n=" << n;
            ASSERT_EQ(WeekBoundary(Ymd(d), nText, "2"), Ymd(saturday)) << Ymd(d) << " n=" << n;
            // Anchor "0" is expected to give the Saturday, the same as anchor "2".
            ASSERT_EQ(WeekBoundary(Ymd(d), nText, "0"), Ymd(saturday)) << Ymd(d) << " n=" << n;
        }
    }
    // A week count that is not a number gives an empty text.
    EXPECT_EQ(WeekBoundary("20240315", "x", "1"), "");
    // A date written with dashes is not a "yyyymmdd" text, so there is no boundary.
    EXPECT_EQ(WeekBoundary("2024-3-15", "0", "1"), "");
    EXPECT_EQ(WeekBoundary("00010101", "0", "1"), "");  // a Monday: its Sunday is before the calendar
}

// ---- FirstRunDate --------------------------------------------------------------------------

TEST(FirstRunDate, ExamplesAndMalformedSchedules) {
    // start is a "yyyymmdd" text. period is a Variant array [kind, parameters], built here either
    // directly or through the Weekly and Monthly helpers. The name labels a failing case.
    struct Case {
        const char* name;
        const char* start;
        Variant period;
        const char* expected;
    } const cases[] = {
        {"daily", "20240315", rtl::VarArrayOf({0, "3"}), "20240315"},
        {"daily, kind as text", "20240229", rtl::VarArrayOf({"0", "1"}), "20240229"},
        {"weekly Monday to Friday", "20240311", Weekly("1", 5), "20240315"},
        {"weekly Wednesday to Monday", "20240313", Weekly("1", 1), "20240318"},
        {"two-weekly Monday to Friday", "20240311", Weekly("2", 5), "20240322"},
        {"two-weekly Wednesday to Monday", "20240313", Weekly("2", 1), "20240325"},
        {"weekly on the start's day", "20240315", Weekly("1", 5), "20240315"},
        {"weekly across the year", "20241228", Weekly("1", 0), "20241229"},
        {"weekly, wide texts", "20240313", Weekly(std::u16string(u"1"), std::u16string(u"1")), "20240318"},
        {"monthly day after the start's", "20240310", MonthlyDay("1", "15"), "20240315"},
        {"monthly day before the start's", "20240320", MonthlyDay("1", "15"), "20240415"},
        {"monthly on the start's day", "20240315", MonthlyDay("1", "15"), "20240315"},
        {"monthly day 31 in April", "20240405", MonthlyDay("1", "31"), "20240430"},
        {"monthly day 30 in February", "20240131", MonthlyDay("1", "30"), "20240229"},
        {"quarterly day 31", "20231215", MonthlyDay("3", 31), "20240229"},
        {"monthly across the year", "20241220", MonthlyDay("1", "5"), "20250105"},
        {"last Friday after it passed", "20240330", MonthlyWeekDay("1", 4, 5), "20240426"},
        {"last Friday before it", "20240301", MonthlyWeekDay("1", 4, 5), "20240329"},
        {"second Tuesday across the year", "20241215", MonthlyWeekDay("1", 1, 2), "20250114"},
        {"first Monday on the start", "20240101", MonthlyWeekDay("1", 0, 1), "20240101"},
        {"fourth Sunday, every 2 months", "20240101", MonthlyWeekDay("2", 3, 0), "20240225"},
        {"counts as texts", "20240330", MonthlyWeekDay("1", "4", "5"), "20240426"},
        // No first day, or no schedule.
        {"hourly", "20240315", rtl::VarArrayOf({3, 1.5}), ""},
        {"unknown kind", "20240315", rtl::VarArrayOf({4, "1"}), ""},
        {"negative kind", "20240315", rtl::VarArrayOf({-1, "1"}), ""},
        {"kind not a number", "20240315", rtl::VarArrayOf({"x", "1"}), ""},
        {"no period definition", "20240315", Variant(), ""},
        {"empty period definition", "20240315", rtl::VarArrayOf({}), ""},
        {"weekly without parameters", "20240315", rtl::VarArrayOf({1}), ""},
        {"weekly parameters not an array", "20240315", rtl::VarArrayOf({1, "1"}), ""},
        {"weekly count not a number", "20240315", Weekly("abc", 1), ""},
        {"weekly count 0", "20240315", Weekly("0", 1), ""},
        {"weekly count negative", "20240315", Weekly("-2", 1), ""},
        {"weekly day 7", "20240315", Weekly("1", 7), ""},
        {"weekly day missing", "20240315", rtl::VarArrayOf({1, rtl::VarArrayOf({"1"})}), ""},
        {"monthly style 2", "20240315", rtl::VarArrayOf({2, rtl::VarArrayOf({2, "1", "15"})}), ""},
        {"monthly day not a number", "20240315", MonthlyDay("1", "x"), ""},
        {"monthly count 0", "20240315", MonthlyDay("0", "15"), ""},
        {"monthly occurrence 5", "20240315", MonthlyWeekDay("1", 5, 1), ""},
        {"monthly week day -1", "20240315", MonthlyWeekDay("1", 0, -1), ""},
        {"monthly week day missing", "20240315", rtl::VarArrayOf({2, rtl::VarArrayOf({1, "1", 0})}), ""},
        {"start not a day", "20240230", rtl::VarArrayOf({0, "1"}), ""},
        {"start empty", "", Weekly("1", 1), ""},
        {"run past the calendar", "99991215", MonthlyDay("1", "10"), ""},
        {"week past the calendar", "99991231", Weekly("1", 6), ""},
    };
    // A failure is reported by case name, because many cases share the same start day.
    for (const Case& c : cases) EXPECT_EQ(FirstRunDate(c.start, c.period), c.expected) << c.name;
}

// Weekly: the first target day on or after the start, then N − 1 weeks on.
TEST(FirstRunDate, WeeklyMatchesADayWalk) {
    // Covers every start day from 1 January 2024 to 14 January 2025, every week day, and cycles of
    // 1 to 3 weeks.
    for (chr::sys_days s = Day(2024, 1, 1); s <= Day(2025, 1, 14); s += chr::days{1}) {
        for (unsigned wd = 0; wd < 7; ++wd) {
            chr::sys_days first = s;
            while (WeekDayIndex(first) != wd) first += chr::days{1};
            for (int n = 1; n <= 3; ++n) {
                // Worked example: a start on Monday 11 March 2024 with day 5 and n = 2 first
                // reaches Friday 15 March; one more week gives "20240322", matching the two-weekly
                // example above.
                ASSERT_EQ(FirstRunDate(Ymd(s), Weekly(std::to_string(n), int(wd))), Ymd(first + chr::weeks{n - 1}))
                    << Ymd(s) << " day " << wd << " every " << n;
            }
        }
    }
}

// Monthly on day c: the first day on or after the start that is day c (or the last day of a
// shorter month), then in the month N − 1 months on.
TEST(FirstRunDate, MonthlyFixedDayMatchesADayWalk) {
    // Gives day c of the month, or the month's last day when the month is shorter; c = 31 in April
    // 2024 gives 30 April.
    auto runDayOf = [](chr::year_month ym, unsigned c) { return chr::sys_days{ym / chr::day{std::min(c, LastDayOf(ym))}}; };
    for (chr::sys_days s = Day(2023, 12, 1); s <= Day(2025, 3, 31); s += chr::days{1}) {
        // The days 28 to 31 are included so that every clamp case occurs, in both leap and
        // ordinary Februaries.
        for (unsigned c : {1u, 15u, 28u, 29u, 30u, 31u}) {
            chr::sys_days first = s;
            // Stops at the first day that is the run day of its own month. A start of 20 March
            // with c = 15 therefore walks on to 15 April.
            for (;;) {
                const chr::year_month_day ymd{first};
                if (first == runDayOf({ymd.year(), ymd.month()}, c)) break;
                first += chr::days{1};
            }
            const chr::year_month_day f{first};
            for (int n = 1; n <= 3; ++n) {
                // The run day is recomputed in the month N − 1 months after the first hit, so
                // clamping applies again there. Start 15 December 2023, c = 31, n = 3: the first
                // hit is 31 December, then February 2024, giving 29 February.
                const chr::year_month ym = chr::year_month{f.year(), f.month()} + chr::months{n - 1};
                ASSERT_EQ(FirstRunDate(Ymd(s), MonthlyDay(std::to_string(n), std::to_string(c))), Ymd(runDayOf(ym, c)))
                    << Ymd(s) << " day " << c << " every " << n;
            }
        }
    }
}

// Monthly on the n-th or last week day: with N = 1 the first such day on or after the start;
// with a longer cycle always the one N − 1 months on. Expected days are found by counting the
// week days of the month one by one.
TEST(FirstRunDate, MonthlyWeekDayMatchesADayWalk) {
    // Collects the month's days that fall on week day wd; occurrence 4 takes the last of them and
    // 0 to 3 index from the first. A month of 28 or more days holds each week day at least four
    // times, so indexes 0 to 3 exist.
    auto occurrenceIn = [](chr::year_month ym, unsigned occurrence, unsigned wd) {
        std::vector<chr::sys_days> hits;
        for (chr::sys_days d{ym / chr::day{1}}; d <= chr::sys_days{ym / chr::last}; d += chr::days{1}) {
            if (WeekDayIndex(d) == wd) hits.push_back(d);
        }
        // Because occurrence 4 means "last", it gives the fourth day in a month with four such
        // days and the fifth in a month with five.
        return occurrence == 4 ? hits.back() : hits.at(occurrence);
    };
    for (chr::sys_days s = Day(2023, 11, 1); s <= Day(2025, 2, 28); s += chr::days{1}) {
        const chr::year_month_day sy{s};
        const chr::year_month sm{sy.year(), sy.month()};
        for (unsigned occurrence = 0; occurrence <= 4; ++occurrence) {
            for (unsigned wd = 0; wd < 7; ++wd) {
                chr::sys_days hit = occurrenceIn(sm, occurrence, wd);
                // With a one-month cycle, a hit that falls before the start moves to the next
                // month. From 30 March 2024, March's last Friday (the 29th) has passed, so 26
                // April is expected.
                if (hit < s) hit = occurrenceIn(sm + chr::months{1}, occurrence, wd);
                ASSERT_EQ(FirstRunDate(Ymd(s), MonthlyWeekDay("1", int(occurrence), int(wd))), Ymd(hit))
                    << Ymd(s) << " occurrence " << occurrence << " day " << wd;
                // With longer cycles the expected day is always in the start month plus N − 1,
                // even when the start month's own hit has not yet passed. From 1 January 2024, the
                // fourth Sunday every 2 months is 25 February.
                for (int n = 2; n <= 3; ++n) {
                    ASSERT_EQ(FirstRunDate(Ymd(s), MonthlyWeekDay(std::to_string(n), int(occurrence), int(wd))),
                              Ymd(occurrenceIn(sm + chr::months{n - 1}, occurrence, wd)))
                        << Ymd(s) << " occurrence " << occurrence << " day " << wd << " every " << n;
                }
            }
        }
    }
}

// ---- ShiftConditionDates -------------------------------------------------------------------

class ShiftConditionDatesTest : public ::testing::Test {
protected:
    // Values indexed 1..5: a day, a range [tag, from, to], a month, another range, a day no rule names.
    ShiftConditionDatesTest() : values(rtl::VarArrayCreate(1, 5)) {
        // The array is 1-based, to match the indexes that the rules name in their last field.
        // Entries 2 and 4 are 0-based [tag, from, to] arrays.
        values[1] = "20240101";
        values[2] = rtl::VarArrayOf({"R", "20240101", "20240131"});
        values[3] = "202401";
        values[4] = rtl::VarArrayOf({"R", "20230101", "20231231"});
        values[5] = "20200202";
    }

    // Builds a 1-based three-entry job: [1] the fixture's values, [2] the same fixed entry in
    // every job, [3] the rule list preceded by its count. The count defaults to the number of
    // rules; passing one explicitly lets a test make the count disagree or not be a number.
    Variant Job(std::initializer_list<Variant> rules, Variant count = Variant()) const {
        std::vector<Variant> list;
        list.emplace_back(count.IsEmpty() ? Variant(int(rules.size())) : count);
        list.insert(list.end(), rules);
        Variant job = rtl::VarArrayCreate(1, 3);
        job[1] = values;
        job[2] = rtl::VarArrayOf({"Y", "08:30", rtl::VarArrayOf({0, "1"}), rtl::VarArrayOf({"20240315", 0})});
        job[3] = rtl::VarArrayOf(std::move(list));
        return job;
    }

    // Failure must be an empty string Variant, not an empty or null one. The type is checked first
    // so that Bytes is read only from a string.
    static void ExpectFailed(const Variant& r) {
        EXPECT_EQ(r.Type(), VarType::String);
        if (r.Type() == VarType::String) {
            EXPECT_EQ(r.Bytes(), "");
        }
    }

    // Job copies these values into each job it builds. A test that changes values before calling
    // Job therefore sees its change in the job.
    Variant values;
};

// A single rule's fields are kind, name, an on-switch ("Y"), then n, unit, anchor and offset, a
// letter, and the index of the value to replace. The four middle fields act like RelativeDate
// applied to the run day.
TEST_F(ShiftConditionDatesTest, SingleDateRules) {
    struct Case {
        const char* name;
        std::string rule;
        int index;
        const char* expected;
        bool wide = false;
    } const cases[] = {
        {"relative day", Join3({"1", "edDate", "Y", "1", "1", "2", "0", "D", "1"}), 1, "20240430"},
        {"all zero takes the run day", Join3({"1", "edDate", "Y", "0", "1", "0", "0", "D", "1"}), 1, "20240315"},
        {"week rule", Join3({"1", "edDate", "Y", "0", "0", "1", "0", "D", "1"}), 1, "20240310"},
        {"relative month", Join3({"1", "meMonth", "Y", "-1", "1", "0", "0", "M", "3"}), 3, "202402"},
        {"all zero takes the run month", Join3({"1", "meMonth", "Y", "0", "0", "0", "0", "M", "3"}), 3, "202403"},
        {"rule kind other than 0 is single", Join3({"2", "edDate", "Y", "1", "1", "1", "0", "D", "1"}), 1, "20240401"},
        {"wide rule text", Join3({"1", "edDate", "Y", "1", "1", "2", "0", "D", "1"}), 1, "20240430", true},
    };
    for (const Case& c : cases) {
        // The wide case runs the same rule as a wide string and expects the same result.
        const Variant rule = c.wide ? Variant(rtl::VarToWideStr(c.rule)) : Variant(c.rule);
        // Each rule is applied for the run day 15 March 2024. For example, n = 1 month with anchor
        // 2 gives the month's end, 30 April.
        const Variant r = ShiftConditionDates(Job({rule}), "20240315");
        ASSERT_TRUE(r.IsArray()) << c.name;
        EXPECT_EQ(r[c.index].AsString(), c.expected) << c.name;
        // Only the indexed entry may change; every other entry must still be identical to the
        // fixture's value.
        for (int i = 1; i <= 5; ++i) {
            if (i != c.index) {
                EXPECT_TRUE(r[i].Identical(values[i])) << c.name << " entry " << i;
            }
        }
    }
}

// A range rule has a switch and four fields for each end, then a letter and the index. Only an end
// switched "Y" is replaced. In "from only", all zeros give the run day 20240315, while the "N" end
// keeps 20240131.
TEST_F(ShiftConditionDatesTest, RangeRulesMoveTheirRelativeEnds) {
    struct Case {
        const char* name;
        std::string rule;
        const char *from, *to;
    } const cases[] = {
        {"both ends", Join3({"0", "spDate", "Y", "-1", "1", "1", "0", "Y", "-1", "1", "2", "0", "D", "2"}), "20240201", "20240229"},
        {"from only", Join3({"0", "spDate", "Y", "0", "1", "0", "0", "N", "-1", "1", "2", "0", "D", "2"}), "20240315", "20240131"},
        {"to only", Join3({"0", "spDate", "N", "-1", "1", "1", "0", "Y", "1", "0", "0", "-1", "D", "2"}), "20240101", "20240321"},
        {"month ends", Join3({"0", "spMonth", "Y", "-2", "1", "0", "0", "Y", "0", "0", "0", "0", "M", "2"}), "202401", "202403"},
    };
    for (const Case& c : cases) {
        const Variant r = ShiftConditionDates(Job({c.rule}), "20240315");
        ASSERT_TRUE(r.IsArray()) << c.name;
        // The range's tag at position 0 must come through unchanged.
        EXPECT_EQ(r[2][0].AsString(), "R") << c.name;
        EXPECT_EQ(r[2][1].AsString(), c.from) << c.name;
        EXPECT_EQ(r[2][2].AsString(), c.to) << c.name;
        for (int i : {1, 3, 4, 5}) EXPECT_TRUE(r[i].Identical(values[i])) << c.name << " entry " << i;
    }
}

TEST_F(ShiftConditionDatesTest, RulesThatAreNotRelativeLeaveTheirEntriesAlone) {
    values[3] = 42;  // not even a text: a rule that is off must not look at it
    // A null range entry must not be read either. The fourth rule's lowercase "y" switch leaves it
    // alone, so only an uppercase "Y" switches a rule on.
    values[4] = Variant::Null();
    const Variant job = Job({
        Join3({"1", "edDate", "N", "1", "1", "2", "0", "D", "1"}),
        Join3({"0", "spDate", "N", "1", "1", "2", "0", "N", "1", "1", "2", "0", "D", "2"}),
        Join3({"1", "edOther", "", "1", "1", "2", "0", "D", "3"}),
        Join3({"0", "spOther", "y", "1", "1", "2", "0", "n", "1", "1", "2", "0", "D", "4"}),
    });
    // The copy lets the test check that ShiftConditionDates left the job it was given unchanged.
    const Variant before = job;
    const Variant r = ShiftConditionDates(job, "20240315");
    ASSERT_TRUE(r.IsArray());
    // With every rule off, the result is the values array itself, entry for entry.
    EXPECT_TRUE(r.Identical(values));
    EXPECT_TRUE(job.Identical(before));
}

TEST_F(ShiftConditionDatesTest, EveryRuleIsAppliedToACopy) {
    // The count is given as the text "3" and is read as a number. The rules touch entries 1, 4 and
    // 3 in that order, and entries 2 and 5 stay as they were.
    const Variant job = Job({
        Join3({"1", "edDate", "Y", "1", "1", "2", "0", "D", "1"}),
        Join3({"0", "spDate", "Y", "0", "0", "1", "0", "Y", "0", "0", "2", "0", "D", "4"}),
        Join3({"1", "meMonth", "Y", "1", "1", "0", "0", "M", "3"}),
    }, Variant("3"));
    const Variant before = job;
    const Variant r = ShiftConditionDates(job, "20240315");
    ASSERT_TRUE(r.IsArray());
    EXPECT_EQ(r[1].AsString(), "20240430");
    // The range's week ends come from the run day's week: anchor 1 gives Sunday 10 March and
    // anchor 2 gives Saturday 16 March.
    EXPECT_EQ(r[4][1].AsString(), "20240310");
    EXPECT_EQ(r[4][2].AsString(), "20240316");
    // Adding one month to the run day gives a month text, "202404", because the rule's kind is a
    // month rule.
    EXPECT_EQ(r[3].AsString(), "202404");
    EXPECT_TRUE(r[5].Identical(values[5]));
    EXPECT_TRUE(job.Identical(before));

    // A rule list holding only a count of 0 gives the values unchanged.
    const Variant none = ShiftConditionDates(Job({}), "20240315");
    EXPECT_TRUE(none.Identical(values));
}

TEST_F(ShiftConditionDatesTest, AnyErrorGivesAnEmptyText) {
    const std::string good = Join3({"1", "edDate", "Y", "1", "1", "2", "0", "D", "1"});
    // Each job fails as a whole and gives "" even when another of its rules succeeds. The index is
    // parsed even on a rule that is off, and a count larger than the number of rules listed is an
    // error.
    struct Case {
        const char* name;
        Variant job;
        const char* runDate;
    } const cases[] = {
        {"index past the array", Job({Join3({"1", "edDate", "Y", "1", "1", "2", "0", "D", "9"})}), "20240315"},
        {"index 0 below the array", Job({Join3({"1", "edDate", "Y", "1", "1", "2", "0", "D", "0"})}), "20240315"},
        {"index not a number", Job({Join3({"1", "edDate", "Y", "1", "1", "2", "0", "D", "x"})}), "20240315"},
        {"index read even when off", Job({Join3({"1", "edDate", "N", "1", "1", "2", "0", "D", ""})}), "20240315"},
        {"single rule missing its index", Job({Join3({"1", "edDate", "Y", "1", "1", "2", "0", "D"})}), "20240315"},
        {"range rule missing its index",
         Job({Join3({"0", "spDate", "Y", "1", "1", "2", "0", "Y", "1", "1", "2", "0", "D"})}), "20240315"},
        {"count not a number", Job({good}, Variant("two")), "20240315"},
        {"empty rule", Job({""}), "20240315"},
        {"n not a number", Job({Join3({"1", "edDate", "Y", "x", "1", "2", "0", "D", "1"})}), "20240315"},
        {"anchor not a number", Job({Join3({"1", "edDate", "Y", "1", "1", "x", "0", "D", "1"})}), "20240315"},
        {"offset not a number", Job({Join3({"1", "edDate", "Y", "1", "1", "0", "x", "D", "1"})}), "20240315"},
        {"to-value n not a number",
         Job({Join3({"0", "spDate", "Y", "1", "1", "2", "0", "Y", "?", "1", "2", "0", "D", "2"})}), "20240315"},
        {"range entry not an array",
         Job({Join3({"0", "spDate", "Y", "1", "1", "2", "0", "N", "1", "1", "2", "0", "D", "1"})}), "20240315"},
        {"count above the rules", Job({good}, Variant(2)), "20240315"},
        {"rule not a text", Job({Variant(7)}), "20240315"},
        {"a later rule fails", Job({good, Join3({"1", "edDate", "Y", "1", "1", "2", "0", "D", "6"})}), "20240315"},
        {"run day not a day", Job({good}), "20240230"},
        {"no job", Variant(), "20240315"},
        {"job without rules", rtl::VarArrayOf({Variant(), values}), "20240315"},
    };
    for (const Case& c : cases) {
        // The trace labels whichever expectation inside ExpectFailed fails with the case's name.
        SCOPED_TRACE(c.name);
        ExpectFailed(ShiftConditionDates(c.job, c.runDate));
    }
}
