/*
 * Shared helpers for the rest of the program. They split and edit separated field texts, and turn
 * dates into and out of texts in a numbered field order. They also pack and test variants, convert
 * strings and variant arrays between wide text and a chosen code page, give dialog button
 * captions, write alert log files, and read or write published properties by name. The log writers
 * all end in WriteLogLine, which appends one stamped line under a Log subfolder. The variant
 * code-page conversions share one recursive walk, which logs errors through WriteAlertLog and
 * returns the input unchanged.
 */
#include "module/lib/LibStrs.h"

#include <array>
#include <utility>
#include <vector>

#include "platform/os/Clock.h"
#include "platform/os/Environment.h"
#include "platform/os/Files.h"
#include "platform/os/Registry.h"
#include "platform/rtl/CodePages.h"

using rtl::TDateTime;
using rtl::Variant;
using rtl::VarType;

// ---- Packed field texts ----------------------------------------------------------------------

std::string GetField(std::string_view text, std::string_view sep, int n) {
    // Fields count from 1, so n below 1 gives empty text. Example: GetField("a;b;c", ";", 2) is
    // "b" and n = 4 gives empty text; an empty sep makes the whole text field 1.
    if (n < 1) return {};
    std::string_view rest = text;
    for (int field = 1;; ++field) {
        const size_t p = sep.empty() ? std::string_view::npos : rest.find(sep);
        if (p == std::string_view::npos) return field == n ? std::string(rest) : std::string();
        if (field == n) return std::string(rest.substr(0, p));
        rest.remove_prefix(p + sep.size());
    }
}

// Occurrences are counted without overlap, stepping past each separator found. Example: "a;;b"
// with ";" gives 3; an empty text gives 0, although GetField still returns an empty field 1 for
// it.
int FieldCount(std::string_view text, std::string_view sep) {
    if (text.empty()) return 0;
    int count = 1;
    if (sep.empty()) return count;
    for (size_t p = text.find(sep); p != std::string_view::npos; p = text.find(sep, p + sep.size())) ++count;
    return count;
}

// Consumes text from the front, so repeated calls walk the fields in order; with no separator
// found, or an empty sep, the whole text is returned and text is left empty.
std::string CutField(std::string& text, std::string_view sep) {
    const size_t p = sep.empty() ? std::string::npos : text.find(sep);
    std::string head;
    if (p == std::string::npos) {
        head = std::move(text);
        text.clear();
    } else {
        head = text.substr(0, p);
        text.erase(0, p + sep.size());
    }
    return head;
}

std::string ReplaceText(std::string_view text, std::string_view oldText, std::string_view newText, bool trim) {
    std::string r(text);
    // When the two texts are equal ignoring case, nothing is replaced, so a change of case alone
    // does nothing.
    if (!oldText.empty() && !rtl::SameText(oldText, newText)) {
        // Each search starts again from the beginning; nothing before the last replacement can
        // match except across its left edge, so the search resumes just before it. A new text
        // that holds the old one would be found forever: then the search goes on after it.
        const bool selfContaining = newText.find(oldText) != std::string_view::npos;
        size_t from = 0;
        for (size_t p = r.find(oldText, from); p != std::string::npos; p = r.find(oldText, from)) {
            r.replace(p, oldText.size(), newText);
            // Example: "aab" with old "ab" and new "b" becomes "ab" at p = 1; the search resumes
            // at 0 and finds the new "ab", giving "b". With old "a" and new "aa", each search
            // starts after the inserted "aa", so the loop ends.
            from = selfContaining ? p + newText.size() : (p >= oldText.size() - 1 ? p - (oldText.size() - 1) : 0);
        }
    }
    return trim ? rtl::Trim(r) : r;
}

// ---- Dates -----------------------------------------------------------------------------------

