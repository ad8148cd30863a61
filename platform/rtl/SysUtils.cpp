/*
 * Implements the runtime's text, number and date-time helpers: ASCII trimming, case mapping and
 * comparison (ICU for non-ASCII case mapping), integer and float parsing, float-to-text built on
 * decimal digit strings, a printf-like Format over Variant arguments, and date-time values counted
 * as days from 1899-12-30 with the time of day as the fraction. One shared FormatSettings object
 * is read by float parsing and printing, by Format's 'm' directive and by every date-time
 * formatter, so changing it affects all later calls. Number text flows Format → FloatToStrF →
 * ToDigits/FixedDigits → RawDigits → RoundDigits. Date text flows FormatDateTime → AppendDateTime,
 * which recurses into the settings' own formats.
 */
#include "platform/rtl/SysUtils.h"

#include <cxxabi.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <typeinfo>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/Variants.h"

namespace rtl {

std::string ExceptionClassName(const std::exception& e) {
    // Runtime exceptions report their own class name; any other std::exception falls back to the
    // RTTI type name, shown without namespaces.
    if (const auto* ours = dynamic_cast<const Exception*>(&e)) return ours->ClassName();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, or null with a nonzero status, so the unique_ptr
    // frees it with std::free. On failure the raw mangled name is used instead.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                      &std::free);
    std::string n = (status == 0 && name) ? name.get() : typeid(e).name();
    // Keeps only the text after the last "::", e.g. "std::out_of_range" gives "out_of_range".
    if (auto p = n.rfind("::"); p != std::string::npos) n = n.substr(p + 2);
    return n;
}

void ListIndexError(int i) { throw EListError(Format("List index out of bounds (%d)", {i})); }

FormatSettingsT& FormatSettings() {
    // A function-local static is built once, on first use, and every caller gets the same object,
    // so edits made through this reference are seen by all later parsing and formatting.
    static FormatSettingsT settings;
    return settings;
}

// ---- Texts -----------------------------------------------------------------------------------

namespace {
// The compare is unsigned, so every byte up to and including space is blank (tab, CR, LF, NUL),
// while UTF-8 bytes (0x80 and above) are never trimmed.
inline bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }
// Only a-z and A-Z are mapped; all other bytes, including UTF-8 sequences, pass through unchanged.
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

// Strips blanks and control bytes from both ends; an all-blank text gives an empty string.
// Example: "\t ab \n" gives "ab".
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlankOrControl(s[b])) ++b;
    while (e > b && IsBlankOrControl(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::string TrimLeft(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && IsBlankOrControl(s[b])) ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && IsBlankOrControl(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = AsciiUpper(c);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = AsciiLower(c);
    return r;
}

// Bytes are compared after ASCII upper-casing, as unsigned values, so non-ASCII bytes sort after
// all ASCII. When one text is a prefix of the other, the shorter sorts first. Example: "abc"
// against "ABD" stops at 'C' < 'D' and returns -1. "a_" against "AB" returns 1, because '_' (0x5F)
// sorts above 'B'.
int CompareText(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The size check comes first, so texts of different length are rejected without scanning.
bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

namespace {
std::string MapCase(std::string_view s, bool upper) {
    // Pure ASCII text takes the byte-wise path and never reaches ICU.
    bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return upper ? UpperCase(s) : LowerCase(s);
    // Conversion is lenient: malformed UTF-8 comes back as U+FFFD in the result rather than
    // raising.
    const std::u16string w = Utf8ToWideLenient(s);
    // Case mapping can lengthen text (one character can map to two), so the buffer is given twice
    // the input plus slack.
    std::u16string out(w.size() * 2 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    auto fn = upper ? u_strToUpper : u_strToLower;
    int32_t n = fn(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                   reinterpret_cast<const UChar*>(w.data()), static_cast<int32_t>(w.size()), "", &status);
    // If ICU fails, for example because the mapped text overflows the buffer, the input is
    // returned unchanged.
    if (U_FAILURE(status)) return std::string(s);
    out.resize(static_cast<size_t>(n));
    return WideToUtf8Lenient(out);
}
}  // namespace

std::string AnsiUpperCase(std::string_view s) { return MapCase(s, true); }
std::string AnsiLowerCase(std::string_view s) { return MapCase(s, false); }
// Compares the full Unicode upper-case forms, unlike SameText, which folds only ASCII letters.
bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiUpperCase(a) == AnsiUpperCase(b); }

bool StartsText(std::string_view prefix, std::string_view s) {
    // Case-insensitive only for ASCII letters; an empty prefix always matches.
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

std::string StringOfChar(char c, int count) { return count > 0 ? std::string(static_cast<size_t>(count), c) : std::string(); }

std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
    // An empty search text would be found at the same position forever, so the input is returned
    // as it is.
    if (from.empty()) return std::string(s);
    std::string r;
    size_t pos = 0;
    for (;;) {
        const size_t f = s.find(from, pos);
        if (f == std::string_view::npos) break;
        r.append(s.substr(pos, f - pos)).append(to);
        // The search resumes after the replaced match, so matches never overlap and inserted text
        // is not searched again. Example: "aaa" with "aa" replaced by "b" gives "ba".
        pos = f + from.size();
    }
    r.append(s.substr(pos));
    return r;
}

// ---- Numbers ---------------------------------------------------------------------------------

std::string IntToStr(int64_t v) { return std::to_string(v); }

std::string IntToHex(int64_t v, int digits) {
    char buf[32];
    // The value is cast to unsigned, so negatives print as 64-bit two's complement. Hex digits are
    // upper case and zero-padded to at least `digits`. Examples: IntToHex(255, 4) gives "00FF";
    // IntToHex(-1, 0) gives sixteen F's.
    std::snprintf(buf, sizeof buf, "%0*llX", std::max(digits, 0), static_cast<unsigned long long>(v));
    return buf;
}

bool TryStrToInt64(std::string_view s, int64_t& out) {
    // Only leading spaces are skipped; a trailing space leaves unread input, and the parse fails.
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int base = 10;
    // Hex can be written as "$FF" or "0xFF" after any sign. "0x" with nothing after it fails,
    // because nothing is left to read.
    if (i < s.size() && s[i] == '$') {
        base = 16, ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16, i += 2;
    }
    if (i >= s.size()) return false;
    unsigned long long mag = 0;
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    // from_chars reads an unsigned magnitude, so a second sign is rejected, and the whole rest of
    // the text must be digits of the base.
    auto [p, ec] = std::from_chars(first, last, mag, base);
    if (ec != std::errc() || p != last) return false;
    if (!neg && mag > static_cast<unsigned long long>(std::numeric_limits<int64_t>::max())) return false;
    // A negative may reach 2^63, so "-9223372036854775808" is accepted. 0 - mag then wraps to the
    // two's-complement value before the cast.
    if (neg && mag > static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()) + 1ULL) return false;
    out = neg ? static_cast<int64_t>(0ULL - mag) : static_cast<int64_t>(mag);
    return true;
}

bool TryStrToInt(std::string_view s, int& out) {
    int64_t v;
    // The text is parsed at 64 bits first, so values outside int fail instead of wrapping.
    if (!TryStrToInt64(s, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

int StrToInt(std::string_view s) {
    int v;
    if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

int64_t StrToInt64(std::string_view s) {
    int64_t v;
    if (!TryStrToInt64(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

int StrToIntDef(std::string_view s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

bool TryStrToIntDecimal(std::string_view s, int& out) {
    // A stricter form: no spaces and no hex prefix, only an optional sign followed by decimal
    // digits.
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i >= s.size()) return false;
    for (size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
    }
    // from_chars for int takes '-' itself but rejects '+', so a leading '+' is skipped. s is
    // non-empty here because the check above returned on empty text.
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    auto [p, ec] = std::from_chars(first, s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool TryStrToFloat(std::string_view s, double& out) {
    // Only spaces are trimmed, at both ends; other blanks make the text fail the grammar below.
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    std::string_view t = s.substr(b, e - b);
    if (t.empty()) return false;
    // Accept exactly: [sign] digits [. digits] [(e|E) [sign] digits], with digits on one side of the point.
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    // The decimal point is the configured separator, not always '.'. Digits are counted on both
    // sides, so ".5" and "5." pass, while "." alone, "inf" and "nan" fail.
    if (i < t.size() && t[i] == FormatSettings().DecimalSeparator) {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t ed = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++ed;
        if (ed == 0) return false;
    }
    if (i != t.size()) return false;
    std::string normal(t);
    // from_chars only reads '.' and does not read a leading '+', so the text is normalised first.
    if (FormatSettings().DecimalSeparator != '.') std::replace(normal.begin(), normal.end(), FormatSettings().DecimalSeparator, '.');
    if (normal[0] == '+') normal.erase(0, 1);
    double v = 0;
    auto [p, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), v);
    // Values outside the double range, such as "1e999", fail instead of returning infinity.
    if (ec == std::errc::result_out_of_range) return false;
    if (ec != std::errc() || p != normal.data() + normal.size()) return false;
    out = v;
    return true;
}

double StrToFloat(std::string_view s) {
    double v;
    if (!TryStrToFloat(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(std::string_view s, double def) {
    double v;
    return TryStrToFloat(s, v) ? v : def;
}

namespace {

// The significant decimal digits of |v| rounded to `precision` digits, and the decimal exponent
// of the first digit (v = 0.d1d2d3... * 10^(exponent+1)).
struct Digits {
    std::string digits;  // no leading zeros; "0" for zero
    // Decimal exponent of the first digit: 1234.5 gives digits starting "12345" and exponent 3.
    int exponent = 0;
    bool negative = false;
};

// The decimal digits of |v| as the platform sees them: 17 significant digits, then rounded
// half away from zero at the wanted position (so 2.25 rounds to 2.3).
Digits RawDigits(double v) {
    Digits d;
    // Negative zero is reported as not negative, so it never prints "-0".
    d.negative = std::signbit(v) && v != 0;
    v = std::fabs(v);
    if (v == 0) {
        d.digits = "0";
        return d;
    }
    char buf[64];
    // "%.16e" gives 17 significant digits, one before the point and sixteen after. Example: 0.1
    // prints as 1.0000000000000001e-01, which gives digits "10000000000000001" and exponent -1.
    std::snprintf(buf, sizeof buf, "%.16e", v);
    const std::string s(buf);
    const size_t ep = s.find('e');
    d.exponent = std::atoi(s.c_str() + ep + 1);
    for (size_t i = 0; i < ep; ++i) {
        if (s[i] != '.') d.digits.push_back(s[i]);
    }
    return d;
}

// Keeps `keep` leading digits (may be 0 or negative: everything is rounded away).
void RoundDigits(Digits& d, int keep) {
    // Zero stays "0"; asking for at least as many digits as exist changes nothing.
    if (d.digits == "0") return;
    if (keep >= static_cast<int>(d.digits.size())) return;
    // A negative keep means the rounding position lies left of the first digit, so the value
    // rounds to zero.
    if (keep < 0) {
        d.digits = "0";
        d.exponent = 0;
        return;
    }
    // Rounding looks only at the first dropped digit, so 5 and above round up, away from zero,
    // whatever follows.
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            // A carry through all nines adds a leading 1 and bumps the exponent. Example: "9996"
            // kept to 3 gives "000", then "1000" with the exponent one higher; 9.996 becomes
            // 10.00.
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    // keep == 0 with a first digit under 5 empties the string; this is normalised to zero.
    if (d.digits.empty()) {
        d.digits = "0";
        d.exponent = 0;
    }
}

Digits ToDigits(double v, int precision) {
    Digits d = RawDigits(v);
    // Precision is held to 1..18. RawDigits yields only 17 digits, so 18 means no rounding.
    RoundDigits(d, std::clamp(precision, 1, 18));
    return d;
}

// Rounds |v| to `decimals` places and returns its integer and fraction digits.
void FixedDigits(double v, int decimals, std::string& intPart, std::string& fracPart) {
    decimals = std::clamp(decimals, 0, 18);
    Digits d = RawDigits(v);
    // Keeps the digits up to the `decimals`-th place after the point. Example: 1234.5678 with 2
    // decimals has exponent 3, so keep is 6. "123456" rounds up to "123457", which splits into
    // "1234" and "57".
    RoundDigits(d, d.exponent + 1 + decimals);
    intPart.clear();
    fracPart.clear();
    if (d.digits == "0") {
        intPart = "0";
        fracPart.assign(static_cast<size_t>(decimals), '0');
        return;
    }
    // Digits stand for 0.d1d2... * 10^(exponent+1).
    const int intLen = d.exponent + 1;
    // Values beyond the 17 known digits pad the integer part with zeros, e.g. 1e20.
    for (int i = 0; i < intLen; ++i) intPart.push_back(i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(i)] : '0');
    if (intPart.empty()) intPart = "0";
    for (int i = 0; i < decimals; ++i) {
        const int k = intLen + i;
        // A negative k means a leading zero after the point. Example: 0.005 with 2 decimals has
        // keep 0 and rounds up to "1" with exponent -2. intLen is then -1, the integer part is "0"
        // and the fraction is "01".
        fracPart.push_back(k >= 0 && k < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(k)] : '0');
    }
}

std::string GroupThousands(const std::string& intPart) {
    const char sep = FormatSettings().ThousandSeparator;
    std::string r;
    const int n = static_cast<int>(intPart.size());
    for (int i = 0; i < n; ++i) {
        r.push_back(intPart[static_cast<size_t>(i)]);
        const int left = n - 1 - i;
        // A separator follows each digit that has a nonzero multiple of three digits to its right:
        // "1234567" gives "1,234,567" when the separator is ','. A NUL separator turns grouping
        // off.
        if (left > 0 && left % 3 == 0 && sep) r.push_back(sep);
    }
    return r;
}

std::string ExponentText(int exponent, int minDigits, bool alwaysSign) {
    std::string r = "E";
    if (exponent < 0) {
        r.push_back('-');
    } else if (alwaysSign) {
        r.push_back('+');
    }
    std::string num = std::to_string(std::abs(exponent));
    // The exponent is zero-padded to minDigits: exponent 5 with 3 digits and alwaysSign gives
    // "E+005"; -12 with 0 digits gives "E-12".
    if (static_cast<int>(num.size()) < minDigits) num.insert(0, static_cast<size_t>(minDigits) - num.size(), '0');
    return r + num;
}

}  // namespace

std::string FloatToStrF(double v, FloatFormat format, int precision, int digits) {
    const char dec = FormatSettings().DecimalSeparator;
    // NaN and infinities ignore the settings and print fixed words.
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    if (precision > 18) precision = 18;
    switch (format) {
        case FloatFormat::General: {
            if (precision < 1) precision = 15;
            Digits d = ToDigits(v, precision);
            while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
            std::string r = d.negative ? "-" : "";
            // Only an exact zero leaves "0" here (rounding to 1 or more digits never reaches
            // zero), and it prints without the sign built above.
            if (d.digits == "0") return "0";
            // Plain notation is used while the exponent lies in [-5, precision). Examples:
            // 0.00001234 prints "0.00001234"; 1e-6 prints "1E-6" from FloatToStr; 1200 prints
            // "1200" by padding "12" to four integer digits.
            const bool fixed = d.exponent < precision && d.exponent >= -5;
            if (fixed) {
                if (d.exponent < 0) {
                    r += "0";
                    r.push_back(dec);
                    r += std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
                } else {
                    const size_t intLen = static_cast<size_t>(d.exponent) + 1;
                    if (d.digits.size() <= intLen) {
                        r += d.digits + std::string(intLen - d.digits.size(), '0');
                    } else {
                        r += d.digits.substr(0, intLen);
                        r.push_back(dec);
                        r += d.digits.substr(intLen);
                    }
                }
                return r;
            }
            r += d.digits.substr(0, 1);
            if (d.digits.size() > 1) {
                r.push_back(dec);
                r += d.digits.substr(1);
            }
            return r + ExponentText(d.exponent, std::clamp(digits, 0, 4), false);
        }
        case FloatFormat::Exponent: {
            if (precision < 1) precision = 15;
            Digits d = ToDigits(v, precision);
            // Zero in exponent form still shows `precision` digits, e.g. "0.00000000000000E+000"
            // from Format's %e.
            if (d.digits == "0") d.digits = std::string(static_cast<size_t>(precision), '0');
            std::string r = d.negative ? "-" : "";
            r += d.digits.substr(0, 1);
            r.push_back(dec);
            r += d.digits.substr(1);
            return r + ExponentText(d.exponent, std::clamp(digits, 0, 4), true);
        }
        case FloatFormat::Fixed:
        case FloatFormat::Number:
        case FloatFormat::Currency: {
            std::string ip, fp;
            FixedDigits(v, digits, ip, fp);
            // The sign is judged on the rounded text, so -0.001 with 2 decimals prints "0.00"
            // rather than "-0.00".
            const bool negative = v < 0 && (std::any_of(ip.begin(), ip.end(), [](char c) { return c != '0'; }) ||
                                            std::any_of(fp.begin(), fp.end(), [](char c) { return c != '0'; }));
            if (format != FloatFormat::Fixed) ip = GroupThousands(ip);
            std::string body = ip;
            if (!fp.empty()) {
                body.push_back(dec);
                body += fp;
            }
            if (format == FloatFormat::Currency) {
                const std::string& cur = FormatSettings().CurrencyString;
                // CurrencyFormat 1 puts the symbol after the amount; any other value puts it
                // before. Negative amounts always print as symbol, '-', amount.
                if (!negative) return FormatSettings().CurrencyFormat == 1 ? body + cur : cur + body;
                return cur + "-" + body;
            }
            return negative ? "-" + body : body;
        }
    }
    return {};
}

// Example: 1/3 prints "0.333333333333333" (15 digits).
std::string FloatToStr(double v) { return FloatToStrF(v, FloatFormat::General, 15, 0); }

// ---- Format ----------------------------------------------------------------------------------

namespace {

[[noreturn]] void InvalidFormat(std::string_view fmt) {
    throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}
[[noreturn]] void MissingArgument(std::string_view fmt) {
    throw EConvertError("No argument for format '" + std::string(fmt) + "'");
}

std::string Pad(std::string s, int width, bool left) {
    if (width > 0 && static_cast<int>(s.size()) < width) {
        const std::string fill(static_cast<size_t>(width) - s.size(), ' ');
        s = left ? s + fill : fill + s;
    }
    return s;
}

}  // namespace

std::string Format(std::string_view fmt, std::initializer_list<Variant> args) {
    return Format(fmt, std::span<const Variant>(args.begin(), args.size()));
}

std::string Format(std::string_view fmt, std::span<const Variant> args) {
    std::string out;
    out.reserve(fmt.size() + 16);
    size_t argIndex = 0;
    size_t i = 0;
    const size_t n = fmt.size();
    // Arguments are taken in order unless an index directive moved argIndex. Reading past the end
    // raises EConvertError instead of indexing out of the span.
    auto nextArg = [&]() -> const Variant& {
        if (argIndex >= args.size()) MissingArgument(fmt);
        return args[argIndex++];
    };
    // '*' takes the value from the next argument, which must be an Integer Variant.
    auto readNumber = [&](int& value) -> bool {  // digits or '*'
        if (i < n && fmt[i] == '*') {
            const Variant& a = nextArg();
            if (a.Type() != VarType::Integer) InvalidFormat(fmt);
            value = static_cast<int>(a.Int());
            ++i;
            return true;
        }
        if (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
            value = 0;
            while (i < n && fmt[i] >= '0' && fmt[i] <= '9') value = value * 10 + (fmt[i++] - '0');
            return true;
        }
        return false;
    };
    while (i < n) {
        const size_t pct = fmt.find('%', i);
        if (pct == std::string_view::npos) {
            out.append(fmt.substr(i));
            break;
        }
        out.append(fmt.substr(i, pct - i));
        i = pct + 1;
        if (i >= n) InvalidFormat(fmt);
        if (fmt[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        bool left = false;
        int width = -1, precision = -1, number = -1;
        // [index:]
        if (readNumber(number)) {
            // "n:" sets the argument position, and later directives keep counting from there.
            // Example: "%1:s %0:s %s" with "a", "b" gives "b a b".
            if (i < n && fmt[i] == ':') {
                ++i;
                argIndex = static_cast<size_t>(number);
                number = -1;
            }
        }
        // Digits not followed by ':' were the width, so a '-' flag is only recognised before the
        // width, as in "%-5d".
        if (number < 0) {
            if (i < n && fmt[i] == '-') {
                left = true;
                ++i;
            }
            if (!readNumber(width)) width = -1;
        } else {
            width = number;
        }
        if (i < n && fmt[i] == '.') {
            ++i;
            if (!readNumber(precision)) InvalidFormat(fmt);
        }
        if (i >= n) InvalidFormat(fmt);
        // Directive letters are case-insensitive: "%D" and "%d" behave alike.
        const char type = AsciiLower(fmt[i++]);
        const Variant& a = nextArg();
        std::string piece;
        switch (type) {
            case 'd':
            case 'u':
            case 'x': {
                if (a.Type() != VarType::Integer) InvalidFormat(fmt);
                int64_t v = a.Int();
                bool neg = false;
                std::string digits;
                // 'x' and 'u' keep 32-bit behaviour: -1 prints "FFFFFFFF" under %x and
                // "4294967295" under %u. Values below the int32 range print all 64 bits under %x.
                if (type == 'x') {
                    // A 32-bit argument prints as 32 bits, as the platform's integers do.
                    digits = (v < 0 && v >= std::numeric_limits<int32_t>::min())
                                 ? IntToHex(static_cast<uint32_t>(v), 0)
                                 : IntToHex(v, 0);
                } else if (type == 'u') {
                    digits = std::to_string(static_cast<uint32_t>(v));
                } else {
                    neg = v < 0;
                    digits = std::to_string(v);
                    if (neg) digits.erase(0, 1);
                }
                // Precision is a minimum digit count, and the sign goes in front of the padding:
                // "%.4d" of -7 gives "-0007".
                if (precision > static_cast<int>(digits.size())) digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
                piece = neg ? "-" + digits : digits;
                break;
            }
            case 'e':
            case 'f':
            case 'g':
            case 'n':
            case 'm': {
                double v;
                // A Date Variant is formatted as its day-count number.
                if (a.Type() == VarType::Double) {
                    v = a.Dbl();
                } else if (a.Type() == VarType::Date) {
                    v = a.DateValue();
                } else {
                    InvalidFormat(fmt);
                }
                switch (type) {
                    // 'e' shows `precision` significant digits (default 15) with three exponent
                    // digits: 1234.5 gives "1.23450000000000E+003". 'f', 'n' and 'm' use precision
                    // as the count of decimal places.
                    case 'e': piece = FloatToStrF(v, FloatFormat::Exponent, precision < 0 ? 15 : precision, 3); break;
                    case 'f': piece = FloatToStrF(v, FloatFormat::Fixed, 18, precision < 0 ? 2 : precision); break;
                    case 'g': piece = FloatToStrF(v, FloatFormat::General, precision < 0 ? 15 : precision, 3); break;
                    case 'n': piece = FloatToStrF(v, FloatFormat::Number, 18, precision < 0 ? 2 : precision); break;
                    default:
                        piece = FloatToStrF(v, FloatFormat::Currency, 18,
                                            precision < 0 ? FormatSettings().CurrencyDecimals : precision);
                        break;
                }
                break;
            }
            case 's': {
                if (a.Type() == VarType::String) {
                    piece = a.Bytes();
                } else if (a.Type() == VarType::OleStr) {
                    piece = WideToUtf8Lenient(a.Wide());
                } else {
                    InvalidFormat(fmt);
                }
                // Precision cuts the text to that many bytes, not characters.
                if (precision >= 0 && static_cast<size_t>(precision) < piece.size()) piece.resize(static_cast<size_t>(precision));
                break;
            }
            case 'p': {
                if (a.Type() != VarType::Integer) InvalidFormat(fmt);
                piece = IntToHex(a.Int(), 16);
                break;
            }
            default: InvalidFormat(fmt);
        }
        // Width pads with spaces (right-aligned unless '-') and never shortens the piece; it
        // counts bytes.
        out += Pad(std::move(piece), width, left);
    }
    return out;
}

// ---- Date-time values ------------------------------------------------------------------------

namespace {
constexpr int kDaysBefore1900 = 693594;  // day number of 1899-12-30 counting 0001-01-01 as 1
// Days before each month, cumulative; row 1 is for leap years, and index 12 is the year length.
constexpr int kCumDays[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                 {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
}  // namespace

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
    // Months outside 1..12 give 0, so TryEncodeDate rejects every day of them.
    if (month < 1 || month > 12) return 0;
    const int leap = IsLeapYear(year) ? 1 : 0;
    return kCumDays[leap][month] - kCumDays[leap][month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
    const int y = year - 1;
    // Counts days from 0001-01-01 (day 1) on the proleptic Gregorian calendar. Example: 1900-01-01
    // gives 693596, which is 2 once 693594 is subtracted; 1899-12-30 gives 0.
    const int days = y * 365 + y / 4 - y / 100 + y / 400 + kCumDays[IsLeapYear(year) ? 1 : 0][month - 1] + day;
    out = static_cast<double>(days - kDaysBefore1900);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
    return d;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999) {
        return false;
    }
    // The time is a fraction of a day: 12:00 gives 0.5, 06:00 gives 0.25.
    out = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime t;
    if (!TryEncodeTime(hour, minute, second, msec, t)) throw EConvertError("Invalid argument to time encode");
    return t;
}

DateParts DecodeDate(TDateTime dt) {
    DateParts p;
    // trunc rounds toward zero, so -1.5 decodes to the day of -1, which is 1899-12-29. Values
    // before 0001-01-01 return p unchanged.
    long long t = static_cast<long long>(std::trunc(dt)) + kDaysBefore1900 - 1;  // days since 0001-01-01
    if (t < 0) return p;
    // A 100-year block has one leap day fewer than 25 four-year blocks, since century years are
    // not leap years unless divisible by 400.
    constexpr int D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
    long long y = 1;
    y += (t / D400) * 400;
    t %= D400;
    long long i = t / D100;
    long long d = t % D100;
    // A quotient of 4 occurs only on the last day of a 400-year cycle (or of a 4-year block,
    // below), a leap year's Dec 31. It is folded back into the third block as day 365 or 366.
    // Example: dt 2 gives t 693595, which splits to year 1900 with d 0, i.e. 1900-01-01.
    if (i == 4) {
        --i;
        d += D100;
    }
    y += i * 100;
    i = d / D4;
    d %= D4;
    y += i * 4;
    i = d / D1;
    d %= D1;
    if (i == 4) {
        --i;
        d += D1;
    }
    y += i;
    const int leap = IsLeapYear(static_cast<int>(y)) ? 1 : 0;
    int m = 1;
    while (d >= kCumDays[leap][m]) ++m;
    // The loop stops at the first month whose cumulative total exceeds d, so m is the month that
    // holds day d.
    p.year = static_cast<int>(y);
    p.month = m;
    p.day = static_cast<int>(d - kCumDays[leap][m - 1] + 1);
    return p;
}

namespace {
constexpr long long kMSecsPerDay = 86400000;

// The time of day of a value in whole milliseconds, 0 to a whole day; the time of a negative value
// counts from its day's start as a positive one's does.
long long TimeOfDayMSecs(TDateTime dt) { return std::llround(std::fabs(dt - std::trunc(dt)) * kMSecsPerDay); }

TimeParts SplitMSecs(long long ms) {
    TimeParts p;
    p.hour = static_cast<int>(ms / 3600000);
    ms %= 3600000;
    p.minute = static_cast<int>(ms / 60000);
    ms %= 60000;
    p.second = static_cast<int>(ms / 1000);
    p.msec = static_cast<int>(ms % 1000);
    return p;
}
}  // namespace

TimeParts DecodeTime(TDateTime dt) { return SplitMSecs(std::min(TimeOfDayMSecs(dt), kMSecsPerDay - 1)); }

std::string IsoDateTimeText(TDateTime dt, char separator, bool alwaysMilliseconds) {
    TDateTime day = std::trunc(dt);
    long long ms = TimeOfDayMSecs(dt);
    // Unlike DecodeTime, a rounded-up whole day rolls into the next date at 00:00:00.
    if (ms >= kMSecsPerDay) {
        ms -= kMSecsPerDay;
        day += 1;  // the next day, before or after 1899-12-30 alike
    }
    const DateParts d = DecodeDate(day);
    const TimeParts t = SplitMSecs(ms);
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d%c%02d:%02d:%02d", d.year, d.month, d.day, separator,
                                t.hour, t.minute, t.second);
    // Milliseconds are appended only when nonzero or when asked for, giving e.g.
    // "2024-01-02T03:04:05" or "...05.120".
    if (alwaysMilliseconds || t.msec) std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), ".%03d", t.msec);
    return buf;
}

int DayOfWeek(TDateTime dt) {
    // 30 December 1899 was a Saturday.
    long long d = static_cast<long long>(std::trunc(dt));
    // C++ % keeps the dividend's sign, so adding 7 and taking % again keeps negative days in 0..6.
    // Day 0 gives 6, so the result is 7 (Saturday); day 1 gives 1 (Sunday).
    int w = static_cast<int>(((d - 1) % 7 + 7) % 7);  // 0 = Sunday
    return w + 1;
}

TDateTime DateOf(TDateTime dt) { return std::trunc(dt); }

namespace {

std::string Num(int v, int width) {
    std::string s = std::to_string(v);
    // Pads with leading zeros up to width and never truncates.
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

void AppendDateTime(std::string& out, std::string_view fmt, TDateTime dt, int depth);

// Looks ahead for an am/pm marker, which switches hours to the twelve-hour clock.
bool HasAmPm(std::string_view fmt, size_t from) {
    // Only markers after the hour field count, in any letter case. Quoted text is skipped, and an
    // unclosed quote ends the search with no marker.
    for (size_t i = from; i < fmt.size(); ++i) {
        const char c = fmt[i];
        if (c == '"' || c == '\'') {
            const size_t e = fmt.find(c, i + 1);
            if (e == std::string_view::npos) return false;
            i = e;
            continue;
        }
        if (StartsText("am/pm", fmt.substr(i)) || StartsText("a/p", fmt.substr(i)) || StartsText("ampm", fmt.substr(i))) {
            return true;
        }
    }
    return false;
}

void AppendDateTime(std::string& out, std::string_view fmt, TDateTime dt, int depth) {
    const FormatSettingsT& fs = FormatSettings();
    // Nesting is capped, so settings formats that name one another ('c' inside ShortDateFormat,
    // for example) stop after two levels instead of recursing forever. Deeper levels add nothing.
    if (depth > 2) return;
    const DateParts dp = DecodeDate(dt);
    const TimeParts tp = DecodeTime(dt);
    char lastToken = ' ';
    size_t i = 0;
    // Consumes the run of letters equal to c, in any case, and returns its length; i moves past
    // it.
    auto run = [&](char c) {
        size_t k = i;
        while (k < fmt.size() && AsciiUpper(fmt[k]) == c) ++k;
        const size_t count = k - i;
        i = k;
        return count;
    };
    while (i < fmt.size()) {
        const char raw = fmt[i];
        char token = AsciiUpper(raw);
        if (token >= 'A' && token <= 'Z') {
            // An 'M' whose previous letter was an hour means minutes. Non-letters do not reset
            // this, so "hh:mm" and "h mm" both give minutes.
            if (token == 'M' && lastToken == 'H') token = 'N';
            lastToken = token;
        }
        switch (token) {
            case 'Y': {
                const size_t c = run('Y');
                // One or two Y's give a two-digit year; three or more give four digits.
                out += c <= 2 ? Num(dp.year % 100, 2) : Num(dp.year, 4);
                break;
            }
            case 'M': {
                const size_t c = run('M');
                if (c == 1) out += std::to_string(dp.month);
                else if (c == 2) out += Num(dp.month, 2);
                else if (c == 3) out += fs.ShortMonthNames[dp.month - 1];
                else out += fs.LongMonthNames[dp.month - 1];
                break;
            }
            case 'D': {
                // d and dd give the day number, ddd and dddd the short and long weekday names,
                // ddddd the short date format, and six or more the long date format.
                const size_t c = run('D');
                const int wd = DayOfWeek(dt) - 1;
                if (c == 1) out += std::to_string(dp.day);
                else if (c == 2) out += Num(dp.day, 2);
                else if (c == 3) out += fs.ShortDayNames[wd];
                else if (c == 4) out += fs.LongDayNames[wd];
                else if (c == 5) AppendDateTime(out, fs.ShortDateFormat, dt, depth + 1);
                else AppendDateTime(out, fs.LongDateFormat, dt, depth + 1);
                break;
            }
            case 'H': {
                const size_t c = run('H');
                int h = tp.hour;
                // The 12-hour clock maps 0 and 12 both to 12.
                if (HasAmPm(fmt, i)) {
                    h %= 12;
                    if (h == 0) h = 12;
                }
                out += c == 1 ? std::to_string(h) : Num(h, 2);
                break;
            }
            case 'N': {
                // The run counts the original letter, which is an 'M' reclassified as minutes, so
                // it cannot use 'N'.
                const size_t c = run(AsciiUpper(raw));
                out += c == 1 ? std::to_string(tp.minute) : Num(tp.minute, 2);
                break;
            }
            case 'S': {
                const size_t c = run('S');
                out += c == 1 ? std::to_string(tp.second) : Num(tp.second, 2);
                break;
            }
            case 'Z': {
                const size_t c = run('Z');
                // One z gives unpadded milliseconds; two or more give three digits.
                out += c == 1 ? std::to_string(tp.msec) : Num(tp.msec, 3);
                break;
            }
            case 'T': {
                const size_t c = run('T');
                AppendDateTime(out, c == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt, depth + 1);
                break;
            }
            case 'C': {
                run('C');
                AppendDateTime(out, fs.ShortDateFormat, dt, depth + 1);
                // The time is added only when the value has a fractional part, so a midnight value
                // prints the date alone.
                if (dt - std::trunc(dt) != 0) {
                    out.push_back(' ');
                    AppendDateTime(out, fs.LongTimeFormat, dt, depth + 1);
                }
                break;
            }
            case 'A': {
                const std::string_view rest = fmt.substr(i);
                const bool pm = tp.hour >= 12;
                if (StartsText("am/pm", rest)) {
                    // am/pm and a/p copy the letters written in the format, keeping their case:
                    // "AM/PM" gives "AM" or "PM". ampm uses the settings' strings instead. A lone
                    // 'a' is literal.
                    out += pm ? rest.substr(3, 2) : rest.substr(0, 2);
                    i += 5;
                } else if (StartsText("a/p", rest)) {
                    out += pm ? rest.substr(2, 1) : rest.substr(0, 1);
                    i += 3;
                } else if (StartsText("ampm", rest)) {
                    out += pm ? fs.TimePMString : fs.TimeAMString;
                    i += 4;
                } else {
                    out.push_back(raw);
                    ++i;
                }
                break;
            }
            case '/':
                out.push_back(fs.DateSeparator);
                ++i;
                break;
            case ':':
                out.push_back(fs.TimeSeparator);
                ++i;
                break;
            case '"':
            case '\'': {
                // Quoted text is copied without its quotes; an unclosed quote copies the rest of
                // the format.
                const size_t e = fmt.find(raw, i + 1);
                if (e == std::string_view::npos) {
                    out.append(fmt.substr(i + 1));
                    i = fmt.size();
                } else {
                    out.append(fmt.substr(i + 1, e - i - 1));
                    i = e + 1;
                }
                break;
            }
            default:
                out.push_back(raw);
                ++i;
                break;
        }
    }
}

}  // namespace

std::string FormatDateTime(std::string_view fmt, TDateTime dt) {
    std::string out;
    // An empty format means "c": the short date, plus the long time when there is one.
    if (fmt.empty()) fmt = "c";
    AppendDateTime(out, fmt, dt, 0);
    return out;
}

std::string DateToStr(TDateTime dt) { return FormatDateTime(FormatSettings().ShortDateFormat, dt); }
std::string TimeToStr(TDateTime dt) { return FormatDateTime(FormatSettings().LongTimeFormat, dt); }
std::string DateTimeToStr(TDateTime dt) { return FormatDateTime("c", dt); }

}  // namespace rtl
