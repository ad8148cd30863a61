/*
 * Checks the rtl text, number and date helpers against fixed expectations. Covered are Format with
 * Variant argument lists, trimming and case folding, integer and float parsing, date serial
 * encoding and decoding, FormatDateTime patterns, ISO timestamp text and exception class names.
 * Most tests run a table of cases in a loop and stream the input into each failure message, so a
 * failing row names itself. Error cases check the thrown EConvertError type and, in some cases,
 * its exact message. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

using namespace rtl;

namespace {

// One Format row: the pattern, its Variant arguments (passed as a span, and empty for patterns
// with no specifiers) and the exact text expected.
struct FormatCase {
    const char* fmt;
    std::vector<Variant> args;
    const char* expected;
};

TEST(Format, FollowsTheClassLibraryRules) {
    // Precision on %d pads with zeros but never truncates, so 123 stays 123. %x of -1 prints the
    // 32-bit pattern in upper case, and %u reads the same bits as unsigned. An index such as %2:
    // moves the argument cursor, so the next plain %s takes index 0, which gives "c a b". Float
    // rounding goes half away from zero (0.125 gives 0.13, 0.5 gives 1), and -0.4 prints as "0"
    // with no sign.
    const FormatCase cases[] = {
        {"%s %d", {"a", 3}, "a 3"},
        {"%.2d", {7}, "07"},
        {"%.2d", {123}, "123"},
        {"%.3d", {-5}, "-005"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%u", {-1}, "4294967295"},
        {"%.3s", {"abcdef"}, "abc"},
        {"%s", {std::u16string(u"中文")}, "中文"},
        {"%2:s %0:s %s", {"a", "b", "c"}, "c a b"},
        {"%*d", {4, 9}, "   9"},
        {"100%%", {}, "100%"},
        {"%f", {1.5}, "1.50"},
        {"%.1f", {2.25}, "2.3"},
        {"%.0f", {-0.4}, "0"},
        {"%.2f", {0.125}, "0.13"},
        {"%.0f", {0.5}, "1"},
        {"%.1f", {9.96}, "10.0"},
        {"%.3f", {-1234.5}, "-1234.500"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%g", {0.5}, "0.5"},
        {"%m", {-12.5}, "¥-12.50"},
        {"EDBEngineError Error %.2d: Code: %d, Message: %s", {1, 8708, "x"},
         "EDBEngineError Error 01: Code: 8708, Message: x"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(Format(c.fmt, std::span<const Variant>(c.args)), c.expected) << c.fmt;
    }
}

// Format raises EConvertError when arguments run out, when an argument's kind does not suit its
// letter (even an integer for %f), for an unknown letter and for a lone trailing percent sign.
TEST(Format, RaisesOnMissingOrMismatchedArguments) {
    EXPECT_THROW(Format("%s %s", {"only one"}), EConvertError);
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    EXPECT_THROW(Format("%s", {12}), EConvertError);
    EXPECT_THROW(Format("%f", {12}), EConvertError);
    EXPECT_THROW(Format("%k", {1}), EConvertError);
    EXPECT_THROW(Format("trailing %", {}), EConvertError);
    // A missing argument quotes the whole pattern in its message, while a type mismatch uses a
    // separate message; the try/FAIL form lets the test read the text.
    try {
        Format("%s-%s", {"a"});
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "No argument for format '%s-%s'");
    }
    try {
        Format("%d", {"a"});
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Format '%d' invalid or incompatible with argument");
    }
}

// Trim drops control characters such as tab, 0x03, CR and LF along with spaces, but keeps inner
// spaces and multibyte text. AnsiUpperCase folds non-ASCII letters such as ä. SameText ignores
// case but needs the same length, and CompareText is negative when the first string sorts before
// the second.
TEST(Texts, TrimAndCase) {
    EXPECT_EQ(Trim(" \t\x03 a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(Trim("中 "), "中");
    EXPECT_EQ(UpperCase("abcÄ"), "ABCÄ");
    EXPECT_EQ(AnsiUpperCase("abcä"), "ABCÄ");
    EXPECT_TRUE(SameText("Yes", "yES"));
    EXPECT_FALSE(SameText("Yes", "Ye"));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
}

// TryStrToInt takes a sign and leading spaces but no trailing ones. It reads $ and 0x as hex and
// stays within 32 bits, so 2147483648 fails.
TEST(Numbers, IntegerReading) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"12", true, 12},   {"-12", true, -12},  {"+7", true, 7},       {"  5", true, 5},
        {"5 ", false, 0},   {"$1F", true, 31},   {"0x1f", true, 31},    {"", false, 0},
        {"1.5", false, 0},  {"abc", false, 0},   {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
    };
    for (const Case& c : cases) {
        int v = 0;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        // The value is checked only on success; failed rows test just the return.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // StrToIntDef returns the default for bad text, and StrToInt raises with the input quoted in
    // its message.
    EXPECT_EQ(StrToIntDef("x", -1), -1);
    try {
        StrToInt("zz");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'zz' is not a valid integer value");
    }
    int v;
    // TryStrToIntDecimal is stricter than TryStrToInt: it rejects hex prefixes, leading spaces and
    // a bare sign.
    EXPECT_TRUE(TryStrToIntDecimal("-42", v));
    EXPECT_EQ(v, -42);
    EXPECT_FALSE(TryStrToIntDecimal("$1F", v));
    EXPECT_FALSE(TryStrToIntDecimal(" 1", v));
    EXPECT_FALSE(TryStrToIntDecimal("-", v));
}

// TryStrToFloat allows digits missing on one side of the point, exponents and spaces on both ends.
// It rejects a comma decimal, an exponent without a mantissa or digits, nan and hex.
TEST(Numbers, FloatReadingAndWriting) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5}, {"-2e3", true, -2000}, {".5", true, 0.5}, {"5.", true, 5},
        {" 3 ", true, 3},   {"1,5", false, 0},     {"e5", false, 0},  {"1e", false, 0},
        {"nan", false, 0},  {"", false, 0},        {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        double v = 0;
        EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    // FloatToStr gives the shortest text, and 0.1 + 0.2 shows as 0.3. Very large and very small
    // values switch to E notation, with no plus sign and no leading zeros in the exponent.
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    EXPECT_EQ(FloatToStr(100), "100");
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0.3");
    EXPECT_EQ(FloatToStr(1e20), "1E20");
    EXPECT_EQ(FloatToStr(0.0000015), "1.5E-6");
    EXPECT_EQ(FloatToStr(-0.25), "-0.25");
}

TEST(Dates, EncodeAndDecodeRoundTripOverTheValidRange) {
    // Serial 0 is 1899-12-30, so 1900-01-01 is serial 2.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2024, 3, 5), 45356);
    // Every day from 1753 to 2100 decodes to itself and steps by one.
    TDateTime prev = EncodeDate(1752, 12, 31);
    // prev starts at 1752-12-31, so each date must be exactly one more than the day before. ASSERT
    // stops at the first failure instead of flooding the output.
    for (int y = 1753; y <= 2100; ++y) {
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= DaysInAMonth(y, m); ++d) {
                const TDateTime dt = EncodeDate(y, m, d);
                ASSERT_EQ(dt, prev + 1) << y << "-" << m << "-" << d;
                const DateParts p = DecodeDate(dt);
                ASSERT_EQ(p.year, y);
                ASSERT_EQ(p.month, m);
                ASSERT_EQ(p.day, d);
                prev = dt;
            }
        }
    }
    // TryEncodeDate rejects Feb 29 in non-leap years, including the century year 1900, accepts it
    // in 2000, and rejects year 10000. EncodeDate raises for month 13.
    TDateTime out;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, out));
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, out));
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, out));
    EXPECT_FALSE(TryEncodeDate(10000, 1, 1, out));
    EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
}

TEST(Dates, WeekDayAndTime) {
    // DayOfWeek counts from Sunday as 1 to Saturday as 7, and negative serials such as 1800 work
    // as well.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 15)), 6);  // Friday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 10)), 1);  // Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7); // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(1800, 1, 1)), 4);   // Wednesday
    // The time is a fraction added to the date serial, and decoding gets back the 67 ms exactly.
    // Hour 24 is rejected.
    const TDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(13, 4, 5, 67);
    const TimeParts p = DecodeTime(t);
    EXPECT_EQ(p.hour, 13);
    EXPECT_EQ(p.minute, 4);
    EXPECT_EQ(p.second, 5);
    EXPECT_EQ(p.msec, 67);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

// Pattern letters ignore case. Doubled letters pad to two digits, or three for milliseconds, and
// single ones do not, so z gives 45. Quoted text is copied as is. dddd, mmmm, c, ddddd and tt give
// the long weekday and month names and the short date and time forms.
TEST(Dates, FormatDateTimePatterns) {
    const TDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(9, 7, 3, 45);
    struct Case {
        const char* fmt;
        const char* expected;
    } cases[] = {
        {"YYYYMMDDHHNNSSZZZ", "20240305090703045"},
        {"YYYY/MM/DD hh:nn:ss:zzz", "2024/03/05 09:07:03:045"},
        {"yyyymmdd", "20240305"},
        {"yyyymm", "202403"},
        {"yy-m-d", "24-3-5"},
        {"hh:mm", "09:07"},  // m after h is minutes
        {"h:n:s.z", "9:7:3.45"},
        {"'y'yyyy\"m\"", "y2024m"},
        {"hh am/pm", "09 am"},
        {"dddd", "星期二"},
        {"mmmm", "三月"},
        {"c", "2024/3/5 9:07:03"},
        {"ddddd", "2024/3/5"},
        {"tt", "9:07:03"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.fmt, t), c.expected) << c.fmt;
    // With am/pm, midnight shows as 12 and 13:00 as 1, and the marker keeps the case written in
    // the pattern. DateTimeToStr leaves out a zero time.
    EXPECT_EQ(FormatDateTime("hh AM/PM", EncodeDate(2024, 3, 5) + EncodeTime(0, 0, 0, 0)), "12 AM");
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(13, 0, 0, 0)), "1 pm");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "2024/3/5");
}

// IsoDateTimeText rounds to the nearest millisecond before it splits out the date. So 0.6 ms past
// 23:59:59.999 carries into the next day instead of making a fourth digit. Milliseconds appear
// when they are not zero, or always when alwaysMilliseconds is set.
TEST(Dates, IsoTextRoundsToTheMillisecondFirst) {
    const TDateTime lastMs = (86400000.0 - 1) / 86400000.0;  // 23:59:59.999
    const TDateTime tenth = 0.1 / 86400000.0;                 // a tenth of a millisecond
    const TDateTime eve = EncodeDate(1999, 12, 31);
    const TDateTime old = EncodeDate(1850, 6, 15);            // before 1899-12-30: a negative serial
    struct Case {
        TDateTime value;
        char separator;
        bool alwaysMilliseconds;
        const char* text;
    } cases[] = {
        {eve + lastMs + 6 * tenth, ' ', false, "2000-01-01 00:00:00"},
        {eve + lastMs + 6 * tenth, 'T', true, "2000-01-01T00:00:00.000"},
        {eve + lastMs + 4 * tenth, ' ', false, "1999-12-31 23:59:59.999"},
        {eve + lastMs + 4 * tenth, 'T', true, "1999-12-31T23:59:59.999"},
        {EncodeDate(2024, 2, 29), ' ', false, "2024-02-29 00:00:00"},
        {EncodeDate(2024, 2, 29), ' ', true, "2024-02-29 00:00:00.000"},
        {EncodeDate(2024, 3, 5) + EncodeTime(9, 8, 7, 250), 'T', false, "2024-03-05T09:08:07.250"},
        // A negative serial's time counts forward from its day's start as well.
        {old - EncodeTime(6, 0, 0, 0), ' ', false, "1850-06-15 06:00:00"},
        {old - lastMs - 6 * tenth, ' ', true, "1850-06-16 00:00:00.000"},
        {-lastMs - 6 * tenth, ' ', false, "1899-12-31 00:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsoDateTimeText(c.value, c.separator, c.alwaysMilliseconds), c.text) << c.value;
    }
}

// Each case expects the bare class name with no namespace, for rtl and standard exceptions alike.
TEST(Exceptions, ClassNames) {
    EXPECT_EQ(ExceptionClassName(EConvertError("x")), "EConvertError");
    EXPECT_EQ(ExceptionClassName(EDBEngineError("x", {})), "EDBEngineError");
    EXPECT_EQ(ExceptionClassName(std::runtime_error("x")), "runtime_error");
}

}  // namespace