namespace {

// Zero-padded to at least `width` digits, never cut; a negative number keeps its sign in front.
std::string Padded(int v, int width) {
    // The magnitude is taken as long long so the lowest int can be negated. Example: Padded(-5, 3)
    // is "-005", and Padded(2024, 2) stays "2024".
    std::string digits = std::to_string(v < 0 ? -static_cast<long long>(v) : v);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return v < 0 ? "-" + digits : digits;
}

// Only the first character of sep is used, so "--" acts as "-".
std::string FirstChar(std::string_view sep) { return sep.empty() ? std::string() : std::string(1, sep[0]); }

}  // namespace

std::string DateToText(int orderCode, std::string_view sep, TDateTime date) {
    // A zero date means no date and prints as empty text; an unknown order code also gives empty
    // text.
    if (date == 0) return {};
    const rtl::DateParts d = rtl::DecodeDate(date);
    const std::string s = FirstChar(sep);
    switch (orderCode) {
        case 1: return Padded(d.year, 4) + s + Padded(d.month, 2) + s + Padded(d.day, 2);
        case 2: return Padded(d.month, 2) + s + Padded(d.day, 2) + s + Padded(d.year, 4);
        case 3: return Padded(d.day, 2) + s + Padded(d.month, 2) + s + Padded(d.year, 4);
        // Order codes 4 and 5 subtract 1911 from the year. With width 2, a year 1920 gives "09"
        // and a year 2024 gives "113", since padding never cuts.
        case 4: return Padded(d.year - 1911, 2) + s + Padded(d.month, 2) + s + Padded(d.day, 2);
        case 5: return Padded(d.year - 1911, 3) + s + Padded(d.month, 2) + s + Padded(d.day, 2);
        default: return {};
    }
}

std::string MonthToText(int orderCode, std::string_view sep, TDateTime date) {
    if (date == 0) return {};
    const rtl::DateParts d = rtl::DecodeDate(date);
    const std::string s = FirstChar(sep);
    switch (orderCode) {
        case 1: return Padded(d.year, 4) + s + Padded(d.month, 2);
        case 2:
        // Codes 2 and 3 differ only in where the day goes, so without a day they print the same
        // month-year text.
        case 3: return Padded(d.month, 2) + s + Padded(d.year, 4);
        case 4: return Padded(d.year - 1911, 2) + s + Padded(d.month, 2);
        case 5: return Padded(d.year - 1911, 3) + s + Padded(d.month, 2);
        default: return {};
    }
}

TDateTime TextToDate(std::string_view text, int orderCode, std::string_view sep) {
    std::string rest = rtl::Trim(text);
    if (rest.empty()) return 0;
    int f[3];
    // Three fields are cut in order. A missing or non-numeric field becomes -1 and fails the check
    // below, and anything after the third field is ignored.
    for (int& v : f) v = rtl::StrToIntDef(rtl::Trim(CutField(rest, sep)), -1);
    if (f[0] <= 0 || f[1] <= 0 || f[2] <= 0 || orderCode < 1 || orderCode > 5) return 0;
    int year, month, day;
    switch (orderCode) {
        case 1: year = f[0], month = f[1], day = f[2]; break;
        case 2: year = f[2], month = f[0], day = f[1]; break;
        case 3: year = f[2], month = f[1], day = f[0]; break;
        // Codes 4 and 5 both add 1911 back, whatever their number of digits.
        default: year = f[0] + 1911, month = f[1], day = f[2]; break;
    }
    TDateTime first;
    // The date is built from day 1, so only the year and month are checked here. Example:
    // 2024/02/31 with code 1 gives 1 February plus 30 days, which is 2 March.
    if (!rtl::TryEncodeDate(year, month, 1, first)) return 0;
    // A day beyond the month's end rolls over into the following months.
    return first + (day - 1);
}

namespace {
// Needs exactly 8 characters, split as yyyy, mm and dd; a part that is zero or not a number fails.
bool SplitYmd(std::string_view ymd, int& y, int& m, int& d) {
    if (ymd.size() != 8) return false;
    y = rtl::StrToIntDef(ymd.substr(0, 4), 0);
    m = rtl::StrToIntDef(ymd.substr(4, 2), 0);
    d = rtl::StrToIntDef(ymd.substr(6, 2), 0);
    return y != 0 && m != 0 && d != 0;
}
}  // namespace

