/*
 * Performs date arithmetic on "yyyymmdd" texts and TDateTime day numbers. It is used for relative
 * dates, the first run day of a periodic job, and shifting a job's condition dates by the rules
 * stored with it. The internal helpers raise EConvertError through Fail on malformed or
 * out-of-range input. Each public routine catches everything and answers an empty text, or an
 * empty-text Variant, instead of raising. Year and month steps clamp the day to the length of the
 * target month. Rule texts are split into fields by RuleFields.
 */
#include "module/lib/DateRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "module/lib/LibStrs.h"
#include "platform/rtl/SysUtils.h"

using rtl::TDateTime;
using rtl::Variant;
using rtl::VarType;

namespace {

// 1 January 0001 and 31 December 9999: the days a "yyyymmdd" text can hold.
constexpr double kFirstDay = -693593.0;
constexpr double kLastDay = 2958465.0;

// Every internal failure is a conversion error; the public routines catch it and answer empty.
[[noreturn]] void Fail(const char* what) { throw rtl::EConvertError(what); }

TDateTime Encode(int year, int month, int day) {
    TDateTime d;
    // A year, month or day that TryEncodeDate rejects becomes a conversion error.
    if (!rtl::TryEncodeDate(year, month, day, d)) Fail("Date out of range");
    return d;
}

TDateTime AddDays(TDateTime date, int64_t days) {
    const double r = date + static_cast<double>(days);
    // The upper bound is the start of the day after the last one, so any time on 31 December 9999
    // is still accepted.
    if (r < kFirstDay || r >= kLastDay + 1.0) Fail("Date out of range");
    return r;
}

TDateTime AddYears(TDateTime date, int64_t count) {
    const rtl::DateParts p = rtl::DecodeDate(date);
    const int64_t year = p.year + count;
    if (year < 1 || year > 9999) Fail("Date out of range");
    const int y = static_cast<int>(year);
    // The day is clamped to the target month: 29 February 2024 plus one year gives 28 February
    // 2025.
    return Encode(y, p.month, std::min(p.day, DaysInMonth(y, p.month)));
}

// Months are counted on year × 12 + month, where a remainder of 0 is December of the year before.
TDateTime AddMonths(TDateTime date, int64_t count) {
    const rtl::DateParts p = rtl::DecodeDate(date);
    // Example: January 2024 is 2024 × 12 + 1 = 24289. Minus one month gives 24288, whose remainder
    // is 0 and quotient 2024, which becomes December 2023.
    const int64_t t = int64_t{p.year} * 12 + p.month + count;
    int64_t month = t % 12;
    int64_t year = t / 12;
    if (month == 0) {
        month = 12;
        --year;
    }
    // A negative total leaves a negative remainder or year, so dates moved before year 1 fail
    // here.
    if (month < 1 || year < 1 || year > 9999) Fail("Date out of range");
    const int y = static_cast<int>(year);
    const int m = static_cast<int>(month);
    // Clamping applies here as well: 31 January 2024 plus one month gives 29 February 2024.
    return Encode(y, m, std::min(p.day, DaysInMonth(y, m)));
}

// A "yyyymmdd" text as a day; a text that is not a calendar day is an error.
TDateTime ReadDate(std::string_view text) {
    const TDateTime d = YmdToDate(text);
    // A 0 from YmdToDate is taken as failure, so the day number 0 itself can never be read from a
    // text.
    if (d == 0) Fail("Not a date text");
    return d;
}

void PutDigits(char* out, int value, int width) {
    // Digits are written from the right. A value with more digits than the width loses its leading
    // ones, so callers keep values within the width.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// Year 1..9999, month 1..12 and day 1..99 fit the eight characters exactly.
std::string FormatParts(int year, int month, int day) {
    std::string s(8, '0');
    PutDigits(s.data(), year, 4);
    PutDigits(s.data() + 4, month, 2);
    PutDigits(s.data() + 6, day, 2);
    return s;
}

std::string FormatYmd(TDateTime date) {
    const rtl::DateParts p = rtl::DecodeDate(date);
    return FormatParts(p.year, p.month, p.day);
}

// Integers arrive as numbers or as texts; texts are read strictly.
int ReadInt(const Variant& v) {
    switch (v.Type()) {
        case VarType::Integer:
            // An integer outside the int range fails instead of being truncated.
            if (v.Int() >= std::numeric_limits<int>::min() && v.Int() <= std::numeric_limits<int>::max()) {
                return static_cast<int>(v.Int());
            }
            break;
        case VarType::Double: {
            const double x = v.Dbl();
            // A double is accepted only when whole: 3.0 reads as 3, while 3.5 fails.
            if (x == std::trunc(x) && x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max()) {
                return static_cast<int>(x);
            }
            break;
        }
        // Whatever StrToInt raises on a bad text ends the public routine through its catch-all,
        // like Fail.
        case VarType::String: return rtl::StrToInt(v.Bytes());
        case VarType::OleStr: return rtl::StrToInt(v.AsString());
        default: break;
    }
    Fail("Not an integer");
}

int ReadInRange(const Variant& v, int low, int high) {
    const int x = ReadInt(v);
    if (x < low || x > high) Fail("Value out of range");
    return x;
}

// A cycle length below 1 would put the first run before the start.
int ReadCycleCount(const Variant& v) { return ReadInRange(v, 1, std::numeric_limits<int>::max()); }

std::string WeekBoundaryOf(std::string_view base, std::string_view n, std::string_view anchor) {
    // The base is moved n weeks, then shifted within that week. With anchor "1" it goes back to
    // day 1 as DayOfWeek numbers it, otherwise forward to day 7: from day 4 that is −3 or +3 days.
    const TDateTime d = AddDays(ReadDate(base), int64_t{rtl::StrToInt(n)} * 7);
    const int w = rtl::DayOfWeek(d);
    return FormatYmd(AddDays(d, anchor == "1" ? 1 - w : 7 - w));
}

std::string RelativeDateOf(std::string_view base, std::string_view n, std::string_view unit,
                           std::string_view anchor, std::string_view offset) {
    // A base shorter than 7 characters is a month "yyyymm". It becomes the first of that month, n
    // months are added, and six characters are kept: "202401" with n "2" gives "202403".
    if (base.size() < 7) {
        std::string day(base);
        day += "01";
        return FormatYmd(AddMonths(ReadDate(day), rtl::StrToInt(n))).substr(0, 6);
    }
    // Any unit other than "0" counts months. Anchor 0 then adds offset days, 1 moves to the first
    // of the month, 2 moves to the last day, and any other anchor keeps the day.
    if (unit != "0") {
        TDateTime d = AddMonths(ReadDate(base), rtl::StrToInt(n));
        switch (rtl::StrToInt(anchor)) {
            case 0: d = AddDays(d, rtl::StrToInt(offset)); break;
            case 1: {
                const rtl::DateParts p = rtl::DecodeDate(d);
                d = Encode(p.year, p.month, 1);
                break;
            }
            case 2: {
                const rtl::DateParts p = rtl::DecodeDate(d);
                d = Encode(p.year, p.month, DaysInMonth(p.year, p.month));
                break;
            }
            default: break;
        }
        return FormatYmd(d);
    }
    // With the unit in weeks and anchor "0", the offset is added in days; any other anchor snaps
    // to a week boundary and ignores the offset.
    if (anchor == "0") {
        return FormatYmd(AddDays(ReadDate(base), int64_t{rtl::StrToInt(n)} * 7 + rtl::StrToInt(offset)));
    }
    return WeekBoundaryOf(base, n, anchor);
}

// Weekly: [N, week day 0..6]. The target day of the start's week when it is not yet past,
// else of the next week, then N − 1 weeks further.
TDateTime FirstWeeklyRun(TDateTime start, const Variant& params) {
    const int n = ReadCycleCount(params[0]);
    const int target = ReadInRange(params[1], 0, 6) + 1;
    // The target day number is DayOfWeek's numbering. If it is at or after the start's day, the
    // run is still in the start's week, so n = 1 moves no weeks.
    const int64_t weeks = target >= rtl::DayOfWeek(start) ? n - 1 : n;
    const TDateTime d = AddDays(start, weeks * 7);
    // The move lands in the right week and this shifts within it: a start on day 5 with target 3
    // moves n weeks, then back 2 days.
    return AddDays(d, target - rtl::DayOfWeek(d));
}

// Monthly on a fixed day: [0, N, day]. A day the month lacks becomes its last day.
std::string FirstMonthlyDayRun(TDateTime start, int n, const Variant& dayValue) {
    // Comparing with the start's day decides N − 1 or N months. A start on the 20th with day 15
    // moves N months, since the 15th of the start's month is already past.
    const int day = ReadInt(dayValue);
    const rtl::DateParts s = rtl::DecodeDate(start);
    const rtl::DateParts m = rtl::DecodeDate(AddMonths(start, day >= s.day ? n - 1 : n));
    // A day outside 1..31, or one the month lacks, becomes the month's last day: day 31 in April
    // gives 30 April.
    if (day >= 1 && day <= 31) {
        std::string text = FormatParts(m.year, m.month, day);
        if (IsValidYmd(text)) return text;
    }
    return FormatParts(m.year, m.month, DaysInMonth(m.year, m.month));
}

// Monthly on the n-th week day: [1, N, occurrence 0..3 or 4 for the last, week day 0..6].
// N − 1 months ahead, or N when that occurrence is already before the start.
TDateTime FirstMonthlyWeekDayRun(TDateTime start, int n, const Variant& occurrenceValue, const Variant& dayValue) {
    const int occurrence = ReadInRange(occurrenceValue, 0, 4);
    const int target = ReadInRange(dayValue, 0, 6) + 1;
    int64_t months = n - 1;
    // At most two passes run. The first tries N − 1 months; if its run falls before the start, the
    // second uses N months and its run is returned without checking.
    for (int pass = 0;; ++pass) {
        const rtl::DateParts m = rtl::DecodeDate(AddMonths(start, months));
        TDateTime run;
        if (occurrence < 4) {
            const TDateTime first = Encode(m.year, m.month, 1);
            const int c = target - rtl::DayOfWeek(first);
            // c is the number of days from the 1st to the first target day. When it is negative,
            // the first target lies in the following week: with the 1st on day 4 and target 2,
            // occurrence 0 gives −2 + 7 = 5 days after the 1st.
            run = first + c + 7 * (c >= 0 ? occurrence : occurrence + 1);
        } else {
            const TDateTime last = Encode(m.year, m.month, DaysInMonth(m.year, m.month));
            const int e = rtl::DayOfWeek(last) - target;
            // A negative e means the target falls after the last day's week day, so the run goes
            // one week further back: with the last on day 2 and target 5, this gives last − 4.
            run = e >= 0 ? last - e : last - e - 7;
        }
        if (run >= start || pass > 0) return run;
        months = n;
    }
}

// The fields of a date rule entry, numbered from 1 as the rules describe them.
class RuleFields {
public:
    explicit RuleFields(std::string_view text) {
        size_t pos = 0;
        // At most 14 fields are kept, and text after the 14th separator is dropped. A field the
        // text lacks fails only when asked for.
        while (count_ < fields_.size()) {
            // Fields are separated by the byte 3.
            const size_t end = text.find('\x03', pos);
            fields_[count_++] = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
            if (end == std::string_view::npos) break;
            pos = end + 1;
        }
    }
    std::string_view operator()(size_t n) const {
        if (n < 1 || n > count_) Fail("Missing date rule field");
        return fields_[n - 1];
    }

private:
    std::array<std::string_view, 14> fields_;
    size_t count_ = 0;
};

// The value of one rule (n, unit, anchor, offset from field `first` on): the base itself when
// n, anchor and offset are all "0".
std::string RuleValue(std::string_view base, const RuleFields& f, size_t first) {
    // When n, anchor and offset are all "0", the base is returned unchanged whatever the unit.
    if (f(first) == "0" && f(first + 2) == "0" && f(first + 3) == "0") return std::string(base);
    return RelativeDateOf(base, f(first), f(first + 1), f(first + 2), f(first + 3));
}

std::string TextOf(const Variant& v) {
    if (v.Type() == VarType::String) return v.Bytes();
    if (v.Type() == VarType::OleStr) return v.AsString();
    Fail("Date rule is not a text");
}

}  // namespace

int DaysInMonth(int year, int month) {
    switch (month) {
        case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
        case 4: case 6: case 9: case 11: return 30;
        // Gregorian leap years: 2024 and 2000 have 29 days in February, 1900 has 28.
        case 2: return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
        // A month outside 1..12 answers 0.
        default: return 0;
    }
}

std::string AddToYmd(const Variant& date, std::string_view unit, int count) {
    try {
        TDateTime d;
        if (date.IsStr()) {
            d = YmdToDate(date.Type() == VarType::String ? date.Bytes() : date.AsString());
        } else if (date.Type() == VarType::Date) {
            d = date.DateValue();
            // A Date variant is range-checked here, while a text is checked by YmdToDate.
            if (d < kFirstDay || d >= kLastDay + 1.0) return {};
        } else {
            return {};
        }
        // A 0 from YmdToDate marks a text that is not a day; the unit must be exactly one letter.
        if (d == 0 || unit.size() != 1) return {};
        switch (unit[0]) {
            case 'Y': case 'y': return FormatYmd(AddYears(d, count));
            case 'M': case 'm': return FormatYmd(AddMonths(d, count));
            case 'D': case 'd': return FormatYmd(AddDays(d, count));
            default: return {};
        }
    } catch (...) {
        return {};
    }
}

std::string RelativeDate(std::string_view base, std::string_view n, std::string_view unit,
                         std::string_view anchor, std::string_view offset) {
    try {
        return RelativeDateOf(base, n, unit, anchor, offset);
    } catch (...) {
        return {};
    }
}

std::string WeekBoundary(std::string_view base, std::string_view n, std::string_view anchor) {
    try {
        return WeekBoundaryOf(base, n, anchor);
    } catch (...) {
        return {};
    }
}

std::string FirstRunDate(std::string_view start, const Variant& period) {
    try {
        const int kind = ReadInt(period[0]);
        if (kind < 0 || kind > 2) return {};  // hourly runs and unknown kinds have no first run day
        const TDateTime s = ReadDate(start);
        if (kind == 0) return FormatYmd(s);
        const Variant& params = period[1];
        if (kind == 1) return FormatYmd(FirstWeeklyRun(s, params));
        // Style 0 runs on a fixed day of the month, style 1 on the n-th week day.
        const int style = ReadInRange(params[0], 0, 1);
        const int n = ReadCycleCount(params[1]);
        if (style == 0) return FirstMonthlyDayRun(s, n, params[2]);
        return FormatYmd(FirstMonthlyWeekDayRun(s, n, params[2], params[3]));
    } catch (...) {
        return {};
    }
}

Variant ShiftConditionDates(const Variant& job, std::string_view runDate) {
    try {
        Variant values = job[1];
        const Variant& rules = job[3];
        const int count = ReadInt(rules[0]);
        for (int i = 1; i <= count; ++i) {
            const std::string text = TextOf(rules[i]);
            const RuleFields f(text);
            // A first field other than "0" sets one value: its index is in field 9, its rule in
            // fields 4..7, and field 8 picks the base. Otherwise the entry holds two values, whose
            // index is in field 14 and base choice in field 13. Field 3 enables the first value
            // and field 8 the second, whose rule is in fields 9..12.
            if (f(1) != "0") {
                // "D" uses the full run date; anything else uses its first six characters, the
                // month.
                const std::string_view base = f(8) == "D" ? runDate : runDate.substr(0, 6);
                Variant& entry = values[rtl::StrToInt(f(9))];
                if (f(3) == "Y") entry = RuleValue(base, f, 4);
            } else {
                const std::string_view base = f(13) == "D" ? runDate : runDate.substr(0, 6);
                Variant& entry = values[rtl::StrToInt(f(14))];
                if (f(3) == "Y") entry[1] = RuleValue(base, f, 4);
                if (f(8) == "Y") entry[2] = RuleValue(base, f, 9);
            }
        }
        return values;
    } catch (...) {
        // Any failure answers a Variant holding an empty text rather than the values.
        return Variant(std::string());
    }
}