TDateTime YmdToDate(std::string_view ymd) {
    int y, m, d;
    TDateTime r;
    // 0 stands for no date, both for bad text and for an impossible date such as 20230230.
    if (!SplitYmd(ymd, y, m, d) || !rtl::TryEncodeDate(y, m, d, r)) return 0;
    return r;
}

bool IsValidYmd(std::string_view ymd) {
    // Empty text is accepted as no date; the range bounds are compared as texts in yyyymmdd order.
    if (ymd.empty()) return true;
    return YmdToDate(ymd) != 0 && ymd >= "17530101" && ymd <= "99991231";
}

// ---- Variants, environment and numbers ---------------------------------------------------------

Variant VarIIf(bool flag, const Variant& a, const Variant& b) { return flag ? a : b; }

bool VarIsBlank(const Variant& v) { return v.IsEmpty() || v.IsNull(); }

std::string GetTempFolder() { return os::GetTempPath(); }

bool IsLocalHost(std::string_view address) { return address == "127.0.0.1"; }

double StrToFloatDefault(std::string_view text, double def) { return rtl::StrToFloatDef(text, def); }

std::u16string PackVarList(std::string_view head, const Variant& list) {
    const std::u16string sep(1, u'\x03');
    // The layout is head, then the count held in list[0], then elements 1 to that count, each
    // followed by a \x03 separator, so the result ends with one. Example: head "H" and list [2,
    // "a", "b"] give H, 2, a and b, each followed by the separator.
    std::u16string r = rtl::Utf8ToWideLenient(head) + sep + rtl::VarToWideStr(list[0]) + sep;
    const int n = list[0].AsInteger();
    for (int i = 1; i <= n; ++i) r += rtl::VarToWideStr(list[i]) + sep;
    return r;
}

// ---- Code pages --------------------------------------------------------------------------------

namespace {
// A code page the system cannot convert falls back to the default conversion, UTF-8 (lenient).
int ConvertibleCodePage(int codePage) { return rtl::IsCodePageSupported(codePage) ? codePage : rtl::CP_UTF8; }
}  // namespace

std::string WideToAnsiCP(std::u16string_view text, int codePage) {
    return rtl::EncodeCodePage(text, ConvertibleCodePage(codePage));
}

std::u16string AnsiToWideCP(std::string_view text, int codePage) {
    return rtl::DecodeCodePage(text, ConvertibleCodePage(codePage));
}

namespace {

void LogConversionError(const char* line, const std::exception& e) {
    // Logs to the daily alert log under source "libstrs", with the caller's tag in front of the
    // message.
    WriteAlertLog("libstrs", std::string(line) + e.what(), "D");
}

// Wide text -> bytes of the code page, kept as a byte string; a byte-string scalar is read as
// UTF-8 text and goes to the code page in one pass.
struct ToAnsi {
    int codePage;
    Variant Scalar(const Variant& v) {
        // A wide scalar takes the element path, and any other string's bytes are read as UTF-8.
        if (v.Type() == VarType::OleStr) return Element(v);
        return Variant(rtl::Utf8ToCodePage(v.Bytes(), codePage));
    }
    Variant Element(const Variant& v) { return Variant(rtl::EncodeCodePage(v.Wide(), codePage)); }
};

// A string read as bytes of the system's own encoding (a wide string as its UTF-8), re-decoded
// with the code page.
struct ToWide {
    int codePage;
    std::string utf8;  // reused by every element of a call
    Variant Scalar(const Variant& v) {
        if (v.Type() == VarType::OleStr) return Element(v);
        return Variant(rtl::DecodeCodePage(v.Bytes(), codePage));
    }
    Variant Element(const Variant& v) {
        // The wide text becomes UTF-8 bytes first, which are then decoded as if they were bytes of
        // the code page.
        rtl::WideToUtf8(v.Wide(), utf8);
        return Variant(rtl::DecodeCodePage(utf8, codePage));
    }
};

// The walk both conversions share, building the result from the input in one pass: a scalar
// string is converted; a one-dimensional array has its wide strings converted and its arrays
// walked again; a two-dimensional array has only its wide strings converted; anything else is
// copied. On any error the input is returned and logged; an array inside an array answers for
// itself, so the outer one goes on.
template <typename Codec>
class Walk {
public:
    Walk(Codec codec, const char* logLine) : codec_(std::move(codec)), logLine_(logLine) {}

    // Errors from a scalar, or from an array at this level, are caught here. A nested array
    // converted through this method therefore fails alone, and its outer array goes on.
    Variant Convert(const Variant& v) {
        try {
            switch (v.Type()) {
                case VarType::OleStr:
                case VarType::String: return codec_.Scalar(v);
                case VarType::Array: return Variant(Converted(v.Arr()));
                default: return v;
            }
        } catch (const std::exception& e) {
            LogConversionError(logLine_, e);
            return v;
        }
    }

private:
    rtl::VarArray Converted(const rtl::VarArray& a) {
        // Arrays of three or more dimensions are returned as they are.
        if (a.DimCount() > 2) return a;
        const bool nested = a.DimCount() == 1;
        std::vector<Variant> items;
        items.reserve(a.ElementCount());
        for (const Variant& e : a.Items()) {
            // Only one-dimensional arrays descend into nested arrays; in a two-dimensional array a
            // nested array is copied without conversion.
            if (e.IsArray() && nested) {
                items.push_back(Convert(e));
            } else if (e.Type() == VarType::OleStr) {
                items.push_back(codec_.Element(e));
            } else {
                items.push_back(e);
            }
        }
        return rtl::VarArray(a, std::move(items));
    }

    Codec codec_;
    const char* logLine_;
};

}  // namespace

Variant VarToAnsiCP(const Variant& v, int codePage) {
    // The code page is checked once here, so every element in the walk uses the same convertible
    // page.
    return Walk<ToAnsi>(ToAnsi{ConvertibleCodePage(codePage)}, "LINE[2735] ").Convert(v);
}

Variant VarToWideCP(const Variant& v, int codePage) {
    return Walk<ToWide>(ToWide{ConvertibleCodePage(codePage), {}}, "LINE[115] ").Convert(v);
}

// ---- Dialogs -----------------------------------------------------------------------------------

std::string ButtonCaption(std::string_view buttonName) {
    // Lookup is by exact, case-sensitive name, and an unknown name is returned as its own caption.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> captions{{
        {"Yes", "是(&Y)"},
        {"No", "否(&N)"},
        {"OK", "确定"},
        {"Cancel", "取消"},
        {"Abort", "中断(&A)"},
        {"Retry", "重试(&R)"},
        {"Ignore", "忽略(&I)"},
        {"All", "全部(&A)"},
        {"NoToAll", "全否(&o)"},
        {"YesToAll", "全是(&A)"},
        {"Help", "帮助(&H)"},
    }};
    for (const auto& [name, caption] : captions) {
        if (name == buttonName) return std::string(caption);
    }
    return std::string(buttonName);
}

// ---- Alert logs --------------------------------------------------------------------------------

std::string GetLauncherFolder() {
    try {
        os::TRegistry reg;
        // This is the same key the ini readers use. ClientPath wins over ServerPath, and a missing
        // key or any error gives empty text.
        reg.RootKey = os::HKEY_LOCAL_MACHINE;
        if (!reg.OpenKeyReadOnly("Software\\TGK\\Steward")) return {};
        std::string folder = reg.ReadString("ClientPath");
        if (folder.empty()) folder = reg.ReadString("ServerPath");
        return folder;
    } catch (const std::exception&) {
        return {};
    }
}

namespace {

// "M" gives monthly files and "Y" yearly ones; any other period, empty included, gives daily
// files.
std::string PeriodStamp(std::string_view period, TDateTime now) {
    if (period == "M") return rtl::FormatDateTime("yyyymm", now);
    if (period == "Y") return rtl::FormatDateTime("yyyy", now);
    return rtl::FormatDateTime("yyyymmdd", now);
}

}  // namespace

bool WriteLogLine(const std::string& baseFolder, const std::string& fileName, std::string_view stamp,
                  std::string_view text) {
    try {
        const std::string folder = os::PathJoin(baseFolder, "Log");
        // The Log subfolder is created on demand, and if it cannot be created the write ends with
        // false.
        if (!os::ForceDirectories(folder)) return false;
        std::string line;
        line.reserve(stamp.size() + text.size() + 4);
        line.append("[").append(stamp).append("] ").append(text).append("\n");
        return os::AppendFileBytes(os::PathJoin(folder, fileName), line);
    } catch (const std::exception&) {
        return false;
    }
}

namespace {
bool WriteSourceLog(const std::string& baseFolder, std::string_view source, std::string_view text,
                    std::string_view period) {
    const TDateTime now = os::Now();
    std::string name = "Alert_" + std::string(source) + "_" + PeriodStamp(period, now);
    // A source that contains a dot gets no ".log" suffix; otherwise the name is
    // Alert_<source>_<stamp>.log.
    if (source.find('.') == std::string_view::npos) name += ".log";
    // The line stamp has a fixed format with milliseconds, unlike the user-format stamp of
    // WriteKestrelLog.
    return WriteLogLine(baseFolder, name, rtl::FormatDateTime("YYYY/MM/DD hh:nn:ss:zzz", now), text);
}
}  // namespace

bool WriteAlertLog(std::string_view source, std::string_view text, std::string_view period) {
    try {
        std::string base = GetLauncherFolder();
        // With no launcher folder registered, the executable's folder takes its place;
        // WriteDownloadLog always uses the executable's folder.
        if (base.empty()) base = os::GetExecutableFolder();
        return WriteSourceLog(base, source, text, period);
    } catch (const std::exception&) {
        return false;
    }
}

bool WriteDownloadLog(std::string_view source, std::string_view text, std::string_view period) {
    try {
        return WriteSourceLog(os::GetExecutableFolder(), source, text, period);
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Published properties by name ---------------------------------------------------------------

namespace {
const rtl::PropInfo* Published(const rtl::TObject* obj, std::string_view name) {
    // A null object or an empty name answers with no property and does no lookup, so every
    // accessor below treats them as a missing property.
    return obj && !name.empty() ? rtl::GetPropInfo(obj, name) : nullptr;
}
}  // namespace

rtl::TMethod GetMethodPropByName(const rtl::TObject* obj, std::string_view name) {
    const rtl::PropInfo* p = Published(obj, name);
    // A property that is found but lacks the accessor of this kind counts as missing.
    return p && p->GetMethod ? p->GetMethod(*obj) : rtl::TMethod();
}

std::string GetStrPropByName(const rtl::TObject* component, std::string_view name) {
    const rtl::PropInfo* p = Published(component, name);
    return p && p->GetStr ? p->GetStr(*component) : std::string();
}

int64_t GetOrdPropByName(const rtl::TObject* control, std::string_view name) {
    const rtl::PropInfo* p = Published(control, name);
    return p && p->GetOrd ? p->GetOrd(*control) : 0;
}

void SetStrPropByName(rtl::TObject* component, std::string_view name, const std::string& value) {
    const rtl::PropInfo* p = Published(component, name);
    if (p && p->SetStr) p->SetStr(*component, value);
}

void SetOrdPropByName(rtl::TObject* obj, std::string_view name, int64_t value) {
    const rtl::PropInfo* p = Published(obj, name);
    if (p && p->SetOrd) p->SetOrd(*obj, value);
}

void SetMethodPropByName(rtl::TObject* obj, std::string_view name, const rtl::TMethod& handler) {
    const rtl::PropInfo* p = Published(obj, name);
    if (p && p->SetMethod) p->SetMethod(*obj, handler);
}

bool HasProperty(const rtl::TObject* component, std::string_view name) { return Published(component, name) != nullptr; }
